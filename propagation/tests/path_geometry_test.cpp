// Path geometry and control points: the separation of coincident
// coordinates, the hour shifts, east longitudes, distance, hops, azimuth,
// take-off angle and the control points, by day, in polar night and on
// circuits near the poles and the antipode.
#include "propagation/path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "propagation/model_math.h"
#include "propagation/tests/circuit_of.h"

namespace soltraza::propagation {
namespace {

// Degrees in a radian: multiply radians by it, divide degrees by it.
constexpr float degrees = 180.0f / pi;

// Madrid - New York: 40.4 N 3.7 W to 40.7 N 74.0 W, 15 December, R = 100.
Circuit example_circuit(Path path = Path::short_path) { return circuit_of(40.4f, 3.7f, 40.7f, 74.0f, path); }

// Takes the circuit by value because prepare_circuit may move its coordinates. The geometry starts
// fresh on each call, so nothing is left in it from an earlier circuit; tests of what is kept
// between steps call path_geometry on their own object instead.
PathGeometry geometry_of(Circuit c) {
  prepare_circuit(c);
  PathGeometry g;
  path_geometry(g, c);
  return g;
}

std::string describe(const Circuit& c) {
  return "(" + std::to_string(c.lat_local_deg) + ", " + std::to_string(c.lon_local_deg) + ") to (" +
         std::to_string(c.lat_dx_deg) + ", " + std::to_string(c.lon_dx_deg) + ") path " +
         (c.path == Path::long_path ? "long" : "short") + " month " + std::to_string(c.month);
}

// Latitudes and longitudes are compared separately and by size without sign, so 10 and -10 count
// as the same. The local station moves by +0.01 in either coordinate, DX by -0.02 in latitude and
// -0.03 in longitude, whatever the sign: -10 becomes -10.03.
TEST(PrepareCircuit, CoordinatesOfTheSameSizeAreMovedApart) {
  struct Case {
    Circuit in;
    float lat_local_deg, lon_local_deg, lat_dx_deg, lon_dx_deg;
  };
  const Case cases[] = {
      {circuit_of(40.4f, 10.0f, 20.0f, 10.0f), 40.4f, 10.0f + 0.01f, 20.0f, 10.0f - 0.03f},
      {circuit_of(40.4f, 10.0f, 20.0f, -10.0f), 40.4f, 10.0f + 0.01f, 20.0f, -10.0f - 0.03f},
      {circuit_of(40.0f, 3.7f, -40.0f, 74.0f), 40.0f + 0.01f, 3.7f, -40.0f - 0.02f, 74.0f},
      {circuit_of(40.4f, 3.7f, 40.4f, 3.7f), 40.4f + 0.01f, 3.7f + 0.01f, 40.4f - 0.02f, 3.7f - 0.03f},
      {circuit_of(0.0f, 0.0f, 0.0f, 0.0f), 0.01f, 0.01f, -0.02f, -0.03f},
      {example_circuit(), 40.4f, 3.7f, 40.7f, 74.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.in));
    Circuit circuit = c.in;
    prepare_circuit(circuit);
    // Exact comparison works because the expected values are written as the same single precision
    // sums; a rounded literal such as 40.41f could differ in the last bit.
    EXPECT_EQ(circuit.lat_local_deg, c.lat_local_deg);
    EXPECT_EQ(circuit.lon_local_deg, c.lon_local_deg);
    EXPECT_EQ(circuit.lat_dx_deg, c.lat_dx_deg);
    EXPECT_EQ(circuit.lon_dx_deg, c.lon_dx_deg);
  }
}

// West longitudes count back from 24 by whole steps of 15 degrees: 74 W has 4 of them, so zone 20.
// The step is taken half a degree early, so 14.5 already gives 23. East longitudes give a negative
// zone, and the chart shift is its size: -139.8 gives -10 and 10. The Greenwich band holds from 0
// to 14.5 west, but not at -0.4, although the zone there is 0 too.
TEST(PrepareCircuit, ZoneChartHourShiftAndGreenwichBand) {
  struct Case {
    float lon_local_deg;
    int zone;
    int chart_hour_shift;
    bool greenwich_band;
  };
  const Case cases[] = {
      {0.0f, 0, 0, true},     {3.7f, 0, 0, true},     {14.4f, 0, 0, true},       {14.5f, 23, 23, true},
      {15.0f, 23, 23, false}, {74.0f, 20, 20, false}, {180.0f, 12, 12, false},   {-0.4f, 0, 0, false},
      {-0.5f, 0, 0, false},   {-3.7f, -1, 1, false},  {-139.8f, -10, 10, false}, {-180.0f, -12, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("local longitude " + std::to_string(c.lon_local_deg));
    // The DX coordinates match none of the local ones in size, so the separation step leaves the
    // longitude under test as it is.
    Circuit circuit = circuit_of(40.4f, c.lon_local_deg, 10.0f, 77.7f);
    const CircuitShifts shifts = prepare_circuit(circuit);
    EXPECT_EQ(shifts.zone, c.zone);
    EXPECT_EQ(shifts.chart_hour_shift, c.chart_hour_shift);
    EXPECT_EQ(shifts.greenwich_band, c.greenwich_band);
  }
}

// Degrees positive to the west become radians positive to the east, from 0 to a full turn: 90 W is
// 270 E, 1.5 pi, and 3.7 W is 356.3 E. Both 180 and -180 give pi.
TEST(PathGeometry, EastLongitudes) {
  struct Case {
    float lon_deg;
    float east_rad;
  };
  const Case cases[] = {
      {0.0f, 0.0f},       {180.0f, pi},        {-180.0f, pi},
      {90.0f, 1.5f * pi}, {-90.0f, 0.5f * pi}, {3.7f, (360.0f - 3.7f) / degrees},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("longitude " + std::to_string(c.lon_deg));
    PathGeometry g;
    path_geometry(g, circuit_of(40.4f, c.lon_deg, 20.0f, 77.7f));
    EXPECT_NEAR(g.east_lon_local_rad, c.east_rad, 1e-5f);
    EXPECT_GE(g.east_lon_local_rad, 0.0f);
    EXPECT_LE(g.east_lon_local_rad, 2.0f * pi);
  }
  PathGeometry g;
  path_geometry(g, circuit_of(40.4f, 0.0f, 20.0f, 77.7f));
  // Greenwich must come out as exactly 0, not as a full turn.
  EXPECT_EQ(g.east_lon_local_rad, 0.0f);
}

TEST(PathGeometry, TheWorkedExample) {
  const PathGeometry g = geometry_of(example_circuit());
  // 5812 km is 0.912 rad, and 0.912 x 1.59 = 1.45, so one whole hop length is passed and two hops
  // are needed.
  EXPECT_EQ(g.hops, 2);
  EXPECT_NEAR(g.azimuth_rad * degrees, 295.0f, 1.0f);
  EXPECT_NEAR(g.dist_rad * 6370.0f, 5812.0f, 5.0f);
  EXPECT_EQ(g.takeoff_rad, 0.314f);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("control point " + std::to_string(k));
    const ControlPoint& p = g.points[static_cast<std::size_t>(k)];
    EXPECT_NEAR(p.day_length_h, 11.9f, 0.1f);  // a short December day at 45 N
    EXPECT_NEAR(p.lat_rad * degrees, 44.9f, 0.2f);
    // Exactly 0.1 because that is the least time constant a control point with daylight gets.
    EXPECT_EQ(p.tau_h, 0.1f);
    // The term is a sine of four times the latitude, and four times 45 to 90 degrees is 180 to
    // 360, where the sine is negative.
    EXPECT_LT(p.geomagnetic, 0.0f);  // geomagnetic latitude between 45 and 90 degrees
  }
  // The first control point lies half a hop from the local station (east of
  // the second one), so its sun rises first.
  EXPECT_LT(g.points[0].rise_h, g.points[1].rise_h);
}

// The two paths make up the full circle of about 40024 km, so the long one has 40024 - 5812, some
// 34212 km before rounding down. That is 5.371 rad, and 5.371 x 1.59 = 8.54 gives 9 hops. The
// short azimuth of 295 degrees is above 180, so taking off half a turn gives the opposite
// direction, 115, still in range.
TEST(PathGeometry, TheLongPathGoesRoundTheOtherWay) {
  const PathGeometry short_g = geometry_of(example_circuit(Path::short_path));
  const PathGeometry long_g = geometry_of(example_circuit(Path::long_path));
  EXPECT_FLOAT_EQ(long_g.dist_rad, 2.0f * pi - short_g.dist_rad);
  EXPECT_EQ(static_cast<long>(std::floor(long_g.dist_rad * 6370.0f)), 34211);
  EXPECT_EQ(long_g.hops, 9);
  EXPECT_NEAR(long_g.azimuth_rad, short_g.azimuth_rad - pi, 1e-4f);
}

TEST(PathGeometry, HopsChangeAtWholeMultiplesOfTheHopLength) {
  // On the equator the distance is the longitude difference plus 0.01 rad.
  struct Case {
    float lon_dx_deg;
    int hops;
  };
  // Pairs on either side of a change: 35.3 degrees is 0.626 rad with the 0.01 added, and x 1.59
  // gives 0.996, one hop; 35.6 gives 1.004, two. Likewise 71.3 gives 1.995 and 71.7 gives 2.006.
  const Case cases[] = {{35.3f, 1}, {35.6f, 2}, {71.3f, 2}, {71.7f, 3}, {5.0f, 1}, {179.0f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("DX longitude " + std::to_string(c.lon_dx_deg));
    PathGeometry g;
    // Called without prepare_circuit, which would move the two equal latitudes apart and take the
    // circuit off the equator.
    path_geometry(g, circuit_of(0.0f, 0.0f, 0.0f, c.lon_dx_deg));
    EXPECT_NEAR(g.dist_rad, c.lon_dx_deg / degrees + 0.01f, 1e-4f);
    EXPECT_EQ(g.hops, c.hops);
    EXPECT_EQ(g.hops, static_cast<int>(std::floor(g.dist_rad * 1.59f)) + 1);
  }
  // Either side of 1 / 1.59 rad, about 4006 km.
  PathGeometry below, above;
  path_geometry(below, circuit_of(0.0f, 0.0f, 0.0f, 35.3f));
  path_geometry(above, circuit_of(0.0f, 0.0f, 0.0f, 35.6f));
  EXPECT_LT(below.dist_rad * 6370.0f, 4006.0f);
  EXPECT_GT(above.dist_rad * 6370.0f, 4006.0f);
}

TEST(PathGeometry, TakeOffAngleIsAtLeast18Degrees) {
  const float cos_floor = std::cos(0.314f);
  // The obliquity falls as the take-off gets steeper, towards 1 straight up, so the lowest angle
  // allowed, 0.314 rad, gives the highest value, about 2.8.
  const float highest_obliquity = 1.0f / std::sqrt(1.0f - cos_floor * cos_floor * 0.965f);
  struct Case {
    Circuit circuit;
    bool raised;
  };
  const Case cases[] = {
      {circuit_of(40.4f, 3.7f, 41.4f, 2.2f), false},  // a short hop: a steep take-off
      {circuit_of(40.4f, 3.7f, 48.9f, -2.3f), false}, {example_circuit(), true},
      {circuit_of(0.0f, 0.0f, 0.0f, 35.3f), true},  // just under one hop length
      {example_circuit(Path::long_path), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.circuit));
    const PathGeometry g = geometry_of(c.circuit);
    if (c.raised) {
      EXPECT_EQ(g.takeoff_rad, 0.314f);
      // Compared to the last bit: regrouping the expression for highest_obliquity, here or in the
      // model, can break this without any real change in the result.
      EXPECT_EQ(g.obliquity, highest_obliquity);
    } else {
      EXPECT_GT(g.takeoff_rad, 0.314f);
      EXPECT_LT(g.obliquity, highest_obliquity);
      EXPECT_GE(g.obliquity, 1.0f);
    }
  }
}

// The day is the arc cosine of x as a share of 24 hours: 0.5 is 60 degrees of 180, so 8 hours. At
// 1 the sun does not rise, at -1 it does not set.
TEST(PathGeometry, DayLengthAndItsLimits) {
  struct Case {
    float x;
    float day_length_h;
  };
  const Case cases[] = {
      {1.0f, 0.0f}, {-1.0f, 24.0f}, {0.0f, 12.0f}, {0.5f, 8.0f}, {-0.5f, 16.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x = " + std::to_string(c.x));
    EXPECT_NEAR(day_length_h(c.x), c.day_length_h, 1e-4f);
  }
  // Beyond +-1 there is no arc cosine; only a finite result is asked for here, not a particular
  // one.
  EXPECT_TRUE(std::isfinite(day_length_h(2.0f)));
  EXPECT_TRUE(std::isfinite(day_length_h(-2.0f)));
}

TEST(PathGeometry, PolarNightAtBothControlPoints) {
  // 85 N to 88 N in December: both control points lie in polar night.
  const Circuit circuit = circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::short_path, 12.0f, 15.0f, 100.0f);
  // The fresh geometry matters: the zeros expected below are its starting values, which a reused
  // object would not show.
  const PathGeometry g = geometry_of(circuit);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("control point " + std::to_string(k));
    const ControlPoint& p = g.points[static_cast<std::size_t>(k)];
    EXPECT_EQ(p.day_length_h, 0.0f);
    // Sunrise, sunset, noon height and time constant were never computed.
    EXPECT_EQ(p.rise_h, 0.0f);
    EXPECT_EQ(p.set_h, 0.0f);
    EXPECT_EQ(p.noon_height, 0.0f);
    EXPECT_EQ(p.tau_h, 0.0f);
    // The solar factor of a long day, then the geomagnetic step.
    const float mu = std::fabs(std::sin(p.lon_rad + 0.35f) * 0.21f + p.lat_rad);
    // The two formulas below hold from 45 degrees of geomagnetic latitude upwards, so the test
    // stops here if a control point lies lower.
    ASSERT_GE(mu, pi * 0.25f);
    // The 100 / 100 is the circuit's sunspot number over 100, so it must follow the last argument
    // of circuit_of above.
    const float solar = g.distance_factor * 0.75f * (1.0f + 100.0f / 100.0f) * (0.9f - std::cos(mu * 4.0f) * 0.1f);
    EXPECT_FLOAT_EQ(p.solar_factor, solar);
    EXPECT_FLOAT_EQ(p.geomagnetic, std::sin(mu * 4.0f) * 0.02f);
    EXPECT_EQ(p.day_term, 0.0f);
    EXPECT_EQ(p.night_term, 0.0f);
    EXPECT_EQ(p.floor_term, 0.0f);
  }
}

TEST(PathGeometry, PolarNightKeepsTheValuesOfTheLastDaylight) {
  // A run that first saw daylight at the control points and then polar night
  // keeps sunrise, sunset, noon height and time constant of the daylight.
  PathGeometry g;
  // The same path in June, when both places have daylight; the copy for December differs in the
  // month alone, so any change in the results comes from the season.
  Circuit june = circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::short_path, 6.0f);
  prepare_circuit(june);
  path_geometry(g, june);
  const ControlPoint daylight = g.points[0];
  // Without daylight in the first step the kept values would all be 0, and the comparisons below
  // would pass without showing anything.
  ASSERT_GT(daylight.day_length_h, 0.0f);
  Circuit december = june;
  december.month = 12.0f;
  path_geometry(g, december);
  EXPECT_EQ(g.points[0].day_length_h, 0.0f);
  EXPECT_EQ(g.points[0].rise_h, daylight.rise_h);
  EXPECT_EQ(g.points[0].set_h, daylight.set_h);
  EXPECT_EQ(g.points[0].noon_height, daylight.noon_height);
  EXPECT_EQ(g.points[0].tau_h, daylight.tau_h);
  // Not everything is kept: the day term is set to 0 in the dark, even after a step with daylight.
  EXPECT_EQ(g.points[0].day_term, 0.0f);
}

// Checks the fields by name, so a field added to PathGeometry or ControlPoint is covered only once
// it is listed here.
bool all_finite(const PathGeometry& g) {
  bool finite = std::isfinite(g.dist_rad) && std::isfinite(g.azimuth_rad) && std::isfinite(g.obliquity) &&
                std::isfinite(g.distance_factor) && std::isfinite(g.lon_difference_rad);
  for (const ControlPoint& p : g.points) {
    for (float v : {p.day_length_h, p.rise_h, p.set_h, p.noon_height, p.tau_h, p.solar_factor, p.geomagnetic,
                    p.day_term, p.night_term, p.floor_term, p.lat_rad, p.lon_rad, p.noon_h}) {
      finite = finite && std::isfinite(v);
    }
  }
  return finite;
}

TEST(PathGeometry, PolarAndNearAntipodalCircuitsStayFinite) {
  // Most of these have coordinates of equal size, which geometry_of first moves apart by a few
  // hundredths of a degree, so the model sees a point close to the antipode or to the station, not
  // exactly on it.
  const Circuit cases[] = {
      circuit_of(40.4f, 3.7f, -40.4f, -176.3f),  // the antipode of the local station
      circuit_of(40.4f, 3.7f, -40.4f, -176.3f, Path::long_path),
      circuit_of(0.0f, 0.0f, 0.0f, 180.0f, Path::short_path, 6.0f),
      circuit_of(89.0f, 10.0f, -89.0f, -170.0f, Path::short_path, 6.0f),  // pole to pole
      circuit_of(89.0f, 0.0f, 89.0f, 180.0f, Path::short_path, 12.0f),    // across the North Pole
      circuit_of(-89.0f, 0.0f, -89.0f, 180.0f, Path::long_path, 6.0f),
      circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::short_path, 12.0f),
      circuit_of(85.0f, 0.0f, 88.0f, 90.0f, Path::long_path, 6.0f),
      circuit_of(78.0f, -15.0f, -77.0f, 166.0f, Path::long_path, 12.0f, 15.0f, 150.0f),
      circuit_of(40.4f, 3.7f, 40.4f, 3.7f),  // the same place
      circuit_of(40.4f, 3.7f, 40.4f, 3.7f, Path::long_path),
      circuit_of(-89.0f, 180.0f, 89.0f, -180.0f, Path::short_path, 3.0f, 21.0f, 0.0f),
  };
  for (const Circuit& c : cases) {
    SCOPED_TRACE(describe(c));
    const PathGeometry g = geometry_of(c);
    EXPECT_TRUE(all_finite(g));
    EXPECT_GE(g.hops, 1);
    EXPECT_GE(g.dist_rad, 0.0f);
    // A full turn is the limit, since the long path between two places that nearly coincide goes
    // almost all the way round.
    EXPECT_LE(g.dist_rad, 2.0f * pi);
    EXPECT_GE(g.azimuth_rad, 0.0f);
    EXPECT_LE(g.azimuth_rad, 2.0f * pi);
    for (const ControlPoint& p : g.points) {
      // The time constant may be 0 only in polar night, where it is not computed and the fresh
      // geometry still holds its 0; with daylight it is at least 0.1.
      EXPECT_GE(p.tau_h, p.day_length_h == 0.0f ? 0.0f : 0.1f);
      EXPECT_GE(p.day_length_h, 0.0f);
      EXPECT_LE(p.day_length_h, 24.0f);
    }
  }
}

// The second call starts from a geometry already filled by the first, so equal results show that
// on a daylight circuit nothing builds up from step to step. The comparison is exact, as the same
// inputs must give the same bits.
TEST(PathGeometry, EveryStepGivesTheSameResult) {
  Circuit c = example_circuit();
  prepare_circuit(c);
  PathGeometry g;
  path_geometry(g, c);
  const PathGeometry first = g;
  path_geometry(g, c);
  EXPECT_EQ(g.dist_rad, first.dist_rad);
  EXPECT_EQ(g.azimuth_rad, first.azimuth_rad);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(g.points[k].rise_h, first.points[k].rise_h);
    EXPECT_EQ(g.points[k].solar_factor, first.points[k].solar_factor);
    EXPECT_EQ(g.points[k].floor_term, first.points[k].floor_term);
  }
}

}  // namespace
}  // namespace soltraza::propagation
