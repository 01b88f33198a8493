#include "propagation/sun_times.h"

#include <cmath>

#include "propagation/model_math.h"

namespace soltraza::propagation {

void sun_clock_time(float value_h, float& hours, float& minutes) {
  if (value_h > 24.0f) value_h = value_h - 24.0f;
  if (value_h < 0.0f) value_h = value_h + 24.0f;
  if (value_h - std::floor(value_h) > 0.99f) value_h = std::floor(value_h * 100.0f + 0.6f) / 100.0f;
  hours = std::floor(value_h);
  minutes = (value_h - hours) * 60.0f;
}

bool station_sun_times(float day_number, float declination_deg, float lat_deg, float lon_deg, SunTimes& times) {
  const float d = sun_degrees_per_radian;
  const float lat_rad = lat_deg / d;
  // Angle of the date, radians.
  const float t = sun_angle_factor * day_number / 7.0f;
  // Equation of time, minutes.
  const float e = 0.008f - 0.242f * std::sin(4.0f * t) - 0.391f * std::sin(3.0f * t) - 9.471f * std::sin(2.0f * t) -
                  7.317f * std::sin(t) - 0.15f * std::cos(4.0f * t) - 0.106f * std::cos(3.0f * t) -
                  3.197f * std::cos(2.0f * t) + 0.51f * std::cos(t);
  // The sun neither rises nor sets where the product reaches 1.
  const float p = std::tan(declination_deg / d) * std::tan(lat_rad);
  if (!(p < 1.0f && p > -1.0f)) return false;
  // Hour angle, degrees.
  const float h = acs(p) * d;
  // Sunrise and sunset, hours UTC.
  const float rise = lon_deg / 15.0f + h / 15.0f - e / 60.0f;
  const float set = lon_deg / 15.0f - h / 15.0f - e / 60.0f;
  sun_clock_time(rise, times.rise_hour, times.rise_min);
  sun_clock_time(set, times.set_hour, times.set_min);
  return true;
}

}  // namespace soltraza::propagation
