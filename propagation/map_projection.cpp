/*
 * Converts between a point on the sphere and its bearing and distance from a station, and builds
 * the picture grids and polylines on those two conversions. Longitudes come in and go out west
 * positive, while the trigonometry runs east positive, so the sign flips at each crossing. Each
 * grid builder is paired with an index function that works out a cell's position by arithmetic
 * instead of searching, so the order of the cells and the arithmetic must change together. The
 * values from cell_values keep the order of the cells given, so the same index finds a cell's
 * value.
 */
#include "propagation/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "propagation/model_math.h"

namespace soltraza::propagation {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
const double radius_km = static_cast<double>(earth_radius_km);

// Into -180 < lon <= 180.
double wrapped_lon(double lon_deg) {
  // fmod keeps the sign of its argument and leaves less than a full turn, so one correction is
  // enough: 190 becomes -170, and -180 becomes 180.
  double lon = std::fmod(lon_deg, 360.0);
  if (lon > 180.0) lon -= 360.0;
  if (lon <= -180.0) lon += 360.0;
  return lon;
}

double wrapped_bearing(double bearing_deg) {
  double b = std::fmod(bearing_deg, 360.0);
  if (b < 0.0) b += 360.0;
  // A tiny negative bearing plus 360 can round to exactly 360, which has to count as 0.
  return b >= 360.0 ? 0.0 : b;
}

// Rounded to 0.0001 degree: the cell's centre as written.
float ten_thousandths(double deg) { return static_cast<float>(std::round(deg * 1e4) / 1e4); }

GridCell cell_at(const GeoPoint& station, double bearing_deg, double range_km) {
  const GeoPoint p = destination(station, bearing_deg, range_km);
  GridCell c;
  c.lat_deg = ten_thousandths(p.lat_deg);
  c.lon_deg = ten_thousandths(p.lon_deg);
  // Rounding can turn -179.99999 into -180, the same meridian as 180; one spelling is kept.
  if (c.lon_deg == -180.0f) c.lon_deg = 180.0f;
  c.bearing_deg = bearing_deg;
  c.range_km = range_km;
  return c;
}

}  // namespace

double antipode_distance_km() { return std::numbers::pi * radius_km; }

BearingRange bearing_range(const GeoPoint& station, const GeoPoint& point) {
  // East longitudes for the usual formulas.
  const double lat1 = station.lat_deg * degree, lat2 = point.lat_deg * degree;
  const double dlon = (station.lon_deg - point.lon_deg) * degree;
  // The central angle by the haversine, good at every distance but the
  // antipode's last metres, where the bearing means nothing anyway.
  const double h = std::sin((lat2 - lat1) / 2) * std::sin((lat2 - lat1) / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Rounding may lift h just above 1, and the square root of a negative number would be a NaN.
  const double angle = 2.0 * std::atan2(std::sqrt(h), std::sqrt(std::max(0.0, 1.0 - h)));
  BearingRange r;
  r.range_km = angle * radius_km;
  const double y = std::sin(dlon) * std::cos(lat2);
  const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon);
  r.bearing_deg = (x == 0.0 && y == 0.0) ? 0.0 : wrapped_bearing(std::atan2(y, x) / degree);
  return r;
}

// Solves the spherical triangle of pole, station and point. A range beyond the antipode also
// works, because the sine of the angle turns negative: the long path of great_circle_points
// depends on this.
GeoPoint destination(const GeoPoint& station, double bearing_deg, double range_km) {
  const double lat1 = station.lat_deg * degree;
  const double lon1 = -station.lon_deg * degree;  // east positive
  const double angle = range_km / radius_km;
  const double b = bearing_deg * degree;
  const double sin_lat2 = std::sin(lat1) * std::cos(angle) + std::cos(lat1) * std::sin(angle) * std::cos(b);
  // Near a pole, rounding can push the sine past 1, where asin gives a NaN.
  const double lat2 = std::asin(std::clamp(sin_lat2, -1.0, 1.0));
  const double lon2 =
      lon1 + std::atan2(std::sin(b) * std::sin(angle) * std::cos(lat1), std::cos(angle) - std::sin(lat1) * sin_lat2);
  return {lat2 / degree, wrapped_lon(-lon2 / degree)};
}

int azimuthal_rings() {
  // The last ring stays at least half a step short of the antipode. Were that at 20100 km, (20100
  // - 250) / 500 = 39.7 would give 39 rings, dropping the one at 20000.
  return static_cast<int>(std::floor((antipode_distance_km() - azimuthal_ring_km / 2) / azimuthal_ring_km));
}

std::vector<GridCell> azimuthal_grid(const GeoPoint& station) {
  std::vector<GridCell> cells;
  const int rings = azimuthal_rings();
  cells.reserve(static_cast<std::size_t>(rings * azimuthal_sectors + 2));
  cells.push_back(cell_at(station, 0.0, 0.0));
  for (int ring = 1; ring <= rings; ++ring)
    for (int sector = 0; sector < azimuthal_sectors; ++sector)
      cells.push_back(cell_at(station, sector * azimuthal_sector_deg, ring * azimuthal_ring_km));
  GridCell antipode = cell_at(station, 0.0, antipode_distance_km());
  // The antipode exactly, whatever the rounding of the way there.
  antipode.lat_deg = ten_thousandths(-station.lat_deg);
  // A station at 30 W gives 210, wrapped to -150, which is 150 E.
  antipode.lon_deg = ten_thousandths(wrapped_lon(station.lon_deg + 180.0));
  cells.push_back(antipode);
  return cells;
}

std::size_t azimuthal_cell_index(double bearing_deg, double range_km) {
  // The nearest ring and sector, halves upwards (a picture asks for every
  // pixel: floor is cheaper than a library's rounding).
  static const int rings = azimuthal_rings();
  const auto ring = static_cast<long>(std::floor(range_km / azimuthal_ring_km + 0.5));
  if (ring <= 0) return 0;
  if (ring > rings) return static_cast<std::size_t>(rings * azimuthal_sectors + 1);
  // The remainder closes the circle: bearing 358 gives floor(72.1) = 72, which is sector 0,
  // centred on north.
  const auto sector =
      static_cast<long>(std::floor(wrapped_bearing(bearing_deg) / azimuthal_sector_deg + 0.5)) % azimuthal_sectors;
  // The 1 skips the station's cell: 1000 km at bearing 10 is ring 2, sector 2, index 1 + 72 + 2 =
  // 75.
  return static_cast<std::size_t>(1 + (ring - 1) * azimuthal_sectors + sector);
}

std::vector<GridCell> flat_grid() {
  std::vector<GridCell> cells;
  cells.reserve(flat_rows * flat_columns);
  for (int row = 0; row < flat_rows; ++row)
    for (int col = 0; col < flat_columns; ++col) {
      GridCell c;
      c.lat_deg = static_cast<float>(-90.0 + (row + 0.5) * flat_cell_deg);
      c.lon_deg = static_cast<float>(180.0 - (col + 0.5) * flat_cell_deg);  // west positive, from the west
      cells.push_back(c);
    }
  return cells;
}

std::size_t flat_cell_index(double lat_deg, double lon_deg) {
  // The north pole gives row 36, one past the end, so the clamp puts it in row 35; longitude -180
  // likewise lands in the last column.
  const auto row = std::clamp(static_cast<long>(std::floor((lat_deg + 90.0) / flat_cell_deg)), 0L, flat_rows - 1L);
  const auto col = std::clamp(static_cast<long>(std::floor((180.0 - lon_deg) / flat_cell_deg)), 0L, flat_columns - 1L);
  return static_cast<std::size_t>(row * flat_columns + col);
}

std::vector<float> cell_values(const CellQuery& question, std::span<const GridCell> cells) {
  std::vector<float> values;
  values.reserve(cells.size());
  for (const GridCell& cell : cells) {
    CellQuery q = question;
    q.lat_cell_deg = cell.lat_deg;
    q.lon_cell_deg = cell.lon_deg;
    // Must stay inside the loop: cell_muf works on this state, and a shared one could carry values
    // from one cell into the next.
    CellMufState state;
    values.push_back(cell_muf(state, q));
  }
  return values;
}

std::vector<GeoPoint> terminator_points(const GeoPoint& subsolar, double step_deg) {
  std::vector<GeoPoint> points;
  const double quarter_km = antipode_distance_km() / 2;
  // The step must be positive for the loop to end. The default of 2 degrees gives 180 points, and
  // the first one repeated closes the line.
  for (double b = 0.0; b < 360.0; b += step_deg) points.push_back(destination(subsolar, b, quarter_km));
  points.push_back(points.front());
  return points;
}

std::vector<GeoPoint> great_circle_points(const GeoPoint& station, const GeoPoint& point, bool long_path,
                                          double step_km) {
  const BearingRange to = bearing_range(station, point);
  // The long path leaves the other way and goes round the rest of the circle.
  const double bearing = long_path ? wrapped_bearing(to.bearing_deg + 180.0) : to.bearing_deg;
  const double length = long_path ? 2.0 * antipode_distance_km() - to.range_km : to.range_km;
  std::vector<GeoPoint> points;
  // Rounding up keeps each step within step_km: 120 km at 50 makes 3 steps of 40. The minimum of 1
  // avoids dividing by zero when both points coincide.
  const int steps = std::max(1, static_cast<int>(std::ceil(length / step_km)));
  for (int i = 0; i <= steps; ++i) points.push_back(destination(station, bearing, length * i / steps));
  return points;
}

}  // namespace soltraza::propagation
