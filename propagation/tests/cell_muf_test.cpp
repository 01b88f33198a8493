// The MUF of one map cell: the path, the long-path limit, the hops, the
// elevation bound, the blend and the error rule's kept values.
#include "propagation/cell_muf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

namespace soltraza::propagation {
namespace {

constexpr float pi = 3.1415927f;

CellQuery madrid_to(float lat_deg, float lon_deg, Path path = Path::short_path) {
  CellQuery q;
  q.lat_station_deg = 40.4f;
  q.lon_station_deg = 3.7f;
  q.lat_cell_deg = lat_deg;
  q.lon_cell_deg = lon_deg;
  q.month = 12.0f;
  q.day = 21.0f;
  q.local_time_h = 12.0f;
  q.wolf = 100.0f;
  q.path = path;
  return q;
}

TEST(CellMuf, BlendOfWholeMufAndLuf) {
  struct Case {
    float muf, luf, value;
  };
  const Case cases[] = {
      {30.0f, 10.0f, 16.65f},  // 1.11 * (20 + 10) / 2
      {20.0f, 2.0f, 7.215f},   // 1.11 * (11 + 2) / 2
      {10.0f, 9.0f, 10.0f},    // 1.11 * (9.5 + 9) / 2 = 10.27 is cut to the MUF, which is above the LUF
      {10.0f, 10.0f, 0.0f},    // LUF not below the MUF
      {8.0f, 12.0f, 0.0f},    {0.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.muf << " " << c.luf);
    EXPECT_FLOAT_EQ(blend_muf_luf(c.muf, c.luf), c.value);
  }
}

TEST(CellMuf, LongPathBeyond32000KmHasNoValueAndComputesNothing) {
  CellMufState state;
  // About 45 degrees (5000 km) from the station: the long path is about 35000 km.
  const CellQuery q = madrid_to(40.4f - 45.0f, 3.7f, Path::long_path);
  state.hops = 77.0f;
  EXPECT_EQ(cell_muf(state, q), 0.0f);
  EXPECT_GT(6370.0f * state.dist_rad, 32000.0f);
  EXPECT_EQ(state.hops, 77.0f);  // nothing after the limit was computed
  // The same cell on the short path is computed.
  cell_muf(state, madrid_to(40.4f - 45.0f, 3.7f, Path::short_path));
  EXPECT_NEAR(6370.0f * state.dist_rad, 5003.0f, 5.0f);
  EXPECT_EQ(state.hops, 2.0f);
}

TEST(CellMuf, HopsChangeAtTheAngleWhere159ACrossesOne) {
  // Cells due south of the station on its meridian: the distance angle is the latitude difference.
  struct Case {
    float dlat_deg;
    float hops;
  };
  const Case cases[] = {{10.0f, 1.0f}, {36.0f, 1.0f}, {36.1f, 2.0f}, {60.0f, 2.0f}, {73.0f, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dlat_deg);
    CellMufState state;
    cell_muf(state, madrid_to(40.4f - c.dlat_deg, 3.7f));
    EXPECT_EQ(state.hops, c.hops);
    EXPECT_EQ(state.hops, std::floor(1.59f * state.dist_rad) + 1.0f);
  }
}

TEST(CellMuf, ElevationNeverBelowItsBoundAndValuesStayFinite) {
  CellMufState state;
  const float secant_bound = 1.0f / std::sqrt(1.0f - 0.965f * std::cos(0.314f) * std::cos(0.314f));
  for (Path path : {Path::short_path, Path::long_path}) {
    for (float month : {1.0f, 6.0f, 12.0f}) {
      for (float lat = -89.99f; lat <= 90.0f; lat += 15.0f) {
        for (int i = 0; i < 25; ++i) {
          CellQuery q = madrid_to(lat, 180.0f - 15.0f * static_cast<float>(i), path);
          q.month = month;
          q.local_time_h = 5.5f;
          const float value = cell_muf(state, q);
          SCOPED_TRACE(::testing::Message()
                       << (path == Path::long_path ? "long " : "short ") << month << " " << lat << " " << i);
          ASSERT_TRUE(std::isfinite(value));
          EXPECT_GE(value, 0.0f);
          if (value == 0.0f && path == Path::long_path && 6370.0f * state.dist_rad > 32000.0f) continue;
          EXPECT_GE(state.elevation_rad, 0.314f);
          EXPECT_LE(state.secant, secant_bound * 1.000001f);
        }
      }
    }
  }
}

TEST(CellMuf, StationAndCellAtOnePointStillHaveADistance) {
  CellMufState state;
  CellQuery q = madrid_to(40.4f, 3.7f);
  const float value = cell_muf(state, q);
  EXPECT_TRUE(std::isfinite(value));
  EXPECT_GT(state.lon_difference_rad, 0.0f);
  EXPECT_TRUE(std::isfinite(state.dist_rad));
}

TEST(CellMuf, EastLongitudesAndTheLongitudeDifference) {
  CellMufState state;
  CellQuery q = madrid_to(0.0f, -30.0f);  // a cell at 30 E
  cell_muf(state, q);
  EXPECT_NEAR(state.east_lon_station_rad, (360.0f - 3.7f) * pi / 180.0f, 1e-5f);
  EXPECT_NEAR(state.east_lon_cell_rad, 30.0f * pi / 180.0f, 1e-6f);
  // L1 - L2 + 0.01 is positive here, so it stays.
  EXPECT_NEAR(state.lon_difference_rad, state.east_lon_station_rad - state.east_lon_cell_rad + 0.01f, 1e-6f);
  // A cell further east than the station in east longitude: 2pi is added.
  q.lon_cell_deg = 1.0f;  // 359 E
  cell_muf(state, q);
  EXPECT_NEAR(state.lon_difference_rad, (356.3f - 359.0f) * pi / 180.0f + 0.01f + 2.0f * pi, 1e-5f);
}

TEST(CellMuf, PolarNightKeepsSunriseSunsetAndFactorsOfTheCellBefore) {
  CellMufState state;
  // A sunlit path first (southern summer).
  CellQuery q = madrid_to(-30.0f, 0.0f);
  q.lat_station_deg = -35.0f;
  q.lon_station_deg = 0.0f;
  cell_muf(state, q);
  const auto before = state.points;
  ASSERT_GT(before[0].day_length_h, 0.0f);
  // Then a path with both control points in the polar night (northern winter).
  q.lat_station_deg = 85.0f;
  q.lat_cell_deg = 80.0f;
  const float value = cell_muf(state, q);
  EXPECT_TRUE(std::isfinite(value));
  for (std::size_t j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    const auto& p = state.points[j];
    EXPECT_EQ(p.day_length_h, 0.0f);
    EXPECT_EQ(p.rise_h, before[j].rise_h);
    EXPECT_EQ(p.set_h, before[j].set_h);
    EXPECT_EQ(p.day_factor, before[j].day_factor);
    EXPECT_EQ(p.night_factor, before[j].night_factor);
    EXPECT_EQ(p.ratio, 0.0f);
    EXPECT_EQ(p.night_carry, 0.0f);
    EXPECT_EQ(p.day_floor, 0.0f);
    EXPECT_GT(p.layer_base, 0.0f);
  }
}

TEST(CellMuf, AntipodeHasNoAzimuthAndAFiniteValue) {
  CellMufState state;
  CellQuery q = madrid_to(0.0f, 0.0f);
  q.lat_station_deg = 0.0f;
  q.lon_station_deg = 90.0f;
  q.lon_cell_deg = -90.0f;
  EXPECT_TRUE(std::isfinite(cell_muf(state, q)));
  EXPECT_TRUE(std::isfinite(state.cell_azimuth_cos));
}

TEST(CellMuf, TheLayerCarriesHigherFrequenciesByDayThanByNight) {
  CellMufState state;
  CellQuery q = madrid_to(40.4f - 15.0f, 3.7f);
  q.month = 6.0f;
  q.local_time_h = 13.0f;
  cell_muf(state, q);
  const float day_muf = state.muf_whole;
  const float day_luf = state.luf_whole;
  q.local_time_h = 2.0f;
  cell_muf(state, q);
  EXPECT_GT(day_muf, state.muf_whole);
  // Absorption by day lifts the LUF; at night it falls to its floor.
  EXPECT_GT(day_luf, state.luf_whole);
  EXPECT_EQ(state.absorption, 0.2f);
}

}  // namespace
}  // namespace soltraza::propagation
