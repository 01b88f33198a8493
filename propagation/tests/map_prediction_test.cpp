// The prediction of a map: the band classes of the values, the time the
// cell model reads day and night by, the date after its carry, the clock
// setting of the boundary, and what a failed step keeps from the map before.
#include "propagation/map_prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace soltraza::propagation {
namespace {

TEST(MapPrediction, BandClassOfAValue) {
  struct Case {
    float value;
    int band;
  };
  const Case cases[] = {{30.0f, 28}, {24.0f, 28}, {23.99f, 21}, {17.01f, 21}, {17.0f, 14}, {16.65f, 14},
                        {7.0f, 14},  {6.99f, 7},  {4.0f, 7},    {3.99f, 0},   {0.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(muf_class(c.value), c.band);
  }
}

TEST(MapPrediction, ModelTimeRunsAtTwiceTheStationLongitude) {
  struct Case {
    float hour, lon, local;
  };
  const Case cases[] = {{10.0f, 0.0f, 10.0f},   {10.0f, 60.0f, 2.0f},    {2.0f, 60.0f, 18.0f},
                        {4.0f, -120.0f, 20.0f}, {20.0f, -120.0f, 12.0f}, {0.0f, 180.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << " " << c.lon);
    EXPECT_NEAR(model_local_time(c.hour, c.lon), c.local, 1e-4f);
    EXPECT_GE(model_local_time(c.hour, c.lon), 0.0f);
    EXPECT_LT(model_local_time(c.hour, c.lon), 24.0f);
  }
}

TEST(MapPrediction, ModelTimeOfAStationFarOffTheGlobeIsInRangeAtOnce) {
  struct Case {
    float hour, lon, local;
  };
  // 10 - 2 x 5e9 / 15 is -666666688 in single precision, 8 hours past a day's start.
  const Case cases[] = {{10.0f, 5e9f, 8.0f}, {10.0f, -5e9f, 16.0f}, {0.0f, 1e11f, 16.0f}, {23.5f, 1e30f, 8.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << " " << c.lon);
    EXPECT_EQ(model_local_time(c.hour, c.lon), c.local);
  }
}

// Madrid, 21 December, R 105 (a flux of 150), the short path.
MapInputs madrid(float hour_utc) {
  MapInputs in;
  in.lat_station_deg = 40.4f;
  in.lon_station_deg = 3.7f;
  in.month = 12.0f;
  in.day = 21.0f;
  in.hour_utc = hour_utc;
  in.wolf = 105.0f;
  return in;
}

TEST(MapPrediction, TheBoundaryOfHour0Or12OrAWholeDayDrawsAt001MinutesFromThenOn) {
  struct Case {
    float first_hour;
    float minutes;
  };
  // An hour of 24 (the key H or the clock's advance from 23) is drawn as hour 0.
  const Case cases[] = {{0.0f, 0.01f}, {12.0f, 0.01f}, {24.0f, 0.01f}, {12.5f, 0.0f}, {13.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_hour);
    const MapPrediction first = predict_map(madrid(c.first_hour));
    EXPECT_EQ(first.terminator_minutes, c.minutes);
    // Later maps of the run keep the setting (only a fresh run starts without it).
    const MapPrediction later = predict_map(madrid(15.0f), first.carry());
    EXPECT_EQ(later.terminator_minutes, c.minutes);
  }
}

TEST(MapPrediction, TheFluxIsComputedFromTheWolfNumberOfEachMap) {
  MapCarry carry;
  carry.flux_sfu = 999.0f;
  EXPECT_EQ(predict_map(madrid(10.0f), carry).flux_sfu, 150.0f);  // round(63.75 + 0.728 * 105 + 0.00089 * 105^2)
}

TEST(MapPrediction, TheDateOfTheMapAfterTheHourAndTheMonthCarried) {
  struct Case {
    float month, day, hour;
    float map_month, map_day, map_hour;
    float day_number;  // of the sun: the day before the month's carry
  };
  const Case cases[] = {
      {4.0f, 31.0f, 10.0f, 5.0f, 1.0f, 10.0f, 121.0f},    // 31 April is 1 May
      {4.0f, 30.0f, 10.0f, 4.0f, 30.0f, 10.0f, 120.0f},   // 30 April stays
      {4.0f, 30.0f, 24.0f, 5.0f, 1.0f, 0.0f, 121.0f},     // hour 24 of 30 April is hour 0 of 1 May
      {12.0f, 31.0f, 24.0f, 12.0f, 32.0f, 0.0f, 366.0f},  // never past December
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.month << " " << c.day << " " << c.hour);
    MapInputs in = madrid(c.hour);
    in.month = c.month;
    in.day = c.day;
    const MapPrediction map = predict_map(in);
    EXPECT_EQ(map.month, c.map_month);
    EXPECT_EQ(map.day, c.map_day);
    EXPECT_EQ(map.hour_utc, c.map_hour);
    EXPECT_EQ(map.sun.day_number, c.day_number);
  }
}

TEST(MapPrediction, AMonthOffTheTablesKeepsTheSunAndTheDateOfTheMapBefore) {
  const MapPrediction before = predict_map(madrid(10.0f));
  MapInputs in = madrid(10.0f);
  in.month = 13.0f;
  in.day = 40.0f;
  const MapPrediction map = predict_map(in, before.carry());
  EXPECT_EQ(map.month, 13.0f);  // not carried
  EXPECT_EQ(map.day, 40.0f);
  EXPECT_EQ(map.sun.day_number, before.sun.day_number);
  EXPECT_EQ(map.sun.declination_deg, before.sun.declination_deg);
}

TEST(MapPrediction, TheGridFromTheSouthEachRowFrom180WEastwards) {
  const MapPrediction map = predict_map(madrid(10.0f));
  struct Case {
    int index;
    float lat, lon;
  };
  const Case cases[] = {{0, -89.99f, 180.0f}, {24, -89.99f, -180.0f}, {25, -74.99f, 180.0f}, {299, 75.01f, -180.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(map.cells[static_cast<std::size_t>(c.index)].lat_deg, c.lat, 1e-3f);
    EXPECT_EQ(map.cells[static_cast<std::size_t>(c.index)].lon_deg, c.lon);
  }
  for (const MapCell& cell : map.cells) EXPECT_EQ(cell.band, muf_class(cell.value_mhz));
}

TEST(MapPrediction, TheBoundaryRunsFrom180WTo180EThroughTheSubsolarPointsNight) {
  const MapPrediction map = predict_map(madrid(10.0f));
  ASSERT_EQ(map.terminator_points.size(), static_cast<std::size_t>(trace_point_count));
  EXPECT_EQ(map.terminator_points.front().x, 4);
  EXPECT_EQ(map.terminator_points.back().x, 632);
  // At 10 UTC on 21 December the sun stands over about 29.6 E (the equation
  // of time is 1.6 minutes), 23.44 S.
  EXPECT_NEAR(map.sun_lon_deg, -29.6f, 1.0f);
  EXPECT_NEAR(map.sun.declination_deg, -23.44f, 0.5f);
}

}  // namespace
}  // namespace soltraza::propagation
