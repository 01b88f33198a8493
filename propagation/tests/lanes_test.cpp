// The operations on four lanes at once that the map's cells use: each lane
// gives the bits the scalar function gives, at the edges too (signed zeros,
// the end of the fractions at 2^23, infinities, NaN).
#include "propagation/lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace soltraza::propagation::lanes {
namespace {

struct Case {
  float x, expected;
};

bool same_bits_or_nan(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// f of every case, each case in each of the four lanes.
template <class F>
void check_each_lane(const std::vector<Case>& cases, F f) {
  for (const Case& c : cases) {
    for (int lane = 0; lane < width; ++lane) {
      SCOPED_TRACE(::testing::Message() << c.x << " in lane " << lane);
      Lanes x = splat(0.25f);
      x[lane] = c.x;
      const Lanes result = f(x);
      EXPECT_TRUE(same_bits_or_nan(result[lane], c.expected)) << result[lane] << " instead of " << c.expected;
    }
  }
}

TEST(Lanes, FloorAsTheScalarFloorAtTheEdges) {
  check_each_lane({{2.5f, 2.0f},
                   {-2.5f, -3.0f},
                   {0.5f, 0.0f},
                   {-0.5f, -1.0f},
                   {1e-45f, 0.0f},
                   {-1e-45f, -1.0f},
                   {0.0f, 0.0f},
                   {-0.0f, -0.0f},
                   {3.9999998f, 3.0f},
                   {-1.0f, -1.0f},
                   {8388607.5f, 8388607.0f},
                   {-8388607.5f, -8388608.0f},
                   {8388609.0f, 8388609.0f},
                   {-3e9f, -3e9f},
                   {1e30f, 1e30f},
                   {INFINITY, INFINITY},
                   {-INFINITY, -INFINITY},
                   {NAN, NAN}},
                  [](Lanes x) { return floor(x); });
}

TEST(Lanes, SgnIsOneZeroOrMinusOneAndZeroForANan) {
  check_each_lane({{3.0f, 1.0f},
                   {-3.0f, -1.0f},
                   {1e-45f, 1.0f},
                   {-1e-45f, -1.0f},
                   {0.0f, 0.0f},
                   {-0.0f, 0.0f},
                   {INFINITY, 1.0f},
                   {NAN, 0.0f}},
                  [](Lanes x) { return sgn(x); });
}

TEST(Lanes, ClampToTheUnitKeepsANan) {
  check_each_lane({{2.0f, 1.0f}, {-2.0f, -1.0f}, {0.5f, 0.5f}, {-0.0f, -0.0f}, {1.0f, 1.0f}, {NAN, NAN}},
                  [](Lanes x) { return clamp_unit(x); });
}

TEST(Lanes, LessAndGreaterOfChooseAsTheComparisonsDo) {
  // a < b ? a : b: the second where they do not compare (a NaN) and between zeros.
  check_each_lane({{1.0f, 1.0f}, {3.0f, 2.0f}, {NAN, 2.0f}, {-0.0f, -0.0f}},
                  [](Lanes a) { return less_of(a, splat(2.0f)); });
  check_each_lane({{1.0f, 1.0f}, {NAN, NAN}}, [](Lanes b) { return less_of(splat(2.0f), b); });
  check_each_lane({{-0.0f, 0.0f}}, [](Lanes a) { return less_of(a, splat(0.0f)); });
  // a > b ? a : b.
  check_each_lane({{1.0f, 2.0f}, {3.0f, 3.0f}, {NAN, 2.0f}}, [](Lanes a) { return greater_of(a, splat(2.0f)); });
  check_each_lane({{0.0f, -0.0f}}, [](Lanes a) { return greater_of(a, splat(-0.0f)); });
}

TEST(Lanes, FiniteIsNeitherInfiniteNorNan) {
  check_each_lane({{3.4028235e38f, 1.0f}, {-1e-45f, 1.0f}, {INFINITY, 0.0f}, {-INFINITY, 0.0f}, {NAN, 0.0f}},
                  [](Lanes x) { return select(finite(x), 1.0f, 0.0f); });
}

TEST(Lanes, BitsOfAMaskAreItsLanes) {
  const Lanes x = {1.0f, -1.0f, 2.0f, NAN};
  EXPECT_EQ(bits(x > 0.0f), 0b0101u);
  EXPECT_EQ(bits(~(x > 0.0f)), 0b1010u);
  EXPECT_EQ(bits(x != x), 0b1000u);
}

}  // namespace
}  // namespace soltraza::propagation::lanes
