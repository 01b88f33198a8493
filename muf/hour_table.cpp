#include "muf/hour_table.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/circuit_map.h"
#include "propagation/model_math.h"

namespace soltraza::muf {

namespace {

using console::EventKey;
using console::TrapState;
using text::cp;
using text::format_template;
using text::plain_number;

constexpr int first_row = 3;
// The pace of the table's loop, as of the chart's menu: the clock and the
// highlight follow the time within it, and waiting costs next to nothing.
constexpr long pace_ms = 50;
constexpr int left_column = 3;
constexpr int right_column = 42;

// Box characters of code page 437.
constexpr char double_horizontal = static_cast<char>(205);  // ═
constexpr char double_vertical = static_cast<char>(186);    // ║

std::string rule() { return std::string(80, double_horizontal); }

void print_at(Console& con, int row, int column, const std::string& text) {
  con.step([&] {
    con.locate(row, column);
    con.print(text);
  });
}

// The row counters of the two columns; both start at 0 for every drawing.
struct RowCounters {
  int left = 0;
  int right = 0;
};

// The 24 rows, hours 0-11 on the left, 12-23 on the right.
void draw_rows(Console& con, MufSession& s, RowCounters& rows) {
  static const std::string row_pattern = cp("\\\\│ ##:00 │ ###  │ ###  │ ###  │\\\\ │");
  for (int hour = 0; hour <= 23; ++hour) {
    const auto i = static_cast<std::size_t>(hour);
    con.step([&] {
      if (hour >= 12) {
        con.locate(rows.right + first_row, right_column);
        ++rows.right;
      } else {
        con.locate(rows.left + first_row, left_column);
        ++rows.left;
      }
    });
    const bool current = is_current_hour_row(s.current_hour, hour);
    con.color(current ? 15 : 7);
    const std::string flag = text::round_whole(s.chart_fot[i]) == text::round_whole(s.chart_luf[i]) ? " ?" : " +";
    con.step([&] {
      con.print(format_template(row_pattern, {std::string(current ? "*" : ""), static_cast<float>(hour), s.chart_muf[i],
                                              s.chart_fot[i], s.chart_luf[i], flag}));
    });
  }
}

// Date and activity, the path and the DX station, the declination.
void draw_lower_block(Console& con, MufSession& s) {
  con.color(15);
  print_at(con, 15, 1, rule());
  print_at(con, 15, 40, std::string(1, static_cast<char>(202)));  // ╩
  print_at(con, 16, 2,
           "    Dia:" + plain_number(s.day) + "de" + s.month_name + " - WOLF:" + plain_number(s.wolf) +
               " F.S.:" + plain_number(s.solar_flux) + "- Desde " + s.local_call);
  con.step([&] {
    con.locate(18, 2);
    if (s.path == short_path) con.print("    Camino CORTO ");
    if (s.path == long_path) con.print("    Camino LARGO ");
    const long dist_km = distance_km(s);
    con.print("Azi." + plain_number(static_cast<float>(azimuth_deg(s))) + " Dist. a " + s.dx_name + " " +
              plain_number(static_cast<float>(dist_km)) + "Kms." + " - " +
              plain_number(static_cast<float>(f_hops(dist_km))) + "SALTOS en F");
  });
  con.step([&] {
    con.locate(20, 2);
    con.print_line("    " + s.dx_name + " - " + s.dx_locality + "  LAT." + plain_number(s.lat_dx_found_deg) + "  LON." +
                   plain_number(s.lon_dx_found_deg));
    con.print(rule());
  });
  con.color(7);
  print_at(con, 20, 65, format_template("Lat.SOL ###.#", {s.sun.declination_deg}));
  con.color(15);
}

// The frame and the way back.
void draw_frame(Console& con) {
  const std::string bar(1, double_vertical);
  for (int row = 3; row <= 20; ++row) {
    print_at(con, row, 1, bar);
    print_at(con, row, 80, bar);
  }
  print_at(con, 2, 1, std::string(1, static_cast<char>(201)));    // ╔
  print_at(con, 2, 80, std::string(1, static_cast<char>(187)));   // ╗
  print_at(con, 15, 1, std::string(1, static_cast<char>(204)));   // ╠
  print_at(con, 15, 80, std::string(1, static_cast<char>(185)));  // ╣
  print_at(con, 21, 1, std::string(1, static_cast<char>(200)));   // ╚
  print_at(con, 21, 80, std::string(1, static_cast<char>(188)));  // ╝
  con.color(7);
  print_at(con, 23, 20, "PULSA <RETURN> PARA VOLVER A LA GRAFICA");
  con.color(15, 0);
  print_at(con, 23, 27, "RETURN");
  con.color(7);
}

}  // namespace

bool is_current_hour_row(float& current_hour, int hour) {
  // Hour 24 and later count from 0 again, in whole hours.
  if (text::round_whole(current_hour) >= 24) {
    const float whole = static_cast<float>(text::round_whole(current_hour - 24.0f));
    current_hour = whole < 0.0f ? whole : propagation::wrapped(whole, 24.0f);
  }
  return text::round_whole(current_hour) == hour || std::floor(current_hour) == static_cast<float>(hour);
}

void show_hour_table(Console& con, MufSession& s) {
  // The screen mode of the text screens; no circuit panel meanwhile.
  if (s.emu_on) {
    con.graphics_mode(80);
    con.cls();
  } else {
    con.text_mode(80);
  }
  con.key_trap(EventKey::f1, TrapState::off);

  // Column titles, black on white.
  con.color(0, 7);
  print_at(con, 1, 1, "       HSL     MUF    FOT    mFU   p.         HSL     MUF    FOT    mFU   p.    ");
  con.color(15, 0);

  // The divider of the two columns and the top rule.
  for (int row = 3; row <= 14; ++row) print_at(con, row, 40, std::string(1, double_vertical));
  print_at(con, 2, 1, rule());
  print_at(con, 2, 40, std::string(1, static_cast<char>(203)));  // ╦
  con.color(7);

  bool refresh = false;
  RowCounters rows;
  for (;;) {
    // The rows.
    draw_rows(con, s, rows);
    // The lower block and the frame: drawn once, the rows alone redrawn after.
    if (!refresh) {
      draw_lower_block(con, s);
      draw_frame(con);
    }
    // The clock in the corner of the lower block.
    rows = RowCounters{};
    refresh = true;
    const std::string key = con.inkey();
    con.color(0, 7);
    print_at(con, 16, 73, format_template("\\   \\", {con.time_text()}));
    con.color(7, 0);
    // Until Return, the highlight follows the clock.
    if (key == "\r") break;
    read_clock_hour(con, s);
    con.step([&] { con.locate(2, 1); });
    if (key.empty()) con.pause_ms(pace_ms);
  }

  // Back to the chart. The text cursor is shown again on the table's
  // screen; the graphics mode of the chart has no text cursor (a PC shows
  // none there outside a line input), so none blinks over the chart.
  con.show_cursor(true);
  con.graphics_mode(80);
  con.show_cursor(false);
  con.key_trap(EventKey::f1, TrapState::on);
  con.display_colour(7);
  restore_chart_screen(con, s);
}

}  // namespace soltraza::muf
