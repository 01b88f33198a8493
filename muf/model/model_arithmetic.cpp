/*
 * Arithmetic for the models that throws Fault in place of returning an infinity or NaN from a bad
 * operand, so that run_step can skip the assignment.
 */
#include "muf/model/model_arithmetic.h"

#include <cmath>

namespace soltraza::muf {

float divide(float a, float b) {
  if (b == 0.0f) throw Fault(ErrorNumber::division_by_zero, "division by zero");
  const float q = a / b;
  // Also reached when an operand is already infinite or NaN.
  if (!std::isfinite(q)) throw Fault(ErrorNumber::overflow, "overflow");
  return q;
}

float square_root(float x) {
  if (x < 0.0f) throw Fault(ErrorNumber::illegal_function_call, "square root of a negative number");
  return std::sqrt(x);
}

float power(float base, float exponent) {
  if (base == 0.0f && exponent < 0.0f) throw Fault(ErrorNumber::division_by_zero, "zero to a negative power");
  // A whole exponent passes: -2 to the 3 gives -8, while -2 to the 0.5 is refused.
  if (base < 0.0f && exponent != std::floor(exponent)) {
    throw Fault(ErrorNumber::illegal_function_call, "negative base to a fractional power");
  }
  const float p = std::pow(base, exponent);
  if (!std::isfinite(p)) throw Fault(ErrorNumber::overflow, "overflow");
  return p;
}

namespace {
// Rounding can push a cosine just past 1, which would make 1 - x * x negative under the root.
float clamp_unit(float x) { return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x); }
}  // namespace

float acs(float x) {
  x = clamp_unit(x);
  // The arc tangent form has its limit pi/2 at zero.
  if (x == 0.0f) return pi / 2.0f;
  // For x = -0.5: atan(-1.732) = -1.047, plus pi gives 2.094.
  return std::atan(std::sqrt(1.0f - x * x) / x) + (1.0f - sgn(x)) * pi / 2.0f;
}

float asn(float x) {
  x = clamp_unit(x);
  // The arc tangent form has its limit 0 at zero.
  if (x == 0.0f) return 0.0f;
  return pi / 2.0f - (1.0f - sgn(x)) * pi / 2.0f - std::atan(std::sqrt(1.0f - x * x) / x);
}

}  // namespace soltraza::muf
