#include "common/text/checked_arithmetic.h"

#include <cmath>

namespace soltraza {

float finite(float value) {
  if (!std::isfinite(value)) throw Fault(ErrorNumber::overflow, "overflow");
  return value;
}

float divide(float a, float b) {
  if (b == 0.0f) throw Fault(ErrorNumber::division_by_zero, "division by zero");
  return finite(a / b);
}

float square_root(float x) {
  if (x < 0.0f) throw Fault(ErrorNumber::illegal_function_call, "square root of a negative number");
  return std::sqrt(x);
}

float power(float base, float exponent) {
  if (base == 0.0f && exponent < 0.0f) throw Fault(ErrorNumber::division_by_zero, "zero to a negative power");
  if (base < 0.0f && exponent != std::floor(exponent)) {
    throw Fault(ErrorNumber::illegal_function_call, "negative base to a fractional power");
  }
  return finite(std::pow(base, exponent));
}

int whole_int(float value) {
  // 2^31 is exact in single precision; every float below it fits.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) throw Fault(ErrorNumber::overflow, "overflow");
  return static_cast<int>(value);
}

}  // namespace soltraza
