#include "propagation/model_math.h"

#include <cmath>

namespace soltraza::propagation {

namespace {
float clamp_unit(float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); }
}  // namespace

float acs(float x) {
  x = clamp_unit(x);
  // The arc tangent form has its limit pi/2 at zero.
  if (x == 0.0f) return pi / 2.0f;
  return std::atan(std::sqrt(1.0f - x * x) / x) + (1.0f - sgn(x)) * pi / 2.0f;
}

float asn(float x) {
  x = clamp_unit(x);
  // The arc tangent form has its limit 0 at zero.
  if (x == 0.0f) return 0.0f;
  return pi / 2.0f - (1.0f - sgn(x)) * pi / 2.0f - std::atan(std::sqrt(1.0f - x * x) / x);
}

float wrapped(float value, float period) {
  // The remainder is exact; only the step over zero rounds, as adding the
  // period once does.
  float rest = std::fmod(finite(value), period);
  if (rest < 0.0f) rest = rest + period;
  if (rest >= period) rest = rest - period;
  return rest;
}

}  // namespace soltraza::propagation
