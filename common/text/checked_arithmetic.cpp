#include "common/text/checked_arithmetic.h"

#include <cmath>

namespace soltraza {

void throw_fault(ErrorNumber number, const char* what) { throw Fault(number, what); }

int whole_int(float value) {
  // 2^31 is exact in single precision; every float below it fits.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) throw Fault(ErrorNumber::overflow, "overflow");
  return static_cast<int>(value);
}

}  // namespace soltraza
