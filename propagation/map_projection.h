#pragma once
// The geometry of the pictures of the MUF around a station: the azimuthal
// equidistant projection centred on the station (every point at its
// short-path bearing and its distance along the great circle), the way back
// from a bearing and a distance to a point, and the grids of the cells the
// pictures are shaded by.
//
// On the sphere of the model (radius earth_radius_km), in double precision:
// this is drawing geometry, not a step of the model. Degrees, latitude north
// positive, longitude west positive (as the model takes them); bearings
// clockwise from north, 0..360.
#include <span>
#include <vector>

#include "propagation/cell_muf.h"

namespace soltraza::propagation {

// Half the circumference of the model's earth: the distance of the antipode, km.
double antipode_distance_km();

struct GeoPoint {
  double lat_deg = 0.0;
  double lon_deg = 0.0;  // west positive, -180..180
};

// A point as the station sees it: the bearing of the great circle towards
// it (degrees, 0..360, 0 at the station itself and at its antipode) and the
// distance along it (km, 0..antipode_distance_km()).
struct BearingRange {
  double bearing_deg = 0.0;
  double range_km = 0.0;
};

BearingRange bearing_range(const GeoPoint& station, const GeoPoint& point);

// The point at range_km from the station along the great circle that
// leaves it at bearing_deg.
GeoPoint destination(const GeoPoint& station, double bearing_deg, double range_km);

// A cell of a picture's grid: its centre, where the model is asked (latitude
// and longitude rounded to 0.0001 degree, so that the centre written with
// seven digits is the point itself), and, on the azimuthal grid, its
// bearing and distance from the station.
struct GridCell {
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;  // west positive
  double bearing_deg = 0.0;
  double range_km = 0.0;
};

// The azimuthal grid: the station itself (the cell within half a step of
// it), then rings every azimuthal_ring_km out to the last whole ring before
// the antipode, each cut into sectors of azimuthal_sector_deg centred on the
// bearings 0, 5, 10 ... degrees, then the antipode (the cell beyond the last
// ring). The station first, the rings from the inside out, each ring from
// bearing 0 clockwise, the antipode last.
inline constexpr double azimuthal_ring_km = 500.0;
inline constexpr double azimuthal_sector_deg = 5.0;
inline constexpr int azimuthal_sectors = 72;
int azimuthal_rings();  // rings between the station's cell and the antipode's
std::vector<GridCell> azimuthal_grid(const GeoPoint& station);
// The cell of the azimuthal grid a point at that bearing and distance falls in.
std::size_t azimuthal_cell_index(double bearing_deg, double range_km);

// The flat grid: cells of flat_cell_deg of latitude and longitude, centred
// from 87.5 S to 87.5 N and from 177.5 W to 177.5 E; south to north, each
// row from west to east.
inline constexpr double flat_cell_deg = 5.0;
inline constexpr int flat_rows = 36;
inline constexpr int flat_columns = 72;
std::vector<GridCell> flat_grid();
// The cell of the flat grid a point falls in.
std::size_t flat_cell_index(double lat_deg, double lon_deg);

// The cell model at the centre of each cell, for the question (station,
// date, the model's time, activity, path; its cell is not read): each cell
// alone, from a fresh state, so that a cell's value is the model's at that
// point whatever the cells around it (MHz, 0 where no band is open).
std::vector<float> cell_values(const CellQuery& question, std::span<const GridCell> cells);

// The day/night boundary: points 90 degrees from the subsolar point, every
// step_deg of bearing from it, as one closed polyline.
std::vector<GeoPoint> terminator_points(const GeoPoint& subsolar, double step_deg = 2.0);

// The great circle from the station through the point, every step_km: the
// short path (to the point) when long is false, the rest of the circle
// (from the point on round to the station) when it is true.
std::vector<GeoPoint> great_circle_points(const GeoPoint& station, const GeoPoint& point, bool long_path,
                                          double step_km = 50.0);

}  // namespace soltraza::propagation
