#include "muf/circuit_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/chart.h"

namespace soltraza::muf {

namespace {

using console::EventKey;
using console::PutMode;
using console::TrapState;
using text::cp;
using text::format_template;
using text::plain_number;

// The pace of the panel's loop, as of the chart's menu: the clock follows
// the time within it, and waiting costs next to nothing.
constexpr long panel_pace_ms = 50;

// The text columns between the dividers of the station panels (x = 100 and
// x = 542).
constexpr int panel_field_first_col = 14;
constexpr int panel_field_last_col = 67;

// The ten-minute refresh of the panel abandons the panel's loop and carries
// on at its panel step.
struct PanelRefresh {};

// A traced great circle drawn on the screen: the first point alone, then
// lines from point to point, in the foreground colour.
class ScreenPolyline : public propagation::PolylineSink {
 public:
  explicit ScreenPolyline(Console& con) : con_(con) {}
  void first_point(propagation::ScreenPoint point) override { con_.pset(point.x, point.y); }
  void line_to(propagation::ScreenPoint point) override { con_.line_to(point.x, point.y); }

 private:
  Console& con_;
};

float whole_degrees(float value_deg) { return static_cast<float>(text::round_whole(value_deg)); }

// A coordinate on the map screen: truncated to one decimal.
std::string coordinate_text(float value_deg) { return plain_number(text::truncate_one_decimal(value_deg)); }

void print_at(Console& con, int row, int column, const std::string& text) {
  con.step([&] {
    con.locate(row, column);
    con.print(text);
  });
}

// A small sun: a ring with four short rays.
void draw_sun_mark(Console& con, propagation::ScreenPoint at) {
  con.circle(at.x, at.y, 3);
  con.line(at.x - 8, at.y, at.x - 5, at.y);
  con.line(at.x + 5, at.y, at.x + 8, at.y);
  con.line(at.x, at.y - 4, at.x, at.y - 3);
  con.line(at.x, at.y + 3, at.x, at.y + 4);
}

// Whole numbers of the clock text "hh:mm:ss": characters 1-2 and 4-5.
float clock_part(const std::string& time, std::size_t from) { return text::text_to_number(time.substr(from, 2)); }

// The map screen; arm_panel says whether F1 is (re)armed, which the panel's
// own refresh leaves as it is (its handler is running).
void compose_map_screen(Console& con, MufSession& s, bool arm_panel) {
  // A clean screen; the station coordinates in whole degrees.
  con.cls();
  forget_cursor(s);
  con.step([&] { s.lat_local_whole_deg = whole_degrees(s.lat_local_deg); });
  con.step([&] { s.lon_local_whole_deg = whole_degrees(s.lon_local_deg); });
  con.step([&] { s.lat_dx_whole_deg = whole_degrees(s.lat_dx_deg); });
  con.step([&] { s.lon_dx_whole_deg = whole_degrees(s.lon_dx_deg); });

  // The graphics mode.
  con.graphics_mode(80);

  // The map: loaded invisibly and shown at once, or put back.
  if (!s.map_loaded) {
    con.display_colour(0);
    con.step([&] { con.load_image(map_picture_file); });
    s.map_loaded = true;
    con.display_colour(7);
    con.step([&] { s.map_snapshot = con.get_image(0, 0, 638, 199); });
  } else {
    con.cls();
    con.step([&] { con.put_image(0, 0, s.map_snapshot, PutMode::exclusive_or); });
  }

  // Station positions of the marks, longitudes in 0..360.
  if (s.lon_local_whole_deg < 0.0f) s.lon_local_whole_deg = s.lon_local_whole_deg + 360.0f;
  if (s.lon_dx_whole_deg < 0.0f) s.lon_dx_whole_deg = s.lon_dx_whole_deg + 360.0f;
  const int local_x = propagation::marker_column(s.lon_local_whole_deg);
  const int local_y = propagation::marker_row(s.lat_local_whole_deg);
  const int dx_x = propagation::marker_column(s.lon_dx_whole_deg);
  const int dx_y = propagation::marker_row(s.lat_dx_whole_deg);

  // The date, the Wolf number with its flux, and the propagation class below the map.
  print_at(con, 21, 32, "Fecha:" + plain_number(s.day) + "de" + s.month_name + ".");
  print_at(con, 22, 16,
           cp("Nº de WOLF: ") + plain_number(s.wolf) + " -  FLUJO SOLAR aproximado: " + plain_number(s.solar_flux));
  print_at(con, 23, s.wolf >= 200.0f ? 23 : 33, "PROPAG. " + s.activity_class);

  // Station marks: the local station with two points beside its centre.
  con.circle(local_x, local_y, 5);
  con.circle(dx_x, dx_y, 5);
  con.circle(local_x, local_y, 10);
  con.circle(dx_x, dx_y, 10);
  con.pset(local_x + 2, local_y);
  con.pset(local_x - 2, local_y);

  // Station panels.
  print_at(con, 20, 3, "Desde");
  print_at(con, 22, 3, s.local_call);
  print_at(con, 23, 3, "LAT" + coordinate_text(s.lat_local_deg));
  print_at(con, 24, 3, "LON" + coordinate_text(s.lon_local_deg));
  print_at(con, 20, 70, "Hasta");
  print_at(con, 22, 70, s.dx_name);
  print_at(con, 23, 70, "LAT" + coordinate_text(s.lat_dx_found_deg));
  print_at(con, 24, 70, "LON" + coordinate_text(s.lon_dx_found_deg));

  // Panel dividers and the legend of the marks.
  con.line(100, 148, 100, 198);
  con.line(542, 148, 542, 198);
  con.circle(70, 156, 5);
  con.pset(70, 156);
  con.circle(610, 156, 5);

  // F1 calls the circuit panel.
  if (arm_panel) con.on_key(EventKey::f1, [&con, &s] { show_circuit_panel(con, s); });

  // The path through both stations, marked again at its offset ends.
  s.path_ends = propagation::path_plane(s.path_circle, s.lat_local_whole_deg, s.lon_local_whole_deg, s.lat_dx_whole_deg,
                                        s.lon_dx_whole_deg);
  const int dx_end_x = propagation::map_column(s.path_ends.lon_dx_deg);
  const int dx_end_y = propagation::map_row(s.path_ends.lat_dx_deg);
  const int local_end_x = propagation::map_column(s.path_ends.lon_local_deg);
  const int local_end_y = propagation::map_row(s.path_ends.lat_local_deg);
  con.circle(dx_end_x, dx_end_y, 10);
  con.circle(dx_end_x, dx_end_y, 5);
  con.circle(local_end_x, local_end_y, 10);
  con.circle(local_end_x, local_end_y, 5);
  ScreenPolyline polyline(con);
  if (!s.trace_pass) {
    con.step([&] { propagation::trace_great_circle(s.path_circle, propagation::NodeSnap::snap, s.trace, polyline); });

    // Map, stations and path kept; the band of the map cleared and
    // clipped for the grey line, drawn invisibly.
    con.step([&] { s.map_snapshot = con.get_image(0, 0, 638, 133); });
    con.view(0, 0, 638, 133, 0);
    con.view(8, 0, 632, 133);
    con.display_colour(0);
  }

  // The grey line for the clock time, and the sun where it stands overhead.
  s.trace_pass = true;
  propagation::sun_position(s.sun, s.month, s.day);
  const std::string time = con.time_text();
  float hours = 0.0f;
  con.step([&] { hours = clock_part(time, 0); });
  con.step([&] { s.clock_minutes = clock_part(time, 3); });
  s.subsolar_lon_deg = propagation::terminator_plane(s.terminator_circle, s.sun.declination_deg,
                                                     s.sun.equation_of_time_min, hours, s.clock_minutes);
  con.step(
      [&] { propagation::trace_great_circle(s.terminator_circle, propagation::NodeSnap::snap, s.trace, polyline); });
  con.step([&] { draw_sun_mark(con, subsolar_point(s.sun.declination_deg, s.subsolar_lon_deg)); });

  // Everything shown at once: the kept map combined by exclusive or.
  con.display_colour(7);
  con.view_off();
  con.step([&] { con.put_image(0, 0, s.map_snapshot, PutMode::exclusive_or); });

  // Frame and title.
  con.box(6, 0, 632, 144);
  print_at(con, 1, 21, " C I R C U I T O  y  L I N E A  G R I S ");

  // The finished map screen.
  con.step([&] { s.map_snapshot = con.get_image(0, 0, 638, 199); });
}

// The circuit panel's text: the circuit, the sun times of both stations
// and the frequencies at the cursor hour.
void write_panel(Console& con, MufSession& s) {
  // Both stations, centred on row 21 in the field between the panel
  // dividers, the rest of the field blank (the date of the map stood there).
  const long half =
      static_cast<long>(std::floor(static_cast<float>(s.dx_name.size() + s.dx_locality.size() + 24) * 0.5f));
  const std::string stations = "Desde: " + s.local_call + "  Hasta: " + s.dx_name + " - " + s.dx_locality;
  const int start_col = static_cast<int>(40 - half);
  print_at(con, 21, panel_field_first_col,
           std::string(static_cast<std::size_t>(std::max(0, start_col - panel_field_first_col)), ' '));
  con.step([&] { con.locate(21, start_col); });
  con.step([&] { con.print(stations); });
  const int end_col = start_col + static_cast<int>(stations.size());
  if (end_col <= panel_field_last_col)
    print_at(con, 21, end_col, std::string(static_cast<std::size_t>(panel_field_last_col - end_col + 1), ' '));
  // Bearing, distance, F-hops and the path.
  const long dist_km = distance_km(s);
  con.step([&] {
    con.locate(22, 15);
    con.print(format_template(
        " Rumbo: ### - Dist.: ##### Kms. <F/s ##>",
        {static_cast<float>(azimuth_deg(s)), static_cast<float>(dist_km), static_cast<float>(f_hops(dist_km))}));
    if (s.path == short_path) con.print(" Paso CORTO  ");
    if (s.path == long_path) con.print(" Paso LARGO  ");
  });
  // How to leave.
  print_at(con, 24, 22, " PULSA RETURN PARA CAMBIAR PANTALLA ");
  // The station panels of the map blanked.
  for (const int row : {20, 21, 23}) print_at(con, row, 3, std::string(10, ' '));
  print_at(con, 24, 3, "   UTC   ");
  for (const int row : {20, 21, 23}) print_at(con, row, 70, std::string(9, ' '));
  print_at(con, 24, 70, "   UTC   ");
  // Local sunrise and sunset.
  auto time_in = [](const char* pattern, float hours, float minutes) {
    return format_template(pattern, {hours, std::floor(minutes)});
  };
  print_at(con, 20, 3, "en " + s.local_call);
  print_at(con, 22, 3, s.sunrise_symbol + time_in(" ##:## ", s.sun_local.rise_hour, s.sun_local.rise_min));
  print_at(con, 23, 3, s.sunset_symbol + time_in(" ##:##  ", s.sun_local.set_hour, s.sun_local.set_min));
  // DX sunrise and sunset.
  print_at(con, 20, 70, "en " + s.dx_name);
  print_at(con, 22, 70, s.sunrise_symbol + time_in(" ##:## ", s.sun_dx.rise_hour, s.sun_dx.rise_min));
  print_at(con, 23, 70, s.sunset_symbol + time_in(" ##:##  ", s.sun_dx.set_hour, s.sun_dx.set_min));
  // MUF, FOT and LUF at the cursor hour.
  con.step([&] {
    const long i = text::round_whole(s.cursor_hour);
    if (i < 0 || i >= static_cast<long>(s.chart_muf.size()))
      throw Fault(ErrorNumber::subscript_out_of_range, "cursor hour");
    const auto k = static_cast<std::size_t>(i);
    con.locate(23, 20);
    con.print(format_template("      < MUF:## - FOT:## - LUF:## >              ",
                              {s.chart_muf[k], s.chart_fot[k], s.chart_luf[k]}));
  });
}

}  // namespace

propagation::ScreenPoint subsolar_point(float declination_deg, float subsolar_lon_deg) {
  float lon_deg = subsolar_lon_deg;
  if (lon_deg > 180.0f) lon_deg = lon_deg - 360.0f;
  if (lon_deg < -180.0f) lon_deg = lon_deg + 360.0f;
  return {propagation::map_column(lon_deg), propagation::map_row(declination_deg)};
}

void draw_map_screen(Console& con, MufSession& s) { compose_map_screen(con, s, true); }

void show_circuit_panel(Console& con, MufSession& s) {
  // The last map screen; the picture is read again by the next drawing.
  con.cls();
  con.step([&] { con.put_image(0, 0, s.map_snapshot, PutMode::exclusive_or); });
  s.map_loaded = false;

  for (;;) {
    try {
      // The panel.
      write_panel(con, s);
      // The grey line follows the clock: the map is drawn again every ten minutes.
      con.on_timer(panel_refresh_s, [&con, &s] {
        s.trace_pass = false;
        con.timer_trap(TrapState::off);
        s.map_loaded = false;
        compose_map_screen(con, s, false);
        throw PanelRefresh{};
      });
      con.timer_trap(TrapState::on);
      // The running date and clock until Return.
      for (;;) {
        const std::string key = con.inkey();
        con.step([&] {
          const std::string date = con.date_text();
          con.locate(20, 14);
          con.print(format_template("##/##/##", {s.day, s.month, text::text_to_number(date.substr(8, 2))}));
        });
        print_at(con, 20, 60, con.time_text());
        if (key == "\r") {
          con.timer_trap(TrapState::off);
          restore_chart_screen(con, s);
          return;
        }
        if (key.empty()) con.pause_ms(panel_pace_ms);
      }
    } catch (const PanelRefresh&) {
      // The map was drawn again: the panel once more.
    }
  }
}

void restore_chart_screen(Console& con, ChartScreen& s) {
  con.cls();
  forget_cursor(s);
  con.step([&] { con.put_image(0, 0, s.chart_snapshot, PutMode::exclusive_or); });
}

}  // namespace soltraza::muf
