// The Wolf number back-solved from observed MUFs: a Wolf number, the
// model's MUF at some hours, and the fit of those MUFs gives the Wolf number
// back.
#include "propagation/activity_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace soltraza::propagation {
namespace {

struct NamedCircuit {
  std::string name;
  CircuitInputs inputs;
};

// The table is built on the first call and lives to the end of the program, so references into it
// stay valid. Keep Madrid - New York first: later tests take entry 0 for it. Longitudes count west
// positive, which makes Tokyo and Sydney negative.
const std::vector<NamedCircuit>& circuits() {
  static const std::vector<NamedCircuit> table = {
      {"Madrid - New York, 15 December, short path", {40.4f, 3.7f, 40.7f, 74.0f, 12.0f, 15.0f, 0.0f, Path::short_path}},
      {"Madrid - Tokyo, 21 June, short path", {40.4f, 3.7f, 35.7f, -139.7f, 6.0f, 21.0f, 0.0f, Path::short_path}},
      {"Buenos Aires - Sydney, 20 March, long path",
       {-34.6f, 58.4f, -33.9f, -151.2f, 3.0f, 20.0f, 0.0f, Path::long_path}},
      {"Lisbon - Rio de Janeiro, 10 September, short path",
       {38.7f, 9.1f, -22.9f, 43.2f, 9.0f, 10.0f, 0.0f, Path::short_path}},
  };
  return table;
}

// No zero here: the tolerance is one percent of the value, 0.2 at 20 and 1.5 at 150, and would
// vanish at 0.
constexpr float activities[] = {20.0f, 75.0f, 150.0f};
constexpr int hours[] = {0, 5, 10, 14, 19, 23};

TEST(ActivityFit, OneObservationGivesTheActivityBack) {
  for (const NamedCircuit& c : circuits()) {
    for (float wolf : activities) {
      for (int hour : hours) {
        SCOPED_TRACE(c.name + ", R " + std::to_string(wolf) + ", " + std::to_string(hour) + " UTC");
        // The observation comes from the model itself, so the test proves that the fit inverts the
        // model, not that the model matches real measurements.
        const float muf = model_muf_mhz(c.inputs, wolf, hour);
        const ActivityFit fit = fit_activity(c.inputs, {{hour, muf}});
        EXPECT_NEAR(fit.wolf, wolf, 0.01f * wolf);
        // Stops the test here on a wrong count, since the next lines index the first point.
        ASSERT_EQ(fit.points.size(), 1u);
        EXPECT_TRUE(fit.points[0].reachable);
        EXPECT_NEAR(fit.points[0].model_muf_mhz, muf, reach_tolerance_mhz);
        // The bounds are inclusive: a range shrunk to the fitted value itself still passes.
        EXPECT_LE(fit.reliable_wolf_min, fit.wolf);
        EXPECT_GE(fit.reliable_wolf_max, fit.wolf);
      }
    }
  }
}

TEST(ActivityFit, SeveralObservationsByLeastSquares) {
  for (const NamedCircuit& c : circuits()) {
    for (float wolf : activities) {
      SCOPED_TRACE(c.name + ", R " + std::to_string(wolf));
      std::vector<MufObservation> observed;
      for (int hour : hours) observed.push_back({hour, model_muf_mhz(c.inputs, wolf, hour)});
      const ActivityFit fit = fit_activity(c.inputs, observed);
      EXPECT_NEAR(fit.wolf, wolf, 0.01f * wolf);
      // All six MUFs share one Wolf number, so a single curve passes through them and hardly any
      // residual may remain.
      EXPECT_LT(fit.rms_mhz, reach_tolerance_mhz);
      EXPECT_TRUE(fit.all_reachable());
    }
  }
}

TEST(ActivityFit, ObservationsThatDisagreeFitBetweenThem) {
  // 24 MHz at 14 UTC wants a lower activity than 26 MHz; least squares
  // settles between, and the reliable range holds both answers.
  const CircuitInputs& madrid_new_york = circuits()[0].inputs;
  const float low = fit_activity(madrid_new_york, {{14, 24.0f}}).wolf;
  const float high = fit_activity(madrid_new_york, {{14, 26.0f}}).wolf;
  const ActivityFit both = fit_activity(madrid_new_york, {{14, 24.0f}, {14, 26.0f}});
  EXPECT_LT(low, both.wolf);
  EXPECT_GT(high, both.wolf);
  // Both observations share an hour, so one model MUF answers both. Least squares puts it at 25
  // MHz, 1 MHz from each: sqrt((1 + 1) / 2) = 1.
  EXPECT_NEAR(both.rms_mhz, 1.0f, 0.05f);
  EXPECT_LT(both.reliable_wolf_min, low);
  EXPECT_GT(both.reliable_wolf_max, high);
}

TEST(ActivityFit, AnObservationBeyondTheModelIsReported) {
  const CircuitInputs& madrid_new_york = circuits()[0].inputs;
  struct Case {
    std::string name;
    MufObservation observed;
    float wolf;  // the end of the range the fit settles at
  };
  const std::vector<Case> cases = {
      {"80 MHz at 14 UTC: above the model's MUF at any activity", {14, 80.0f}, fit_wolf_max},
      {"2 MHz at 6 UTC: below it at any activity", {6, 2.0f}, fit_wolf_min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second observation is within reach, which shows that the flag belongs to each point. In
    // the first case both are at 14 UTC, where one MUF cannot match 80 and 24.5, yet 24.5 must
    // still count as reachable.
    const ActivityFit fit = fit_activity(madrid_new_york, {c.observed, {14, 24.5f}});
    ASSERT_EQ(fit.points.size(), 2u);
    EXPECT_FALSE(fit.points[0].reachable);
    EXPECT_TRUE(fit.points[1].reachable);
    EXPECT_FALSE(fit.all_reachable());
    // Fitted alone, without the second observation's pull, the result must equal the limit
    // exactly.
    EXPECT_EQ(fit_activity(madrid_new_york, {c.observed}).wolf, c.wolf);
  }
}

TEST(ActivityFit, HoursOutsideTheDayAreRefused) {
  const CircuitInputs& madrid_new_york = circuits()[0].inputs;
  // An empty list is refused too, as it leaves nothing to fit.
  EXPECT_THROW(fit_activity(madrid_new_york, {}), std::invalid_argument);
  // Hour 24 is not wrapped to 0; 23 is the last one the tests above use.
  EXPECT_THROW(fit_activity(madrid_new_york, {{24, 20.0f}}), std::invalid_argument);
  EXPECT_THROW(fit_activity(madrid_new_york, {{-1, 20.0f}}), std::invalid_argument);
}

}  // namespace
}  // namespace soltraza::propagation
