// The arithmetic of the models: the sign, and the arc cosine and arc sine in
// their arc-tangent forms (with the values at 0 and beyond +-1).
#include "propagation/model_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace soltraza::propagation {
namespace {

TEST(ModelArithmetic, SignOfPositiveZeroAndNegative) {
  EXPECT_EQ(sgn(2.5f), 1.0f);
  EXPECT_EQ(sgn(0.0f), 0.0f);
  EXPECT_EQ(sgn(-0.0f), 0.0f);
  EXPECT_EQ(sgn(-1e-30f), -1.0f);
}

TEST(ModelArithmetic, ArcCosineAndArcSineOverTheirWholeRange) {
  struct Case {
    float x;
    float acs;
    float asn;
  };
  const Case cases[] = {
      {0.0f, pi / 2.0f, 0.0f},  // the arc tangent forms have no value at 0
      {-0.0f, pi / 2.0f, 0.0f},
      {1.0f, 0.0f, pi / 2.0f},
      {-1.0f, pi, -pi / 2.0f},
      {0.5f, pi / 3.0f, pi / 6.0f},
      {-0.5f, 2.0f * pi / 3.0f, -pi / 6.0f},
      {1.0000001f, 0.0f, pi / 2.0f},  // rounded beyond 1: counted as 1
      {-1.0000001f, pi, -pi / 2.0f},
      {7.0f, 0.0f, pi / 2.0f},
      {-7.0f, pi, -pi / 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x = " + std::to_string(c.x));
    EXPECT_NEAR(acs(c.x), c.acs, 1e-6f);
    EXPECT_NEAR(asn(c.x), c.asn, 1e-6f);
    EXPECT_TRUE(std::isfinite(acs(c.x)));
    EXPECT_TRUE(std::isfinite(asn(c.x)));
  }
}

}  // namespace
}  // namespace soltraza::propagation
