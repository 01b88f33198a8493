// The pieces of the map drawing: where the tiles go, and the day and night
// the cell model reads at the model's time, against the sun of the grey line.
#include <gtest/gtest.h>

#include <cmath>

#include "map/draw_map.h"
#include "propagation/cell_muf.h"
#include "propagation/great_circle.h"
#include "propagation/map_prediction.h"

namespace soltraza::orbica {
namespace {

TEST(MapDrawing, TilesTessellateTheMap) {
  struct Case {
    float lat, lon;
    int x, y;
    bool small;
  };
  const Case cases[] = {
      {75.01f, 165.0f, 18, 7, false},  {-89.99f, -165.0f, 593, 124, false}, {-89.99f, 180.0f, 7, 124, true},
      {75.01f, -180.0f, 619, 7, true}, {0.01f, 0.0f, 306, 60, false},       {0.01f, -15.0f, 332, 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lat << " " << c.lon);
    const TilePlace p = tile_place(c.lat, c.lon);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.small, c.small);
  }
  // Neighbouring inner columns are 26 or 27 pixels apart, rows 10 or 11.
  for (float lon = 165.0f; lon > -165.0f; lon -= 15.0f) {
    const int gap = tile_place(0.01f, lon - 15.0f).x - tile_place(0.01f, lon).x;
    EXPECT_TRUE(gap == 26 || gap == 27) << lon;
  }
  for (float lat = -89.99f; lat < 75.0f; lat += 15.0f) {
    const int gap = tile_place(lat, 0.0f).y - tile_place(lat + 15.0f, 0.0f).y;
    EXPECT_TRUE(gap == 10 || gap == 11) << lat;
  }
}

// Elevation of the sun at a place, degrees, from the sun of the grey line.
float sun_elevation_deg(float lat_deg, float lon_deg, float month, float day, float hour_utc) {
  propagation::SunPosition sun;
  propagation::sun_position(sun, month, day);
  propagation::GreatCircle plane;
  float minutes = 0.0f;
  const float sun_lon =
      propagation::terminator_plane(plane, sun.declination_deg, sun.equation_of_time_min, hour_utc, minutes);
  const double k = 3.14159265358979 / 180.0;
  const double h = (static_cast<double>(sun_lon) - lon_deg) * k;
  const double s = std::sin(lat_deg * k) * std::sin(sun.declination_deg * k) +
                   std::cos(lat_deg * k) * std::cos(sun.declination_deg * k) * std::cos(h);
  return static_cast<float>(std::asin(s) / k);
}

// Whether the model reads day at a control point (the layer's day and night).
bool model_day(const propagation::CellControlPoint& p, float local_h) {
  if (p.set_h >= p.rise_h) return (local_h - p.rise_h) * (p.set_h - local_h) > 0.0f;
  return (local_h - p.set_h) * (p.rise_h - local_h) <= 0.0f;
}

TEST(MapDrawing, ShadingDayAndNightAgreeWithTheGreyLineAnywhere) {
  // The model's day runs from the sun 15 degrees below the horizon; between
  // that and well above the horizon the two may differ.
  for (float lon : {150.0f, 120.0f, 60.0f, 3.7f, -60.0f, -120.0f, -150.0f}) {
    for (float month : {6.0f, 12.0f}) {
      for (int hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE(::testing::Message() << "lon " << lon << " month " << month << " hour " << hour);
        propagation::CellMufState state;
        propagation::CellQuery q;
        q.lat_station_deg = 20.0f;
        q.lon_station_deg = lon;
        q.lat_cell_deg = 17.0f;
        q.lon_cell_deg = lon;
        q.month = month;
        q.day = 21.0f;
        q.wolf = 100.0f;
        q.path = propagation::Path::short_path;
        q.local_time_h = propagation::model_local_time(static_cast<float>(hour), lon);
        propagation::cell_muf(state, q);
        ASSERT_GT(state.points[0].day_length_h, 0.0f);
        const float elevation = sun_elevation_deg(20.0f, lon, month, 21.0f, static_cast<float>(hour));
        const bool day = model_day(state.points[0], q.local_time_h);
        if (elevation > 15.0f) {
          EXPECT_TRUE(day) << "sun at " << elevation;
        }
        if (elevation < -25.0f) {
          EXPECT_FALSE(day) << "sun at " << elevation;
        }
      }
    }
  }
}

// Where a point lies on the great circle from the cell to the station, at
// the fraction of the way from the cell (double precision, east longitude).
void point_between(double lat_cell, double lon_cell_w, double lat_st, double lon_st_w, double fraction, double& lat,
                   double& lon_w) {
  const double k = 3.14159265358979 / 180.0;
  auto vec = [&](double la, double lo_w, double v[3]) {
    v[0] = std::cos(la * k) * std::cos(-lo_w * k);
    v[1] = std::cos(la * k) * std::sin(-lo_w * k);
    v[2] = std::sin(la * k);
  };
  double a[3], b[3];
  vec(lat_cell, lon_cell_w, a);
  vec(lat_st, lon_st_w, b);
  const double om = std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
  const double s1 = std::sin((1.0 - fraction) * om) / std::sin(om), s2 = std::sin(fraction * om) / std::sin(om);
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = s1 * a[i] + s2 * b[i];
  lat = std::asin(v[2]) / k;
  lon_w = -std::atan2(v[1], v[0]) / k;
}

TEST(MapDrawing, ControlPointsAnywhereReadDayAndNightLikeTheGreyLine) {
  for (float lon_station : {120.0f, -120.0f, 60.0f}) {
    for (int hour = 0; hour < 24; hour += 3) {
      propagation::CellMufState state;
      for (float lat = -44.99f; lat <= 46.0f; lat += 15.0f) {
        for (float lon = 180.0f; lon >= -180.0f; lon -= 15.0f) {
          SCOPED_TRACE(::testing::Message()
                       << "station " << lon_station << " hour " << hour << " cell " << lat << " " << lon);
          propagation::CellQuery q;
          q.lat_station_deg = 20.0f;
          q.lon_station_deg = lon_station;
          q.lat_cell_deg = lat;
          q.lon_cell_deg = lon;
          q.month = 12.0f;
          q.day = 21.0f;
          q.wolf = 100.0f;
          q.path = propagation::Path::short_path;
          q.local_time_h = propagation::model_local_time(static_cast<float>(hour), lon_station);
          propagation::cell_muf(state, q);
          if (state.points[0].day_length_h == 0.0f || state.dist_rad > 3.0f) continue;
          double cp_lat = 0.0, cp_lon = 0.0;
          point_between(lat, lon, 20.0, lon_station, 1.0 - 0.5 / state.hops, cp_lat, cp_lon);
          const float elevation = sun_elevation_deg(static_cast<float>(cp_lat), static_cast<float>(cp_lon), 12.0f,
                                                    21.0f, static_cast<float>(hour));
          const bool day = model_day(state.points[0], q.local_time_h);
          if (elevation > 15.0f) {
            EXPECT_TRUE(day) << "sun at " << elevation;
          }
          if (elevation < -25.0f) {
            EXPECT_FALSE(day) << "sun at " << elevation;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace soltraza::orbica
