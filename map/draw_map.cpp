#include "map/draw_map.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "propagation/model_math.h"
#include "propagation/wolf_file.h"

namespace soltraza::orbica {

namespace {
using console::Console;
using console::PutMode;
using text::cp;

constexpr int light_grey = 7;
constexpr int hidden = 0;

// The patterns as printed, in the order of the tiles.
const char* const pattern_texts[] = {"░░░░", "▒▒▒▒", "████", ":::"};

// Copies each pattern, printed on two rows, into its big and small tile.
void capture_tiles(Console& con, MapRun& run) {
  for (int p = 0; p < 4; ++p) {
    con.cls();
    con.locate(1, 1);
    con.print(cp(pattern_texts[p]));
    con.locate(2, 1);
    con.print(cp(pattern_texts[p]));
    run.tiles[p].big = con.get_image(0, 0, 25, 10);
    run.tiles[p].small = con.get_image(0, 0, 10, 10);
  }
}

// The traced boundary as one polyline in the foreground colour.
class ScreenPolyline : public propagation::PolylineSink {
 public:
  explicit ScreenPolyline(Console& con) : con_(con) {}
  void first_point(propagation::ScreenPoint p) override { con_.pset(p.x, p.y); }
  void line_to(propagation::ScreenPoint p) override { con_.line_to(p.x, p.y); }

 private:
  Console& con_;
};

// The day number of the date, and a day past the month's end carried into
// the next month (never past December).
void carry_month(Console& con, MapSession& s) {
  con.step([&] {
    const long month = text::round_whole(s.month);
    if (month < 1 || month > 12) throw Fault(ErrorNumber::subscript_out_of_range, "month");
    const float day_number = static_cast<float>(propagation::days_before_month[month - 1]) + s.day;
    if (month == 12) return;
    const float next_month_start = static_cast<float>(propagation::days_before_month[month]);
    if (day_number > next_month_start) {
      s.month = s.month + 1.0f;
      s.day = day_number - next_month_start;
    }
  });
}

// The sun marker: two small circles and four rays.
void sun_marker(Console& con, int x, int y, int ray_colour) {
  con.line(x + 10, y, x - 10, y, ray_colour);
  con.line(x, y + 5, x, y - 5, ray_colour);
  con.line(x + 7, y + 4, x - 7, y - 4, ray_colour);
  con.line(x - 7, y + 4, x + 7, y - 4, ray_colour);
}

void sun_and_boundary(Console& con, MapRun& run) {
  MapSession& s = run.session;
  const float month_entered = s.month;
  const float day_entered = s.day;
  carry_month(con, s);
  con.step([&] { propagation::sun_position(run.sun, month_entered, day_entered); });
  con.step([&] {
    run.sun_lon_deg = propagation::terminator_plane(run.terminator, run.sun.declination_deg,
                                                    run.sun.equation_of_time_min, s.hour_utc, run.terminator_minutes);
  });
  con.step([&] {
    run.sun_x = propagation::map_column(run.sun_lon_deg);
    run.sun_y = propagation::map_row(run.sun.declination_deg);
  });
  con.step([&] {
    con.circle(run.sun_x, run.sun_y, 3);
    con.circle(run.sun_x, run.sun_y, 4);
    sun_marker(con, run.sun_x, run.sun_y, 1);
  });
  ScreenPolyline polyline(con);
  con.step([&] { propagation::trace_great_circle(run.terminator, propagation::NodeSnap::keep, run.trace, polyline); });
}

// A station mark: two circles about a set point.
void station_mark(Console& con, int x, int y) {
  con.step([&] {
    con.circle(x, y, 6);
    con.pset(x, y, 1);
    con.circle(x, y, 12);
  });
}

void legend(Console& con, const MapRun& run) {
  struct Entry {
    Pattern pattern;
    int x;
    int col;
    const char* label;
  };
  const Entry entries[] = {{Pattern::full_block, 50, 8, "10"},
                           {Pattern::medium_shade, 82, 12, "15"},
                           {Pattern::light_shade, 114, 16, "20"},
                           {Pattern::colons, 150, 19, ":40:"}};
  for (const auto& e : entries) {
    con.step([&] { con.put_image(e.x, 166, run.tiles[static_cast<int>(e.pattern)].big, PutMode::inclusive_or); });
    con.locate(22, e.col);
    con.print(e.label);
  }
  station_mark(con, 468, 179);
}

void panel(Console& con, const MapSession& s) {
  con.locate(21, 33);
  con.print(s.path == long_path ? "  PASO  LARGO  " : "  PASO  CORTO  ");
  con.locate(22, 33);
  con.print(text::format_template(cp("Nº de Wolf: ###"), {s.wolf}));
  con.locate(23, 33);
  con.print(text::format_template("Flujo-Solar ###", {s.flux_sfu}));
  con.locate(22, 63);
  con.print("Para: " + s.station_label);
  con.locate(23, 63);
  con.print(text::format_template("Lati:####.##", {text::truncate_one_decimal(s.lat_station_deg)}));
  con.locate(24, 63);
  con.print(text::format_template("Long:####.##", {text::truncate_one_decimal(s.lon_station_deg)}));
  con.locate(20, 5);
  con.print("BANDAS  RECOMENDADAS");
  con.locate(20, 60);
  con.print(text::format_template("Dia: ## - Mes: ##", {s.day, s.month}));
}

}  // namespace

TilePlace tile_place(float lat_deg, float lon_deg) {
  TilePlace place;
  place.y = static_cast<int>(text::round_whole((90.0f - lat_deg) * 0.7111f - 4.0f));
  if (lon_deg == 180.0f) {
    place.x = 7;
    place.small = true;
  } else if (lon_deg == -180.0f) {
    place.x = 619;
    place.small = true;
  } else {
    const float lon_360 = lon_deg < 0.0f ? lon_deg + 360.0f : lon_deg;
    const float column = lon_360 > 180.0f ? 946.0f - 1.7444f * lon_360 : 318.0f - 1.7444f * lon_360;
    place.x = static_cast<int>(std::floor(column)) - 12;
  }
  return place;
}

namespace {
Pattern pattern_of_class(int muf_class_mhz) {
  switch (muf_class_mhz) {
    case 28: return Pattern::full_block;
    case 21: return Pattern::medium_shade;
    case 14: return Pattern::light_shade;
    default: return Pattern::colons;
  }
}

// The question of the cell at lat_deg, lon_deg.
propagation::CellQuery cell_query(const MapRun& run, float lat_deg, float lon_deg) {
  const MapSession& s = run.session;
  propagation::CellQuery q;
  q.lat_station_deg = s.lat_station_deg;
  q.lon_station_deg = s.lon_station_deg;
  q.lat_cell_deg = lat_deg;
  q.lon_cell_deg = lon_deg;
  q.month = s.month;
  q.day = s.day;
  q.local_time_h = run.local_time_h;
  q.wolf = s.wolf;
  q.path = s.path;
  return q;
}

void shade_cell(Console& con, MapRun& run, float lat_deg, float lon_deg, float value_mhz, MapCell& cell) {
  const MapSession& s = run.session;
  // Progress line.
  con.locate(24, 33);
  con.print(text::format_template("Hora Solar:  ##", {std::floor(s.hour_utc)}));
  con.locate(24, 7);
  con.print(text::format_template("Lat####  Lon####", {lat_deg, lon_deg}));
  // The cell's band.
  const int band = muf_class(value_mhz);
  cell = MapCell{lat_deg, lon_deg, value_mhz, band};
  if (band == 0) return;
  // The tile: the 10 m band inverts the map under it, the others add to it.
  const TilePlace place = tile_place(lat_deg, lon_deg);
  const Tile& tile = run.tiles[static_cast<int>(pattern_of_class(band))];
  const PutMode mode = band == 28 ? PutMode::exclusive_or : PutMode::inclusive_or;
  con.step([&] { con.put_image(place.x, place.y, place.small ? tile.small : tile.big, mode); });
}
}  // namespace

int muf_class(float value_mhz) {
  if (value_mhz >= 24.0f) return 28;
  if (value_mhz > 17.0f && value_mhz < 24.0f) return 21;
  if (value_mhz >= 7.0f && value_mhz <= 17.0f) return 14;
  if (value_mhz >= 4.0f && value_mhz < 7.0f) return 7;
  return 0;
}

float model_local_time(float hour_utc, float lon_station_deg) {
  return propagation::wrapped(hour_utc - 2.0f * lon_station_deg / 15.0f, 24.0f);
}

void draw_map(Console& con, MapRun& run) {
  MapSession& s = run.session;
  // 1. The graphics mode, with nothing seen yet.
  con.graphics_mode(80);
  con.color(light_grey);
  con.display_colour(hidden);
  // 2. Hour 24 is hour 0 of the next day.
  if (s.hour_utc >= 24.0f) {
    s.hour_utc = s.hour_utc - 24.0f;
    s.day = s.day + 1.0f;
  }
  // 3. Solar flux of the Wolf number.
  con.step([&] { s.flux_sfu = propagation::flux_from_wolf(s.wolf); });
  // 4. The pattern tiles.
  capture_tiles(con, run);
  // 5. The world map, seen at once.
  con.cls();
  con.step([&] { con.load_image("mapab.pic"); });
  con.display_colour(light_grey);
  // 6. Sun and day/night boundary.
  sun_and_boundary(con, run);
  // 7. Station mark.
  const float lon_360 = s.lon_station_deg < 0.0f ? s.lon_station_deg + 360.0f : s.lon_station_deg;
  con.step([&] {
    run.station_y = propagation::marker_row(s.lat_station_deg);
    run.station_x = propagation::marker_column(lon_360);
  });
  station_mark(con, run.station_x, run.station_y);
  // 8. Legend.
  legend(con, run);
  // 9. Panel.
  panel(con, s);
  // 10. The time the model reads day and night by.
  con.step([&] { run.local_time_h = model_local_time(s.hour_utc, s.lon_station_deg); });
  // 11. The cells, south to north, west to east: their values computed
  // together, then shaded one by one.
  std::vector<propagation::CellQuery> queries;
  for (float lat_deg = -89.99f; lat_deg <= 90.0f; lat_deg = lat_deg + 15.0f) {
    for (float lon_deg = 180.0f; lon_deg >= -180.0f; lon_deg = lon_deg - 15.0f)
      queries.push_back(cell_query(run, lat_deg, lon_deg));
  }
  std::vector<float> values(queries.size());
  propagation::cell_muf_cells(run.model, queries, values);
  for (std::size_t cell = 0; cell < queries.size(); ++cell) {
    shade_cell(con, run, queries[cell].lat_cell_deg, queries[cell].lon_cell_deg, values[cell], run.cells.at(cell));
    // The user sees the map fill in cell by cell.
    con.show_screen();
  }
}

}  // namespace soltraza::orbica
