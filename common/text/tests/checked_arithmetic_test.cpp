// The operations that fail under the error rule, and one statement under it.
#include "common/text/checked_arithmetic.h"

#include <gtest/gtest.h>

namespace soltraza {
namespace {

// These failures must surface as a Fault, since plain float arithmetic would quietly give infinity
// or NaN instead.
TEST(CheckedArithmetic, FailingOperationsAreFaults) {
  EXPECT_THROW(divide(1.0f, 0.0f), Fault);
  // The quotient is about 3e48, past the largest float (about 3.4e38), so a nonzero divisor can
  // fail too.
  EXPECT_THROW(divide(3e38f, 1e-10f), Fault);
  EXPECT_THROW(square_root(-1e-9f), Fault);
  EXPECT_THROW(power(-2.0f, 0.3f), Fault);
  EXPECT_THROW(power(0.0f, -0.4f), Fault);
  EXPECT_EQ(divide(1.0f, 4.0f), 0.25f);
  EXPECT_EQ(square_root(0.0f), 0.0f);
  // A negative base works with a whole exponent; -2 to the power 0.3 has no real result.
  EXPECT_EQ(power(-2.0f, 3.0f), -8.0f);
}

TEST(CheckedArithmetic, WholeNumbersBeyondTheIntRangeAreOverflows) {
  EXPECT_EQ(whole_int(-2147483648.0f), -2147483647 - 1);
  EXPECT_EQ(whole_int(2147483520.0f), 2147483520);  // the largest float below 2^31
  EXPECT_EQ(whole_int(-7.0f), -7);
  EXPECT_THROW(whole_int(2147483648.0f), Fault);
  // Floats just below -2^31 lie 256 apart, so this is the first one outside the int range.
  EXPECT_THROW(whole_int(-2147483904.0f), Fault);
  EXPECT_THROW(whole_int(6.7e9f), Fault);
  EXPECT_THROW(whole_int(1.0f / 0.0f), Fault);
  EXPECT_THROW(whole_int(0.0f / 0.0f), Fault);
}

TEST(CheckedArithmetic, AFailedStatementLeavesItsVariableAsItWas) {
  float value = 7.0f;
  // The throw comes before the assignment, so value keeps its 7 and run_step answers false.
  EXPECT_FALSE(run_step([&] { value = divide(1.0f, 0.0f); }));
  EXPECT_EQ(value, 7.0f);
  EXPECT_TRUE(run_step([&] { value = divide(1.0f, 2.0f); }));
  EXPECT_EQ(value, 0.5f);
}

TEST(CheckedArithmetic, AValueBeyondSinglePrecisionIsAnOverflow) {
  EXPECT_THROW(finite(3e38f * 10.0f), Fault);
  EXPECT_EQ(finite(-2.5f), -2.5f);
}

}  // namespace
}  // namespace soltraza
