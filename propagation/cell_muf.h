#pragma once
// MUF of one map cell: for the path from the operator's station to the
// centre of a cell, the F-layer MUF at two control points and the LUF from
// absorption, blended into one frequency that the map reduces to a band.
//
// Given (CellQuery)
//   lat_station_deg, lon_station_deg   the station, degrees, north and west
//                                      positive (longitude -180..180)
//   lat_cell_deg, lon_cell_deg         the centre of the cell, likewise
//   month, day                         M and n of the map's date
//   local_time_h                       HL, the hour the model reads its day
//                                      and night by (model_local_time)
//   wolf                               Wolf (sunspot) number R
//   path                               short or long great circle
// Returned
//   the blended frequency in MHz, 0 when no band is open (and at once for a
//   long path longer than 32000 km); the working values of the cell in the
//   CellMufState.
// Notes
//   Single precision in the order of the method. Nothing here throws: each
//   statement that can fail (a division by zero, a square root of a negative
//   number) is its own step under the error rule and leaves what it would
//   have set as it was. That is why the working values live in CellMufState
//   for the whole run, and why the sunrise, sunset, day factor and night
//   factor of a control point in polar night are those of the cell before.
#include <array>

#include "propagation/model_math.h"

namespace soltraza::propagation {

// Longest long path that still gets a value, km.
inline constexpr float longest_long_path_km = 32000.0f;

// The question for one cell.
struct CellQuery {
  float lat_station_deg = 0.0f;  // north positive
  float lon_station_deg = 0.0f;  // west positive, -180..180
  float lat_cell_deg = 0.0f;
  float lon_cell_deg = 0.0f;
  float month = 0.0f;         // M, 1..12 (a real number as entered)
  float day = 0.0f;           // n
  float local_time_h = 0.0f;  // HL, the time the model reads its day and night by
  float wolf = 0.0f;          // R
  Path path = Path::short_path;
};

// The F layer at one control point.
struct CellControlPoint {
  float day_length_h = 0.0f;  // D, 0 in polar night
  float rise_h = 0.0f;        // r (kept through polar night)
  float set_h = 0.0f;         // s (kept through polar night)
  float day_factor = 0.0f;    // K = |cos(lat + d)| (kept through polar night)
  float night_factor = 0.0f;  // N = 9.7 K^8, at least 0.1 (kept through polar night)
  float layer_base = 0.0f;    // G
  float seasonal = 0.0f;      // A
  float ratio = 0.0f;         // Q
  float night_carry = 0.0f;   // P
  float day_floor = 0.0f;     // T
};

// The working values cell_muf keeps from one cell to the next; a restart
// clears them to {}.
struct CellMufState {
  // The two control points, 0 nearer the cell.
  std::array<CellControlPoint, 2> points{};
  // Geometry of the path.
  float east_lon_station_rad = 0.0f;  // L1
  float east_lon_cell_rad = 0.0f;     // L2
  float lat_station_rad = 0.0f;       // p1
  float lat_cell_rad = 0.0f;          // p2
  float lon_difference_rad = 0.0f;    // dL
  float cos_dist = 0.0f;              // C
  float dist_rad = 0.0f;              // A
  float hops = 0.0f;                  // N
  float elevation_rad = 0.0f;         // Delta, at least 0.314
  float secant = 0.0f;                // S
  float day_angle = 0.0f;             // theta
  float neg_declination_rad = 0.0f;   // d, the sun's declination reversed
  float noon_correction_h = 0.0f;     // E
  float cell_azimuth_cos = 0.0f;      // a2
  float hop_factor = 0.0f;            // F
  // What the control points leave, one after the other, where a statement
  // that fails keeps the value before.
  float lon_arg = 0.0f;     // argument of the point's longitude offset w
  float exponent = 0.0f;    // u, the night factor's decay over the day
  float hour = 0.0f;        // h, the time HL past the sunrise or sunset
  float q = 0.0f;           // the phase q, 0 after a night
  float v = 0.0f;           // the exponent of the rise term
  float layer_muf = 0.0f;   // V, the MUF of the point
  float sun_height = 0.0f;  // z, the sine of the sun's height
  float absorption = 0.0f;  // Z, the absorption index of the point
  // The result.
  float muf_min = 0.0f;    // m, the lower MUF of the two points
  float luf_max = 0.0f;    // Lmax, the higher LUF
  float luf_whole = 0.0f;  // LUF
  float muf_whole = 0.0f;  // MUF
  float value = 0.0f;
};

// The blend of the whole MUF and LUF of a path (MHz): a little above the
// mean of the LUF and the FOT-like midpoint, never above the MUF, and 0
// when it is not above the LUF or the LUF is not below the MUF.
float blend_muf_luf(float muf_mhz, float luf_mhz);

// The blended frequency of the cell in MHz, 0 when no band is open (and at
// once on a long path longer than 32000 km). Never throws.
float cell_muf(CellMufState& state, const CellQuery& query);

}  // namespace soltraza::propagation
