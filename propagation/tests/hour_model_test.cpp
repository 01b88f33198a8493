// The hourly MUF, FOT and LUF: Madrid - New York, the ranges of the three
// tables, the ramp after sunrise, polar night, circuits near the poles and
// the antipode, and the loop itself.
#include "propagation/hour_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "propagation/model_math.h"
#include "propagation/tests/circuit_of.h"

namespace soltraza::propagation {
namespace {

std::string describe(const Circuit& c) {
  return "(" + std::to_string(c.lat_local_deg) + ", " + std::to_string(c.lon_local_deg) + ") to (" +
         std::to_string(c.lat_dx_deg) + ", " + std::to_string(c.lon_dx_deg) + ") path " +
         (c.path == Path::long_path ? "long" : "short") + " month " + std::to_string(c.month) + " R " +
         std::to_string(c.wolf);
}

struct Computation {
  ModelState state;
  HourTables tables;
};

// The circuit is taken by value so that prepare_circuit works on a copy and callers may pass
// constant circuits. It has to run before hour_model, which computes from the prepared
// coordinates. The state is returned with the tables because several tests read the geometry from
// it.
Computation compute(Circuit c) {
  Computation run;
  prepare_circuit(c);
  hour_model(run.state, c, run.tables);
  return run;
}

struct Range {
  float low;
  float high;
};

Range range_of(const std::array<float, 49>& table) {
  // Only the first 25 of the 49 entries belong to the day. The zeros behind them would otherwise
  // become the lowest value of the range.
  const auto [low, high] = std::minmax_element(table.begin(), table.begin() + 25);
  return {*low, *high};
}

TEST(HourModel, TheWorkedExample) {
  // 40.4 N 3.7 W to 40.7 N 74.0 W, 15 December, R = 100, short path.
  const Computation run = compute(circuit_of(40.4f, 3.7f, 40.7f, 74.0f));
  EXPECT_EQ(run.state.geometry.hops, 2);
  EXPECT_NEAR(run.state.geometry.azimuth_rad / pi * 180.0f, 295.0f, 1.0f);

  const Range muf = range_of(run.tables.muf);
  const Range fot = range_of(run.tables.fot);
  const Range luf = range_of(run.tables.luf);
  EXPECT_EQ(muf.low, 9.0f);
  EXPECT_EQ(muf.high, 24.0f);
  EXPECT_EQ(fot.low, 7.0f);
  EXPECT_EQ(fot.high, 19.0f);
  EXPECT_EQ(luf.low, 1.8f);
  // 7.2 is reached as 9 steps of 0.8, which needn't equal the literal to the last bit. The 1.8 of
  // the night is the floor itself and can be compared exactly.
  EXPECT_FLOAT_EQ(luf.high, 7.2f);
  // The highest MUF around hour steps 14 and 15; the LUF of the night is 1.8.
  EXPECT_EQ(run.tables.muf[14], 24.0f);
  EXPECT_EQ(run.tables.muf[15], 24.0f);
  EXPECT_EQ(run.tables.luf[0], 1.8f);
  EXPECT_EQ(run.tables.luf[24], 1.8f);
}

TEST(HourModel, TheWholeDayOfTheWorkedExample) {
  const Computation run = compute(circuit_of(40.4f, 3.7f, 40.7f, 74.0f));
  const std::vector<float> muf = {10, 10, 10, 10, 10, 10, 10, 9,  9,  9,  17, 20, 22,
                                  23, 24, 24, 23, 21, 18, 13, 12, 12, 11, 11, 10};
  const std::vector<float> fot = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 13, 16, 17, 18, 19, 19, 18, 16, 14, 9, 9, 8, 8, 8, 7};
  // The smallest step listed is 3, because 1 and 2 steps, 0.8 and 1.6, lie below the floor of 1.8
  // and are replaced by it.
  const std::vector<float> luf_steps = {0, 0, 0, 0, 0, 0, 0, 3, 4, 6, 7, 8, 8,
                                        9, 8, 9, 8, 8, 7, 6, 4, 3, 0, 0, 0};  // LUF / 0.8, 0 for 1.8
  for (std::size_t h = 0; h <= 24; ++h) {
    SCOPED_TRACE("hour step " + std::to_string(h));
    EXPECT_EQ(run.tables.muf[h], muf[h]);
    EXPECT_EQ(run.tables.fot[h], fot[h]);
    // The expected value is built by the same float multiplication of a whole number by 0.8, which
    // makes an exact comparison possible.
    EXPECT_EQ(run.tables.luf[h], luf_steps[h] == 0 ? 1.8f : luf_steps[h] * 0.8f);
  }
}

TEST(HourModel, TablesBeyondTheDayStayZero) {
  Computation run;
  run.tables.muf.fill(0.0f);
  Circuit c = circuit_of(40.4f, 3.7f, 40.7f, 74.0f);
  prepare_circuit(c);
  hour_model(run.state, c, run.tables);
  for (std::size_t i = 25; i < 49; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(run.tables.muf[i], 0.0f);
    EXPECT_EQ(run.tables.fot[i], 0.0f);
    EXPECT_EQ(run.tables.luf[i], 0.0f);
  }
}

TEST(HourModel, DayOrNightAtAControlPoint) {
  struct Case {
    float rise_h, set_h, h;
    bool day;
  };
  // With sunrise before sunset, both end hours are night and day lies strictly between them. With
  // sunrise after sunset it is the night that lies strictly between: for 20 and 8, hour 12 is
  // night, while 2, 8 and 20 are day.
  const Case cases[] = {
      {6.5f, 18.5f, 6.5f, false},  // the sunrise hour itself is night
      {6.5f, 18.5f, 7.0f, true},   {6.5f, 18.5f, 18.5f, false}, {6.5f, 18.5f, 0.0f, false},
      {6.5f, 18.5f, 24.0f, false}, {6.0f, 18.0f, 6.0f, false},  {20.0f, 8.0f, 2.0f, true},  // daylight across midnight
      {20.0f, 8.0f, 12.0f, false}, {20.0f, 8.0f, 20.0f, true},  {20.0f, 8.0f, 8.0f, true},
      {20.0f, 8.0f, 0.0f, true},   {20.0f, 8.0f, 24.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sunrise " + std::to_string(c.rise_h) + ", sunset " + std::to_string(c.set_h) + ", hour " +
                 std::to_string(c.h));
    ControlPoint p;
    p.rise_h = c.rise_h;
    p.set_h = c.set_h;
    EXPECT_EQ(is_day(p, c.h), c.day);
  }
}

TEST(HourModel, TheRampAfterSunriseLastsThreeHours) {
  // An equatorial circuit: the geomagnetic factor is positive, so by day the
  // phase angle grows over three hours after sunrise from 0 to pi / 2 and is
  // then doubled.
  Circuit c = circuit_of(1.0f, 10.0f, 2.0f, 12.0f, Path::short_path, 3.0f, 21.0f, 50.0f);
  prepare_circuit(c);
  ModelState state;
  HourTables tables;
  // This test drives hour_step directly and not through hour_model, so it fills the geometry
  // itself and can read the sunrise before the first step.
  path_geometry(state.geometry, c);
  const ControlPoint p = state.geometry.points[1];
  // Both conditions carry the expected values below: the doubling applies to a positive factor,
  // and sunrise before sunset makes the hours that follow sunrise day.
  ASSERT_GT(p.geomagnetic, 0.0f);
  ASSERT_LT(p.rise_h, p.set_h);
  // The first whole hour strictly after sunrise, as the sunrise hour itself counts as night: a
  // sunrise at 6.0 or at 6.4 gives 7. The five hours from there put three on the ramp and two
  // beyond it.
  const int first_day_hour = static_cast<int>(std::floor(p.rise_h)) + 1;
  for (int h = first_day_hour; h < first_day_hour + 5; ++h) {
    SCOPED_TRACE("hour step " + std::to_string(h) + ", sunrise " + std::to_string(p.rise_h));
    hour_step(state, c, h, tables);
    const float since_rise = static_cast<float>(h) - p.rise_h;
    // Halfway up the ramp, 1.5 hours after sunrise, this is 0.5 x pi / 2 x 2 = pi / 2. At three
    // hours it reaches pi, so the two branches meet without a jump.
    const float expected = since_rise <= 3.0f ? since_rise / 3.0f * (pi * 0.5f) * 2.0f : pi;
    EXPECT_FLOAT_EQ(state.work.q, expected);
  }
}

TEST(HourModel, PolarNightHasNoDayAndTheLowestAbsorption) {
  // Both control points in polar night: every hour alike, P = 0, Q = pi / 2,
  // absorption factor 0.2.
  const Circuit c = circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::short_path, 12.0f, 15.0f, 100.0f);
  const Computation run = compute(c);
  const ControlPoint& p = run.state.geometry.points[1];
  // The formulas below hold only without daylight, so the test stops here if the point has any.
  ASSERT_EQ(p.day_length_h, 0.0f);
  const float m_point = p.solar_factor * (std::sin(pi * 0.5f) * p.geomagnetic + 1.0f) * std::sqrt(7.0f) * 1.27f;
  // The activity term is 100 x 0.00544 + 3.4 = 3.944, and the night factor brings it down to
  // 0.7888 before the obliquity is applied.
  const float l_point = (100.0f * 0.00544f + 3.4f) * 0.2f * run.state.geometry.obliquity * 0.91f - 0.37f;
  for (std::size_t h = 0; h <= 24; ++h) {
    SCOPED_TRACE("hour step " + std::to_string(h));
    EXPECT_EQ(run.tables.muf[h], std::floor(m_point * 0.78740156f - 2.6062992f));
    EXPECT_EQ(run.tables.fot[h], std::floor(m_point * 0.6688964f - 3.5742476f));
    // The LUF is rounded to the nearest whole step, then scaled by 0.8 and held at 1.8 or more: 2
    // steps would be 1.6 and become 1.8, while 3 steps give 2.4. The MUF and FOT above are cut
    // down, not rounded, and have no such floor.
    EXPECT_EQ(run.tables.luf[h], std::max(1.8f, std::floor(l_point + 0.5f) * 0.8f));
  }
  // A very low MUF: the FOT falls below zero, the LUF stays at 1.8.
  EXPECT_LT(run.tables.fot[0], 0.0f);
  EXPECT_EQ(run.tables.luf[0], 1.8f);
}

bool whole(float v) { return std::floor(v) == v; }

TEST(HourModel, PolarAndNearAntipodalCircuitsStayFinite) {
  // These circuits bring the distance close to zero or to half the globe, or put a station near a
  // pole, where the formulas of spherical trigonometry divide by values near zero. 40.4 N 3.7 W
  // and 40.4 S 176.3 E are exact antipodes, and two circuits have both stations on one spot.
  const Circuit cases[] = {
      circuit_of(40.4f, 3.7f, -40.4f, -176.3f),
      circuit_of(40.4f, 3.7f, -40.4f, -176.3f, Path::long_path),
      circuit_of(0.0f, 0.0f, 0.0f, 180.0f, Path::short_path, 6.0f),
      circuit_of(89.0f, 10.0f, -89.0f, -170.0f, Path::short_path, 6.0f),
      circuit_of(89.0f, 0.0f, 89.0f, 180.0f, Path::short_path, 12.0f),
      circuit_of(-89.0f, 0.0f, -89.0f, 180.0f, Path::long_path, 6.0f),
      circuit_of(-89.0f, 0.0f, -89.0f, 180.0f, Path::short_path, 12.0f),
      circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::short_path, 12.0f),
      circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::short_path, 6.0f),
      circuit_of(78.0f, -15.0f, -77.0f, 166.0f, Path::long_path, 12.0f, 15.0f, 150.0f),
      circuit_of(70.0f, -20.0f, 75.0f, 100.0f, Path::short_path, 3.0f, 21.0f, 0.0f),
      circuit_of(40.4f, 3.7f, 40.4f, 3.7f),
      circuit_of(40.4f, 3.7f, 40.4f, 3.7f, Path::long_path),
      circuit_of(-33.9f, -151.2f, 51.5f, 0.1f, Path::long_path, 9.0f, 1.0f, 250.0f),
  };
  for (const Circuit& c : cases) {
    SCOPED_TRACE(describe(c));
    const Computation run = compute(c);
    for (std::size_t h = 0; h <= 24; ++h) {
      SCOPED_TRACE("hour step " + std::to_string(h));
      const float muf = run.tables.muf[h];
      const float fot = run.tables.fot[h];
      const float luf = run.tables.luf[h];
      // This comes first because whole() alone would let an infinity pass: its floor is equal to
      // itself.
      ASSERT_TRUE(std::isfinite(muf) && std::isfinite(fot) && std::isfinite(luf));
      EXPECT_TRUE(whole(muf));
      EXPECT_TRUE(whole(fot));
      EXPECT_GE(luf, 1.8f);
      // 1.8 needs its own case, as 1.8 / 0.8 = 2.25 is not a whole step. The tolerance absorbs the
      // rounding of the division.
      EXPECT_TRUE(luf == 1.8f || std::fabs(luf / 0.8f - std::round(luf / 0.8f)) < 1e-4f);  // multiples of 0.8
      // A circuit may have no positive MUF at all, and the order of the two is asked for only
      // where there is one.
      if (muf > 0.0f) {
        EXPECT_GE(muf, fot);
      }
      EXPECT_LT(muf, 100.0f);
    }
  }
}

TEST(HourModel, EveryComputationGivesTheSameTables) {
  Circuit c = circuit_of(40.4f, 3.7f, 40.7f, 74.0f, Path::long_path);
  prepare_circuit(c);
  ModelState state;
  HourTables first, second;
  hour_model(state, c, first);
  // The second run starts from the state the first one left, so a value carried over from hour 24
  // into hour 0 would show up here.
  hour_model(state, c, second);
  EXPECT_EQ(first.muf, second.muf);
  EXPECT_EQ(first.fot, second.fot);
  EXPECT_EQ(first.luf, second.luf);
}

TEST(HourModel, RunsTheHourStepsInOrder) {
  Circuit c = circuit_of(40.4f, 3.7f, 40.7f, 74.0f);
  prepare_circuit(c);
  ModelState state;
  HourTables tables;
  std::vector<int> seen;
  // The progress step is called once for each hour step, with its number, from 0 to 24.
  hour_model(state, c, tables, [&](int h) { seen.push_back(h); });
  ASSERT_EQ(seen.size(), 25u);
  for (int h = 0; h <= 24; ++h) EXPECT_EQ(seen[static_cast<std::size_t>(h)], h);
}

TEST(HourModel, WhatTheProgressStepThrowsEndsTheLoop) {
  Circuit c = circuit_of(40.4f, 3.7f, 40.7f, 74.0f);
  prepare_circuit(c);
  ModelState state;
  HourTables tables;
  struct Stop {};
  // Stop is a type of this test alone, so catching it shows that the loop passes the caller's
  // exception through unchanged.
  EXPECT_THROW(hour_model(state, c, tables,
                          [](int h) {
                            if (h == 3) throw Stop{};
                          }),
               Stop);
  EXPECT_NE(tables.muf[2], 0.0f);
  // Hour 2 is complete and hour 3 still zero, so the progress step runs before the values of its
  // hour are stored. Called afterwards, it would leave a MUF of 10 here.
  EXPECT_EQ(tables.muf[3], 0.0f);
}

TEST(HourModel, AnHourStepOutsideTheTablesChangesNothing) {
  Circuit c = circuit_of(40.4f, 3.7f, 40.7f, 74.0f);
  ModelState state;
  HourTables tables;
  // The tables have 49 entries, 0 to 48, so 49 is the first index past the end.
  EXPECT_THROW(hour_step(state, c, 49, tables), Fault);
  EXPECT_THROW(hour_step(state, c, -1, tables), Fault);
  // The hop count is still zero, so the index is refused before any geometry is worked out.
  EXPECT_EQ(state.geometry.hops, 0);
}

}  // namespace
}  // namespace soltraza::propagation
