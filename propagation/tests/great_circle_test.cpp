// The map geometry: the projection, the sun for a date, the path and the
// terminator as great circles, and the tracer that draws them.
#include "propagation/great_circle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace soltraza::propagation {
namespace {

// Records the polyline as the tracer hands it over.
class RecordedPolyline : public PolylineSink {
 public:
  // The two kinds of call are counted apart but fill one list, so a test can check both the order
  // of the points and that the line was started just once.
  void first_point(ScreenPoint point) override {
    ++first_points;
    points.push_back(point);
  }
  void line_to(ScreenPoint point) override {
    ++lines;
    points.push_back(point);
  }
  std::vector<ScreenPoint> points;
  int first_points = 0;
  int lines = 0;
};

// The trace state belongs to the caller because it outlives one circle: a circle whose node cannot
// be computed falls back on the node left in it by the circle before.
RecordedPolyline trace(const GreatCircle& plane, TraceState& state, NodeSnap snap = NodeSnap::snap) {
  RecordedPolyline line;
  trace_great_circle(plane, snap, state, line);
  return line;
}

// The index of the traced point at a longitude of the trace (180, 177, ... -180).
std::size_t point_at(float lon_deg) { return static_cast<std::size_t>((180.0f - lon_deg) / 3.0f); }

TEST(MapProjection, EdgesPolesAndEquator) {
  struct Case {
    float deg;
    int column;
    int row;
  };
  // Each angle is put through both projections, though as a latitude it may make no sense. 360
  // degrees of longitude span 628 columns and 180 degrees of latitude span 128 rows, so 45 gives
  // column 318 - 78.5, rounded to 240, and row 66 - 32 = 34. The rows for 180 and -180 lie outside
  // the map: the projection doesn't clamp.
  const Case cases[] = {
      {180.0f, 4, -62}, {0.0f, 318, 66}, {-180.0f, 632, 194}, {90.0f, 161, 2}, {-90.0f, 475, 130}, {45.0f, 240, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.deg) + " degrees");
    EXPECT_EQ(map_column(c.deg), c.column);
    EXPECT_EQ(map_row(c.deg), c.row);
  }
}

TEST(MapProjection, StationMarksOnLongitudesFrom0To360) {
  struct Case {
    float lon_360_deg;
    int column;
  };
  // Longitudes above 180 wrap to the other side of the map: 180.5 is -179.5 and lands on column
  // 631, 329.5 is -30.5 and lands on 371, and 360 falls back on the column of 0.
  const Case cases[] = {{0.0f, 318}, {180.0f, 4}, {180.5f, 631}, {329.5f, 371}, {360.0f, 318}, {3.0f, 313}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lon_360_deg));
    EXPECT_EQ(marker_column(c.lon_360_deg), c.column);
  }
  EXPECT_EQ(marker_row(90.0f), 2);
  EXPECT_EQ(marker_row(0.0f), 66);
  EXPECT_EQ(marker_row(-90.0f), 130);
  EXPECT_EQ(marker_row(40.0f), 38);
}

TEST(SunPosition, DayNumbersOfTheYear) {
  struct Case {
    float month;
    float day;
    float day_number;
  };
  // The year has 365 days whatever the real one has: 1 March is 31 + 28 + 1 = 60. The day is
  // simply added to the days before the month, so 30 February gives 31 + 30 = 61.
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f},     {2.0f, 28.0f, 59.0f},   {2.0f, 30.0f, 61.0f},  // a day past the month runs on
      {3.0f, 1.0f, 60.0f},    {12.0f, 31.0f, 365.0f}, {6.0f, 21.0f, 172.0f},
      {12.4f, 31.0f, 365.0f},  // a month number is rounded to a whole month
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("month " + std::to_string(c.month) + " day " + std::to_string(c.day));
    SunPosition sun;
    sun_position(sun, c.month, c.day);
    EXPECT_EQ(sun.day_number, c.day_number);
  }
}

TEST(SunPosition, DeclinationAndEquationOfTime) {
  struct Case {
    float month;
    float day;
    float declination_deg;
    float equation_of_time_min;
  };
  // Within a degree and about a minute of the sun's true course.
  const Case cases[] = {
      {6.0f, 21.0f, 23.4f, -1.6f}, {12.0f, 21.0f, -23.4f, 1.8f},  {3.0f, 21.0f, 0.0f, -7.3f},
      {9.0f, 23.0f, 0.0f, 7.5f},   {2.0f, 11.0f, -14.3f, -14.2f}, {11.0f, 3.0f, -15.0f, 16.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("month " + std::to_string(c.month) + " day " + std::to_string(c.day));
    SunPosition sun;
    sun_position(sun, c.month, c.day);
    EXPECT_NEAR(sun.declination_deg, c.declination_deg, 1.0f);
    EXPECT_NEAR(sun.equation_of_time_min, c.equation_of_time_min, 1.2f);
  }
}

TEST(SunPosition, ThirtyFirstOfDecemberIsTheFirstOfJanuaryAgain) {
  SunPosition first, last;
  sun_position(first, 1.0f, 1.0f);
  sun_position(last, 12.0f, 31.0f);
  // Day 365 has to fall on the same point of the yearly course as day 1, so these curves repeat
  // after 364 days and not after 365.
  EXPECT_NEAR(last.declination_deg, first.declination_deg, 1e-3f);
  EXPECT_NEAR(last.equation_of_time_min, first.equation_of_time_min, 1e-3f);
}

TEST(SunPosition, AMonthOutsideTheYearKeepsThePreviousDay) {
  SunPosition sun;
  sun_position(sun, 6.0f, 21.0f);
  const SunPosition june = sun;
  // The same object is passed again after a valid date, because what is tested is that its content
  // stays. 12.6 belongs here since it rounds to month 13, while 12.4 is still December.
  for (float month : {0.0f, 13.0f, -1.0f, 12.6f}) {
    SCOPED_TRACE("month " + std::to_string(month));
    sun_position(sun, month, 5.0f);
    EXPECT_EQ(sun.day_number, june.day_number);
    EXPECT_EQ(sun.declination_deg, june.declination_deg);
  }
}

TEST(TerminatorPlane, MinutesOfExactlyMidnightAndNoon) {
  struct Case {
    float hours;
    float minutes;
    float minutes_used;
  };
  // At 0, 12 and 24 hours sharp the minutes become 0.01, which keeps the subsolar longitude off
  // exactly 0 and 180: noon gives 0.0025 degrees. Other full hours, such as 6:00 at -90 degrees,
  // are left alone, and so are these hours once they carry minutes of their own.
  const Case cases[] = {
      {0.0f, 0.0f, 0.01f}, {12.0f, 0.0f, 0.01f}, {24.0f, 0.0f, 0.01f},
      {6.0f, 0.0f, 0.0f},  {12.0f, 5.0f, 5.0f},  {0.0f, 30.0f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hours) + ":" + std::to_string(c.minutes));
    GreatCircle plane;
    float minutes = c.minutes;
    // The minutes are passed by reference and come back as the value really used, so the expected
    // longitude below is worked out from the adjusted minutes.
    const float subsolar_lon_deg = terminator_plane(plane, 10.0f, 0.0f, c.hours, minutes);
    EXPECT_EQ(minutes, c.minutes_used);
    EXPECT_FLOAT_EQ(subsolar_lon_deg, (c.minutes_used / 60.0f + c.hours) * 15.0f - 180.0f);
    EXPECT_EQ(plane.ref_lon_deg, subsolar_lon_deg);
    // The plane's reference latitude is the declination with its sign turned, here -10 for a
    // declination of 10.
    EXPECT_EQ(plane.ref_lat_deg, -10.0f);
  }
}

TEST(TraceGreatCircle, TheTerminatorAtNoon) {
  // 12:00, E = 0, declination 23: 67 N at both map edges, 67 S at
  // Greenwich, the equator at 90 W and 90 E; in the southern summer the
  // other way round.
  struct Case {
    float declination_deg;
    float lat_at_edges_deg;
  };
  // The terminator reaches as far as 90 degrees less the declination: 90 - 23 = 67.
  for (const Case& c : {Case{23.0f, 67.0f}, Case{-23.0f, -67.0f}}) {
    SCOPED_TRACE("declination " + std::to_string(c.declination_deg));
    GreatCircle plane;
    // A variable is needed because terminator_plane changes it to 0.01 at noon. The shift of
    // 0.0025 degrees is far too small to move a point by a row.
    float minutes = 0.0f;
    terminator_plane(plane, c.declination_deg, 0.0f, 12.0f, minutes);
    TraceState state;
    const RecordedPolyline line = trace(plane, state);
    // This stops the test before the indexing below: point_at(-180) is 120, valid only with 121
    // points.
    ASSERT_EQ(line.points.size(), 121u);
    EXPECT_EQ(line.points[point_at(180.0f)], (ScreenPoint{4, map_row(c.lat_at_edges_deg)}));
    EXPECT_EQ(line.points[point_at(-180.0f)], (ScreenPoint{632, map_row(c.lat_at_edges_deg)}));
    EXPECT_EQ(line.points[point_at(0.0f)], (ScreenPoint{318, map_row(-c.lat_at_edges_deg)}));
    EXPECT_EQ(line.points[point_at(90.0f)], (ScreenPoint{161, map_row(0.0f)}));
    EXPECT_EQ(line.points[point_at(-90.0f)], (ScreenPoint{475, map_row(0.0f)}));
  }
}

TEST(TraceGreatCircle, TheTerminatorMovesWithTheClock) {
  // At 18:00 the sun stands over 90 W: the boundary crosses the equator at
  // Greenwich and at 180.
  GreatCircle plane;
  float minutes = 0.0f;
  const float subsolar_lon_deg = terminator_plane(plane, 23.0f, 0.0f, 18.0f, minutes);
  // 18 x 15 - 180 = 90, and positive is west. The minutes stay zero at this hour.
  EXPECT_FLOAT_EQ(subsolar_lon_deg, 90.0f);
  TraceState state;
  const RecordedPolyline line = trace(plane, state);
  EXPECT_EQ(line.points[point_at(0.0f)].y, 66);
  // Under the sun, at 90 W, the boundary passes 67 S, and on the midnight side, at 90 E, it passes
  // 67 N.
  EXPECT_EQ(line.points[point_at(90.0f)].y, map_row(-67.0f));
  EXPECT_EQ(line.points[point_at(-90.0f)].y, map_row(67.0f));
}

TEST(TraceGreatCircle, ThePolylineRunsAcrossTheWholeMap) {
  GreatCircle plane;
  path_plane(plane, 40.0f, 4.0f, 41.0f, 74.0f);
  TraceState state;
  const RecordedPolyline line = trace(plane, state);
  // One start and 120 lines make 121 points, so the line is never lifted on its way across the
  // map.
  EXPECT_EQ(line.first_points, 1);
  EXPECT_EQ(line.lines, 120);
  ASSERT_EQ(line.points.size(), 121u);
  for (std::size_t i = 0; i < line.points.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    const float lon = trace_lon_deg(static_cast<int>(i));
    // Exact comparison works because whole multiples of 3 have exact float values.
    EXPECT_EQ(lon, 180.0f - 3.0f * static_cast<float>(i));
    EXPECT_EQ(line.points[i].x, map_column(lon));
    // Rows 2 and 130 are the poles.
    EXPECT_GE(line.points[i].y, 2);
    EXPECT_LE(line.points[i].y, 130);
  }
  EXPECT_EQ(line.points.front().x, 4);
  EXPECT_EQ(line.points.back().x, 632);
  // Both edges are the same meridian, so the circle has to close on the same row.
  EXPECT_EQ(line.points.front().y, line.points.back().y);
}

TEST(TraceGreatCircle, ThePathPassesThroughBothStations) {
  struct Case {
    // Whole-degree coordinates, a negative longitude raised by 360.
    float lat_local, lon_local, lat_dx, lon_dx;
  };
  const Case cases[] = {
      {40.0f, 4.0f, 41.0f, 74.0f},     // Madrid to New York
      {40.0f, 4.0f, 36.0f, 220.0f},    // Madrid to Tokyo
      {-34.0f, 209.0f, 52.0f, 0.0f},   // Sydney to London
      {52.0f, 0.0f, -34.0f, 58.0f},    // London to Buenos Aires
      {-26.0f, 332.0f, 64.0f, 22.0f},  // Johannesburg to Reykjavik
      {10.0f, 67.0f, -12.0f, 77.0f},   // Caracas to Lima
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat_local) + "/" + std::to_string(c.lon_local) + " to " + std::to_string(c.lat_dx) +
                 "/" + std::to_string(c.lon_dx));
    GreatCircle plane;
    // The ends returned are compared, not the inputs, because their longitudes are brought into
    // -180 to 180: Tokyo goes in as 220 and comes back near -140. The first end is also the
    // reference point of the plane.
    const PathEnds ends = path_plane(plane, c.lat_local, c.lon_local, c.lat_dx, c.lon_dx);
    EXPECT_EQ(plane.c, 1.0f);
    EXPECT_EQ(plane.ref_lon_deg, ends.lon_local_deg);
    EXPECT_EQ(plane.ref_lat_deg, ends.lat_local_deg);
    TraceState state;
    const RecordedPolyline line = trace(plane, state);
    ASSERT_EQ(line.points.size(), 121u);
    for (const auto& [lat, lon] :
         {std::pair{ends.lat_local_deg, ends.lon_local_deg}, std::pair{ends.lat_dx_deg, ends.lon_dx_deg}}) {
      SCOPED_TRACE("end " + std::to_string(lat) + "/" + std::to_string(lon));
      ASSERT_GE(lon, -180.0f);
      ASSERT_LE(lon, 180.0f);
      // The end lies between two traced points; its row lies between theirs.
      const std::size_t i = std::min<std::size_t>(point_at(lon), 119);
      const int low = std::min(line.points[i].y, line.points[i + 1].y);
      const int high = std::max(line.points[i].y, line.points[i + 1].y);
      // One row of slack on either side covers the rounding to whole rows and the bend of the
      // circle between two points three degrees apart.
      EXPECT_GE(map_row(lat), low - 1);
      EXPECT_LE(map_row(lat), high + 1);
    }
  }
}

TEST(TraceGreatCircle, PointsNearTheEquatorAreOnIt) {
  // The path along the equator: every point has s >= 0.999.
  GreatCircle plane;
  path_plane(plane, 0.0f, 10.0f, 0.0f, 100.0f);
  TraceState state;
  const RecordedPolyline line = trace(plane, state);
  for (const ScreenPoint& p : line.points) EXPECT_EQ(p.y, 66);
}

TEST(TraceGreatCircle, ANodeNearGreenwichIsSnappedOnlyWhenAsked) {
  // B = -1, A = 1e-5: the node lies at atan(1e-5) = 0.00057 degrees.
  const GreatCircle plane{1e-5f, -1.0f, 1.0f, 40.0f, 40.0f};
  // Each trace gets a state of its own, so the node of one can't pass for the node of the other.
  // The polylines are dropped: only the nodes matter.
  TraceState snapped, kept;
  trace(plane, snapped, NodeSnap::snap);
  trace(plane, kept, NodeSnap::keep);
  EXPECT_EQ(snapped.node_lon_deg, 0.0f);
  EXPECT_NEAR(kept.node_lon_deg, 0.00057f, 1e-5f);
}

TEST(TraceGreatCircle, ANodeThatCannotBeComputedKeepsThePreviousOne) {
  // B = 0: the division fails and the node of the circle traced before stays.
  TraceState state;
  GreatCircle path;
  path_plane(path, 40.0f, 4.0f, 41.0f, 74.0f);
  // This first trace gives the state a real node and flip rule, without which there would be
  // nothing to keep.
  trace(path, state);
  const float previous_node = state.node_lon_deg;
  const int previous_rule = state.flip_rule;
  const GreatCircle meridian{1.0f, 0.0f, 0.5f, 10.0f, 20.0f};
  const RecordedPolyline line = trace(meridian, state);
  EXPECT_EQ(state.node_lon_deg, previous_node);
  EXPECT_EQ(state.flip_rule, previous_rule);
  // A failed node doesn't stop the drawing: the meridian still yields the full number of points.
  EXPECT_EQ(line.points.size(), 121u);
}

}  // namespace
}  // namespace soltraza::propagation
