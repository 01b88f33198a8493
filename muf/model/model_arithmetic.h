#pragma once
// The arithmetic of the propagation models: the sign, the arc cosine and arc
// sine in their arc-tangent forms, and the operations that can fail at run
// time. A failing operation throws Fault; run_step applies the error rule to
// one statement of a model: a Fault skips the statement, so whatever it would
// have set keeps its previous value, and the model goes on with the next one.
#include "common/text/fault.h"

namespace soltraza::muf {

inline constexpr float pi = 3.1415927f;
// Radians per degree (k).
inline constexpr float radians_per_degree = pi / 180.0f;

// 1, 0 or -1 for a positive, zero or negative value.
inline float sgn(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// a / b. A zero divisor is a Fault (division by zero), a quotient beyond
// single precision a Fault (overflow).
float divide(float a, float b);

// Square root; a negative argument is a Fault (illegal function call).
float square_root(float x);

// base to the power exponent; zero to a negative power is a Fault (division
// by zero), a negative base with a fractional exponent a Fault (illegal
// function call), a result beyond single precision a Fault (overflow).
float power(float base, float exponent);

// Arc cosine, radians 0..pi: atan(sqrt(1 - x^2) / x) + (1 - sgn x) * pi / 2.
// acs(0) = pi/2; an argument beyond +-1 counts as +-1. Never fails.
float acs(float x);

// Arc sine, radians -pi/2..pi/2: pi/2 - (1 - sgn x) * pi/2 - atan(sqrt(1 - x^2) / x).
// asn(0) = 0; an argument beyond +-1 counts as +-1. Never fails.
float asn(float x);

// Runs one statement of a model under the error rule: a Fault skips it.
// Returns whether the statement ran to its end.
template <class Statement>
bool run_step(Statement&& statement) {
  try {
    statement();
    return true;
  } catch (const Fault&) {
    return false;
  }
}

}  // namespace soltraza::muf
