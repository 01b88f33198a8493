#include "common/text/checked_arithmetic.h"

namespace soltraza {

void fail_overflow() { throw Fault(ErrorNumber::overflow, "overflow"); }

void fail_division_by_zero(const char* what) { throw Fault(ErrorNumber::division_by_zero, what); }

void fail_illegal_function_call(const char* what) { throw Fault(ErrorNumber::illegal_function_call, what); }

}  // namespace soltraza
