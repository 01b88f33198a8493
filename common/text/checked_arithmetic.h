#pragma once
// The checked arithmetic of the error rule: the single-precision operations
// that can fail at run time throw Fault instead of giving an infinity or a
// NaN, and run_step applies the rule to one statement outside a console: a
// Fault skips it, so whatever it would have set keeps its previous value.
// The console's step guard does the same for the programs' statements.
#include <cmath>

#include "common/text/fault.h"

namespace soltraza {

// Throws the Fault; out of line, so that the checks below stay small enough
// to be inlined in the models' inner loops.
[[noreturn]] void throw_fault(ErrorNumber number, const char* what);

// value itself; beyond single precision (an infinity or a NaN) a Fault (overflow).
inline float finite(float value) {
  if (!std::isfinite(value)) [[unlikely]]
    throw_fault(ErrorNumber::overflow, "overflow");
  return value;
}

// a / b. A zero divisor is a Fault (division by zero), a quotient beyond
// single precision a Fault (overflow).
inline float divide(float a, float b) {
  if (b == 0.0f) [[unlikely]]
    throw_fault(ErrorNumber::division_by_zero, "division by zero");
  return finite(a / b);
}

// Square root; a negative argument is a Fault (illegal function call).
inline float square_root(float x) {
  if (x < 0.0f) [[unlikely]]
    throw_fault(ErrorNumber::illegal_function_call, "square root of a negative number");
  return std::sqrt(x);
}

// base to the power exponent; zero to a negative power is a Fault (division
// by zero), a negative base with a fractional exponent a Fault (illegal
// function call), a result beyond single precision a Fault (overflow).
inline float power(float base, float exponent) {
  if (base == 0.0f && exponent < 0.0f) [[unlikely]]
    throw_fault(ErrorNumber::division_by_zero, "zero to a negative power");
  if (base < 0.0f && exponent != std::floor(exponent)) [[unlikely]]
    throw_fault(ErrorNumber::illegal_function_call, "negative base to a fractional power");
  return finite(std::pow(base, exponent));
}

// A whole-valued float (the result of a floor) as an int; beyond the int
// range, or not finite, a Fault (overflow).
int whole_int(float value);

// Runs one statement under the error rule: a Fault skips it.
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

}  // namespace soltraza
