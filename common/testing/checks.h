#pragma once
// Small checks the tests share: the fault an operation ends with, and a row
// of a screen without its trailing blanks.
#include <functional>
#include <string>

#include "common/text/fault.h"

namespace soltraza::testing {

// The error number of the Fault the operation throws, 0 when it throws none.
inline ErrorNumber fault_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Fault& f) {
    return f.number();
  }
  return ErrorNumber{0};
}

// The text without its trailing blanks.
inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace soltraza::testing
