#pragma once
// The hourly table of key T: the MUF, FOT and LUF of the 24 hours in two
// framed columns of twelve, the current hour highlighted and following the
// clock, a flag where FOT and LUF coincide, and under it the date, the
// solar activity, the path, the DX station and the sun's declination.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

// Whether a table row is the current hour: the current hour rounded or
// rounded down. A current hour that rounds to 24 or more is first brought
// back by 24 (and rounded), as the table does with its stored value.
bool is_current_hour_row(float& current_hour, int hour);

// Runs the table screen until Return (the menu has cleared the screen and
// chosen the text mode); F1 is off meanwhile. Leaves the graphics mode with
// the chart snapshot back on the screen and F1 on.
void show_hour_table(Console& con, MufSession& s);

}  // namespace soltraza::muf
