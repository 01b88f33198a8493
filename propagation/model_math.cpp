#include "propagation/model_math.h"

#include <cmath>

namespace soltraza::propagation {

float wrapped(float value, float period) {
  // The remainder is exact; only the step over zero rounds, as adding the
  // period once does.
  float rest = std::fmod(finite(value), period);
  if (rest < 0.0f) rest = rest + period;
  if (rest >= period) rest = rest - period;
  return rest;
}

}  // namespace soltraza::propagation
