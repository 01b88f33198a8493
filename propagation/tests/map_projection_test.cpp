// The geometry of the pictures around a station: bearings and distances on
// the model's sphere, the way back from them to a point, and the cells a
// point falls in.
#include "propagation/map_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace soltraza::propagation {
namespace {

// A quarter of the model's great circle, km (radius 6370).
const double quarter_km = std::numbers::pi / 2 * 6370.0;

// Longitudes count positive to the west, so a quarter circle east of 0 ends at -90. Half a circle
// ends at the antipode on whatever bearing, so 123 serves as well as another, and the longitude
// there is 3.7 - 180 = -176.3.
TEST(PictureGeometry, DestinationsOfKnownBearingsAndDistances) {
  struct Case {
    const char* what;
    GeoPoint from;
    double bearing_deg, range_km;
    GeoPoint to;
  };
  const Case cases[] = {
      {"a quarter east along the equator", {0, 0}, 90, quarter_km, {0, -90}},
      {"a quarter west", {0, 0}, 270, quarter_km, {0, 90}},
      {"a quarter north: the pole", {0, 0}, 0, quarter_km, {90, 0}},
      {"40 degrees south from 40 N", {40, 10}, 180, 40.0 / 180 * std::numbers::pi * 6370.0, {0, 10}},
      {"the antipode", {40.4, 3.7}, 123, 2 * quarter_km, {-40.4, -176.3}},
      {"nowhere", {-33.9, -151.2}, 45, 0, {-33.9, -151.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GeoPoint p = destination(c.from, c.bearing_deg, c.range_km);
    EXPECT_NEAR(p.lat_deg, c.to.lat_deg, 1e-9);
    // At a pole every longitude names the same point, so only the latitude is compared there.
    if (std::fabs(c.to.lat_deg) < 89.0) {
      EXPECT_NEAR(p.lon_deg, c.to.lon_deg, 1e-9);
    }
  }
  EXPECT_NEAR(antipode_distance_km(), 2 * quarter_km, 1e-9);
}

// Here 45 is 45 W, an eighth of the circle away on bearing 270. The station has no direction to
// itself, and the bearing expected for it is 0.
TEST(PictureGeometry, BearingsAndRangesOfKnownPoints) {
  struct Case {
    const char* what;
    GeoPoint from, to;
    double bearing_deg, range_km;
  };
  const Case cases[] = {
      {"east along the equator", {0, 0}, {0, -90}, 90, quarter_km},
      {"west", {0, 0}, {0, 45}, 270, quarter_km / 2},
      {"to the north pole", {-30, 60}, {90, 0}, 0, 120.0 / 180 * std::numbers::pi * 6370.0},
      {"south along a meridian", {50, -20}, {-10, -20}, 180, 60.0 / 180 * std::numbers::pi * 6370.0},
      {"the station itself", {40.4, 3.7}, {40.4, 3.7}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BearingRange br = bearing_range(c.from, c.to);
    EXPECT_NEAR(br.bearing_deg, c.bearing_deg, 1e-9);
    EXPECT_NEAR(br.range_km, c.range_km, 1e-6);
  }
  // Anywhere else, going back along the bearing and range finds the point.
  for (double lat = -80; lat <= 80; lat += 20)
    for (double lon = -170; lon <= 170; lon += 34) {
      // The 9 latitudes and 11 longitudes stay clear of the poles and of the 180 degree meridian,
      // where one point has more than one pair of coordinates and the comparison would fail on a
      // correct result.
      const GeoPoint from{40.4, 3.7}, to{lat, lon};
      const BearingRange br = bearing_range(from, to);
      const GeoPoint back = destination(from, br.bearing_deg, br.range_km);
      EXPECT_NEAR(back.lat_deg, lat, 1e-7) << lat << " " << lon;
      EXPECT_NEAR(back.lon_deg, lon, 1e-7) << lat << " " << lon;
    }
}

TEST(PictureGeometry, TheCellAPointFallsIn) {
  const int rings = azimuthal_rings();
  EXPECT_EQ(rings, 39);  // the last ring ends at 19750 km, the antipode at 20012
  // Cell 0 is the station and the rings follow it, so with 39 rings of 72 sectors the antipode is
  // cell 39 x 72 + 1 = 2809.
  const std::size_t antipode = static_cast<std::size_t>(rings * azimuthal_sectors + 1);
  struct Case {
    double bearing_deg, range_km;
    std::size_t cell;
  };
  // Rings are 500 km deep and centred on multiples of 500, sectors 5 degrees wide and centred on
  // multiples of 5. So 5100 km falls in ring 10 (4750 to 5250) and 92.4 in sector 18, which gives
  // 1 + 9 x 72 + 18 = 667. Both 358 and 2.4 fall in sector 0, which spans north.
  const Case cases[] = {
      {0, 0, 0},        {300, 249, 0},           {0, 251, 1},           {92.4, 5100, 1 + 9 * 72 + 18}, {358, 5000, 649},
      {2.4, 5000, 649}, {0, 19740, 1 + 38 * 72}, {10, 19760, antipode}, {200, 20011, antipode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bearing_deg << " " << c.range_km);
    EXPECT_EQ(azimuthal_cell_index(c.bearing_deg, c.range_km), c.cell);
  }
  const auto grid = azimuthal_grid({40.4, 3.7});
  ASSERT_EQ(grid.size(), antipode + 1);
  EXPECT_EQ(grid.front().lat_deg, 40.4f);
  EXPECT_EQ(grid.front().lon_deg, 3.7f);
  EXPECT_EQ(grid.back().lat_deg, -40.4f);
  EXPECT_EQ(grid.back().lon_deg, -176.3f);
  // A grid point is the middle of its cell: 649 is 1 + 9 x 72, sector 0 of ring 10.
  EXPECT_EQ(grid[649].bearing_deg, 0.0);
  EXPECT_EQ(grid[649].range_km, 5000.0);

  // The flat grid: 5 degree cells, south to north, west to east.
  EXPECT_EQ(flat_cell_index(-89.9, 179.9), 0u);
  EXPECT_EQ(flat_cell_index(-89.9, -179.9), 71u);
  // Row 18, as (0.1 + 90) / 5 is 18.02: the first row north of the equator.
  EXPECT_EQ(flat_cell_index(0.1, 179.9), 18u * 72);
  EXPECT_EQ(flat_cell_index(89.9, -179.9), 36u * 72 - 1);
  const auto flat = flat_grid();
  ASSERT_EQ(flat.size(), 36u * 72);
  EXPECT_EQ(flat[0].lat_deg, -87.5f);
  EXPECT_EQ(flat[0].lon_deg, 177.5f);
  EXPECT_EQ(flat.back().lat_deg, 87.5f);
  EXPECT_EQ(flat.back().lon_deg, -177.5f);
}

TEST(PictureGeometry, TheGreyLineLiesAQuarterFromTheSun) {
  const GeoPoint sun{-23.0, 45.0};
  for (const GeoPoint& p : terminator_points(sun)) EXPECT_NEAR(bearing_range(sun, p).range_km, quarter_km, 1e-6);
  // The long path leaves the other way and ends at the point.
  const auto path = great_circle_points({40.4, 3.7}, {-33.9, -151.2}, true);
  // Taken at the second point, because the bearing from the station to itself would be 0 whichever
  // way the path leaves. The fmod keeps the reversed bearing below 360.
  EXPECT_NEAR(bearing_range({40.4, 3.7}, path[1]).bearing_deg,
              std::fmod(bearing_range({40.4, 3.7}, {-33.9, -151.2}).bearing_deg + 180.0, 360.0), 1e-6);
  EXPECT_NEAR(path.back().lat_deg, -33.9, 1e-9);
  EXPECT_NEAR(path.back().lon_deg, -151.2, 1e-9);
}

}  // namespace
}  // namespace soltraza::propagation
