#pragma once
// Sunrise and sunset at both stations for the entered date, in UTC: marks
// on the hour rows under the band chart, the chart snapshot, and the
// read-outs of the keys O (sun times) and F (date, and the MUF, FOT and LUF
// at the cursor hour).
#include <string>

#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

// Beyond this latitude the DX station's times are not shown (continuous day
// or night for most of the year).
inline constexpr float polar_lat_deg = 65.0f;

// Sunrise and sunset of a station (propagation/sun_times.h).
using propagation::station_sun_times;
using propagation::sun_clock_time;

// Text column (1-based) of a mark on the hour rows for a UTC time of whole
// hours and minutes: the chart column of that time, round(3 ((h - L) mod 24) + c)
// with the offset c = 3 from the half hour on, else 1.
int sun_mark_column(float hour_utc, float minutes, int local_hour_shift);

// After the chart and the result lines: the month table on the first pass
// of a run, both stations' times and marks (local ☻ ☺ on row 23; DX ☻ ☺ on
// row 24, with "s" and "p" on the GMT row 22 in the Greenwich band; none for
// a DX station beyond 65 degrees of latitude or a station without sunrise or
// sunset), then the chart snapshot once per computation, and F1 enabled.
// The menu loop comes next.
void compute_sun_times(Console& con, MufSession& s);

// Called by the time cursor on every pass of the menu with the last key
// read: the clock on row 2; on F the date and the MUF, FOT and LUF of the
// cursor hour; on O the sunrise and sunset of both stations (and the key is
// cleared, so that the menu does not act on it); then the pause of the pass.
void sun_times_readout(Console& con, MufSession& s, std::string& key);

}  // namespace soltraza::muf
