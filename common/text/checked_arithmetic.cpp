#include "common/text/checked_arithmetic.h"

#include <cmath>

namespace soltraza {

void throw_fault(ErrorNumber number, const char* what) { throw Fault(number, what); }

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
