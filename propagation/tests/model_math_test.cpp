// The arithmetic of the models: the sign, and the arc cosine and arc sine in
// their arc-tangent forms (with the values at 0 and beyond +-1).
#include "propagation/model_math.h"

#include <gtest/gtest.h>

#include <limits>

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

TEST(ModelArithmetic, AnglesAndHoursComeIntoRangeAtOnceHoweverFarOut) {
  struct Case {
    float value, period, wrapped;
  };
  const Case cases[] = {
      {-3.75f, 24.0f, 20.25f}, {50.5f, 24.0f, 2.5f},     {24.0f, 24.0f, 0.0f},
      {-1e-8f, 24.0f, 0.0f},  // 24 - 1e-8 rounds to 24: the next day's 0
      {1e11f, 24.0f, 8.0f},   // 99999997952 = 4166666581 x 24 + 8
      {-1e11f, 24.0f, 16.0f},  {-1e30f, 360.0f, 240.0f}, {3e38f, 24.0f, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " mod " << c.period);
    EXPECT_EQ(wrapped(c.value, c.period), c.wrapped);
  }
  EXPECT_THROW(wrapped(std::numeric_limits<float>::infinity(), 24.0f), Fault);
  EXPECT_THROW(wrapped(std::numeric_limits<float>::quiet_NaN(), 24.0f), Fault);
}

TEST(ModelArithmetic, OnlyStationsOnTheGlobe) {
  EXPECT_TRUE(on_the_globe(90.0f, -180.0f));
  EXPECT_TRUE(on_the_globe(-90.0f, 180.0f));
  EXPECT_FALSE(on_the_globe(90.01f, 0.0f));
  EXPECT_FALSE(on_the_globe(0.0f, 1e11f));
  EXPECT_FALSE(on_the_globe(std::numeric_limits<float>::quiet_NaN(), 0.0f));
}

}  // namespace
}  // namespace soltraza::propagation
