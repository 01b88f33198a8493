#include "muf/chart.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "common/text/number_text.h"
#include "muf/sun_times.h"

namespace soltraza::muf {

namespace {

using text::round_whole;

// Graphics coordinates are whole pixels, rounded.
int pixel(float value) { return static_cast<int>(round_whole(value)); }

// Height on the chart of a value in MHz.
int chart_y(float value_mhz) { return pixel(chart_base_y - chart_pixels_per_mhz * value_mhz); }

// x of chart column i.
int chart_x(int column) { return chart_left_x + chart_pixels_per_hour * column; }

// The 75 characters of the 49-hour labels that begin with the label of hour
// shift (every label takes three characters).
std::string labels_from(int shift) {
  const std::string labels = hour_labels_49();
  const std::size_t from = static_cast<std::size_t>(3 * shift);
  if (shift < 0 || from >= labels.size()) return {};
  return labels.substr(from, 75);
}

// One curve of the chart at column i: a point at the value and a line from
// the previous point of the curve; the pen then stands at this column.
void draw_curve_step(Console& con, CurvePen& pen, int column, float value_mhz, int colour,
                     std::optional<std::uint16_t> style) {
  const int x = chart_x(column);
  con.step([&] { con.pset(x, chart_y(value_mhz)); });
  con.step([&] { con.line(chart_x(pen.column), chart_y(pen.value_mhz), x, chart_y(value_mhz), colour, style); });
  pen.column = column;
  pen.value_mhz = value_mhz;
}

}  // namespace

std::string hour_labels_25() {
  std::string labels;
  for (int h = 0; h <= 24; ++h) {
    if (h > 0) labels += ' ';
    const int label = h % 24;
    labels += static_cast<char>('0' + label / 10);
    labels += static_cast<char>('0' + label % 10);
  }
  return labels;
}

std::string hour_labels_49() {
  std::string labels;
  for (int h = 0; h <= 48; ++h) {
    if (h > 0) labels += ' ';
    const int label = h % 24;
    labels += static_cast<char>('0' + label / 10);
    labels += static_cast<char>('0' + label % 10);
  }
  return labels;
}

void read_clock_hour(Console& con, ChartScreen& s) {
  const std::string time = con.time_text();
  // Hours less the local hour shift, and the minutes as a fraction.
  const double hours = text::text_to_number(time.substr(0, 2));
  const double minutes = text::text_to_number(time.substr(3, 2));
  s.cursor_hour = static_cast<float>(hours - s.local_hour_shift + minutes / 60.0);
  if (s.cursor_hour < 0.0f) s.cursor_hour = s.cursor_hour + 24.0f;
  s.current_hour = s.cursor_hour;
}

void draw_chart(Console& con, MufSession& s) {
  // A clean screen: no cursor stands on it.
  con.cls();
  forget_cursor(s);

  // Band lines with their labels, and the unit.
  static constexpr std::array<std::pair<int, const char*>, 7> bands{
      {{21, "  1.8"}, {20, "  3.5"}, {18, "  7.0"}, {15, "  14"}, {12, "  21"}, {9, "  28"}, {7, "  32"}}};
  const std::string dashes(74, '-');
  for (const auto& [row, label] : bands) {
    con.locate(row, 1);
    con.print_line(dashes + label);
  }
  con.locate(6, 77);
  con.print_line("Mhz.");

  // Base lines and the hour axis.
  con.line(0, 166, 601, 166);
  con.line(0, 167, 639, 167);
  con.line(2, 0, 2, 167);
  con.line(1, 0, 1, 167);

  // Local hour shift of the operator.
  s.local_hour_shift = local_hour_shift(s.lon_local_deg);

  // GMT row.
  con.locate(22, 1);
  con.print(labels_from(s.local_hour_shift));
  con.locate(22, 76);
  con.print("GMT.");

  // Local row, always from 00.
  con.locate(23, 1);
  con.print_line(hour_labels_25() + " HSLo");

  // DX row.
  s.dx_hour_shift = dx_hour_shift(s.local_hour_shift, s.lon_dx_deg);
  con.locate(24, 1);
  con.print(labels_from(s.dx_hour_shift));
  con.locate(24, 76);
  con.print("HSDX");

  // Frame.
  con.box(0, 0, 639, 193);

  // Curve names.
  con.locate(2, 77);
  con.print_line("MFU");
  con.locate(3, 77);
  con.print_line("FOT");
  con.locate(4, 77);
  con.print_line("mFU");

  // The right edge of the hour axis.
  for (const int x : {600, 598, 596, 594}) con.line(x, 166, x, 0);

  // Chart tables: column i is hour step S + i, FOT and MUF raised to
  // the LUF of their column.
  const propagation::ChartTables chart = propagation::chart_tables(s.hours, s.shifts.chart_hour_shift);
  s.chart_muf = chart.muf;
  s.chart_fot = chart.fot;
  s.chart_luf = chart.luf;

  // The three curves, column by column. The first segment of each curve
  // starts at column 0 from the curve's value at hour index 1.
  s.pen_luf.value_mhz = s.hours.luf[1];
  s.pen_fot.value_mhz = s.hours.fot[1];
  s.pen_muf.value_mhz = s.hours.muf[1];
  for (int i = 0; i <= 24; ++i) {
    const auto c = static_cast<std::size_t>(i);
    read_clock_hour(con, s);
    // LUF, dashed.
    draw_curve_step(con, s.pen_luf, i, s.chart_luf[c], 3, luf_style);
    // FOT, solid.
    draw_curve_step(con, s.pen_fot, i, s.chart_fot[c], 1, std::nullopt);
    // MUF, in long dashes.
    draw_curve_step(con, s.pen_muf, i, s.chart_muf[c], 3, muf_style);
  }
}

void forget_cursor(ChartScreen& s) {
  s.cursor_x = -1;
  s.cursor_backing = {};
}

void draw_cursor(Console& con, MufSession& s, std::string& key) {
  // What stood under the previous cursor line goes back first.
  if (s.cursor_x >= 0) {
    const int old_x = s.cursor_x;
    con.step([&] {
      con.line(old_x, cursor_top_y, old_x, cursor_bottom_y, 0);
      con.put_image(old_x, cursor_top_y, s.cursor_backing, console::PutMode::inclusive_or);
    });
    forget_cursor(s);
  }
  // The cursor line at the cursor hour, keeping what it covers. (The
  // circuit panel may run at any call and put the chart back, forgetting
  // the cursor: the line is remembered only once it is drawn.)
  con.step([&] {
    const int x = pixel(static_cast<float>(chart_pixels_per_hour) * s.cursor_hour + 4.0f);
    auto backing = con.get_image(x, cursor_top_y, x, cursor_bottom_y);
    con.line(x, cursor_bottom_y, x, cursor_top_y, 1);
    s.cursor_backing = std::move(backing);
    s.cursor_x = x;
  });
  // Read-outs of the keys O and F, and the pause of the pass.
  sun_times_readout(con, s, key);
}

}  // namespace soltraza::muf
