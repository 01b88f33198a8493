#pragma once
// The band chart: the MUF, FOT and LUF of the 24 hours of the day as three
// curves over the hour axis, with the amateur band lines and three rows of
// hour labels (GMT, local hours of the operator, local hours of the DX
// station), in the 640 x 200 graphics mode; the chart tables that every
// later screen reads; the clock reading and the time cursor of the menu.
#include <cstdint>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

// Pixel geometry of the chart: 4 pixels per MHz above the base line y = 170,
// 24 pixels per hour from x = 2.
inline constexpr float chart_base_y = 170.0f;
inline constexpr float chart_pixels_per_mhz = 4.0f;
inline constexpr int chart_left_x = 2;
inline constexpr int chart_pixels_per_hour = 24;
// The time cursor runs from y = 164 up to y = 41, at x = 24 c + 4.
inline constexpr int cursor_bottom_y = 164;
inline constexpr int cursor_top_y = 41;

// Line styles of the curves: the LUF two on, two off; the MUF eight on,
// eight off; the FOT solid.
inline constexpr std::uint16_t luf_style = 0xCCCC;
inline constexpr std::uint16_t muf_style = 0xFF00;

// The hour labels: 25 hours "00 01 ... 23 00" (74 characters) and 49 hours
// "00 ... 23 00 ... 23 00" (146 characters).
std::string hour_labels_25();
std::string hour_labels_49();

// The hour shifts of the labels (propagation/circuit_prediction.h).
using propagation::dx_hour_shift;
using propagation::local_hour_shift;

// Sets the cursor hour c from the program's clock: hh - L + mm / 60, plus
// 24 when negative; the current hour of the hourly table is its copy.
void read_clock_hour(Console& con, ChartScreen& s);

// Draws the whole chart and fills the chart tables (FOT and MUF raised to
// the LUF of their column). Called once after each computation.
void draw_chart(Console& con, MufSession& s);

// The time cursor of one pass of the menu: the cursor line of the previous
// pass is put back as it was under it and the line is drawn at the cursor
// hour, so the display always shows exactly one cursor over an intact
// chart; then the read-outs of the keys O and F and the pause of the pass
// (sun_times_readout), which may clear the key.
void draw_cursor(Console& con, MufSession& s, std::string& key);

// Forgets the cursor line without putting anything back: the screen under
// it was cleared or replaced (a new chart, the chart snapshot put back).
void forget_cursor(ChartScreen& s);

}  // namespace soltraza::muf
