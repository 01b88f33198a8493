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

// Degrees per radian (D) and the angle of a day number (T / 7 radians a day,
// one turn in 364 days).
inline constexpr float sun_degree_factor = 57.2958f;
inline constexpr float sun_angle_factor = 0.1208304f;
// Beyond this latitude the DX station's times are not shown (continuous day
// or night for most of the year).
inline constexpr float polar_lat_deg = 65.0f;

// A time of day in hours UTC brought into 0..24 (24 added or taken once), a
// fraction just short of the next whole hour rounded up to it (5.995 h is
// 6:00, not 5:60), then split into whole hours and minutes.
void sun_clock_time(float value_h, float& hours, float& minutes);

// The sunrise and sunset of one station, UTC, for a day number, the sun's
// declination (degrees) and the station's latitude and longitude (degrees,
// west positive). False when the sun does not rise or does not set there
// (the times are then left as they were).
bool station_sun_times(float day_number, float declination_deg, float lat_deg, float lon_deg, SunTimes& times);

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
