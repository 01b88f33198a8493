#pragma once
// Sunrise and sunset of a station for a day of the year, in UTC.
//
// Single precision in the order of the method; angles in degrees, latitude
// north positive, longitude west positive.
#include <array>

namespace soltraza::propagation {

// Sunrise and sunset of one station, UTC.
struct SunTimes {
  float rise_hour = 0.0f;  // hR, whole hours 0..24
  float rise_min = 0.0f;   // mR, 0 to below 60
  float set_hour = 0.0f;   // hS
  float set_min = 0.0f;    // mS
};

// The angle of a day number: T / 7 radians a day, one turn in 364 days.
inline constexpr float sun_angle_factor = 0.1208304f;

// A time of day in hours UTC brought into 0..24 (24 added or taken once), a
// fraction just short of the next whole hour rounded up to it (5.995 h is
// 6:00, not 5:60), then split into whole hours and minutes.
void sun_clock_time(float value_h, float& hours, float& minutes);

// The sunrise and sunset of one station, UTC, for a day number, the sun's
// declination (degrees) and the station's latitude and longitude (degrees,
// west positive). False when the sun does not rise or does not set there
// (the times are then left as they were).
bool station_sun_times(float day_number, float declination_deg, float lat_deg, float lon_deg, SunTimes& times);

}  // namespace soltraza::propagation
