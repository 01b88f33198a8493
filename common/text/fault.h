#pragma once
// The run-time fault of the suite's error rule: operations that can fail
// (a missing file, a division by zero, a square root or arc cosine out of
// domain, an index or screen position out of range, an overflow) throw it;
// the step guard of the console catches it and skips the statement.
#include <stdexcept>
#include <string>

namespace soltraza {

enum class ErrorNumber : int {
  illegal_function_call = 5,
  overflow = 6,
  subscript_out_of_range = 9,
  division_by_zero = 11,
  type_mismatch = 13,
  file_not_found = 53,
  bad_file_mode = 54,
  device_io_error = 57,
  disk_full = 61,
  input_past_end = 62,
  permission_denied = 70,
  path_file_access_error = 75,
  path_not_found = 76,
};

class Fault : public std::runtime_error {
 public:
  Fault(ErrorNumber number, const std::string& what) : std::runtime_error(what), number_(number) {}
  ErrorNumber number() const { return number_; }

 private:
  ErrorNumber number_;
};

}  // namespace soltraza
