#pragma once
// The constants and the arc functions that the propagation models share:
// pi and the degree conversions, the earth's radius, the hop rules, and the
// arc cosine and arc sine in their arc-tangent forms. Each is written here
// once; the models use them in the order of their method, single precision.
#include <cmath>

#include "common/text/checked_arithmetic.h"

namespace soltraza::propagation {

inline constexpr float pi = 3.1415927f;
// Radians per degree (k): degrees * k gives radians.
inline constexpr float radians_per_degree = pi / 180.0f;
// Degrees per radian (K): degrees / K gives radians.
inline constexpr float degrees_per_radian = 180.0f / pi;
// The rounder degrees per radian (D) of the sunrise and sunset times.
inline constexpr float sun_degrees_per_radian = 57.2958f;

// Radius of the earth, km: a distance in radians times this is km.
inline constexpr float earth_radius_km = 6370.0f;
// F-layer hops of a path of d radians in both models: floor(hops_per_radian * d) + 1.
inline constexpr float hops_per_radian = 1.59f;
// Longest F hop counted on the screens, km: the smallest k with floor(dist / k) <= 3500.
inline constexpr long longest_f_hop_km = 3500;
// Ramp after sunrise over which the layer's phase grows from 0 to pi/2, hours
// (both models).
inline constexpr float ramp_h = 3.0f;

// The short or the long great-circle path between two places.
enum class Path { short_path, long_path };

// The sun in both models, by the day angle of the date: (30.4 month + day)
// days at day_angle_per_day radians a day (a year of 365.3 days), less
// day_angle_start_rad (30.4 days) so that it counts from the start of the
// year; the declination is the obliquity of the ecliptic times its cosine.
inline constexpr float day_angle_per_day = 0.0172f;
inline constexpr float day_angle_start_rad = 0.52288f;
inline constexpr float ecliptic_obliquity_rad = 0.409f;
// Hours of local noon per radian of longitude (12 / pi).
inline constexpr float noon_hours_per_radian = 3.82f;
// Sine of the sun's depth below the horizon (about 15 degrees) from which a
// control point counts as lit: its day runs while the sun is above it.
inline constexpr float twilight_sine = 0.26f;

// The value brought into 0 <= v < period by the remainder of the division,
// which is exact (no loop, however large the value): for a value a few
// periods away the same as adding or taking away the period until it is in
// range. Not finite: a Fault (overflow).
float wrapped(float value, float period);

// True for a latitude within +-90 degrees and a longitude within +-180.
inline bool on_the_globe(float lat_deg, float lon_deg) {
  return lat_deg >= -90.0f && lat_deg <= 90.0f && lon_deg >= -180.0f && lon_deg <= 180.0f;
}

// 1, 0 or -1 for a positive, zero or negative value.
inline float sgn(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// An argument of the arc functions beyond +-1 counts as +-1.
inline float clamp_unit(float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); }

// Arc cosine, radians 0..pi: atan(sqrt(1 - x^2) / x) + (1 - sgn x) * pi / 2.
// acs(0) = pi/2; an argument beyond +-1 counts as +-1. Never fails.
inline float acs(float x) {
  x = clamp_unit(x);
  // The arc tangent form has its limit pi/2 at zero.
  if (x == 0.0f) return pi / 2.0f;
  return std::atan(std::sqrt(1.0f - x * x) / x) + (1.0f - sgn(x)) * pi / 2.0f;
}

// Arc sine, radians -pi/2..pi/2: pi/2 - (1 - sgn x) * pi/2 - atan(sqrt(1 - x^2) / x).
// asn(0) = 0; an argument beyond +-1 counts as +-1. Never fails.
inline float asn(float x) {
  x = clamp_unit(x);
  // The arc tangent form has its limit 0 at zero.
  if (x == 0.0f) return 0.0f;
  return pi / 2.0f - (1.0f - sgn(x)) * pi / 2.0f - std::atan(std::sqrt(1.0f - x * x) / x);
}

}  // namespace soltraza::propagation
