#pragma once
// The graphics screens of muf that the main procedure and the menu call:
// the circuit map, the band chart with its clock and cursor, the sunrise and
// sunset marks and the hourly table. Until a screen exists its call does
// nothing (or the least that keeps the run going).
#include <string>

#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

// The circuit and grey-line map, drawn before each computation; arms F1.
void draw_map_screen(console::Console& con, MufSession& s);
// Clears the screen and puts the chart snapshot back.
void restore_chart_screen(console::Console& con, MufSession& s);
// The cursor hour from the clock.
void read_clock_hour(console::Console& con, MufSession& s);
// The band chart and its tables, after each computation.
void draw_chart(console::Console& con, MufSession& s);
// Sunrise and sunset marks, the chart snapshot, F1 enabled.
void compute_sun_times(console::Console& con, MufSession& s);
// One pass of the time cursor: drawn, the read-outs of the key (O clears
// it), the pause, erased.
void draw_cursor(console::Console& con, MufSession& s, std::string& key);
// The hourly table on key T; returns with the chart restored.
void show_hour_table(console::Console& con, MufSession& s);

}  // namespace soltraza::muf
