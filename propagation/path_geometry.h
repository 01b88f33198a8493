#pragma once
// Path geometry of a circuit and the two control points of its F layer.
//
// Every value here is single precision and computed in the order of the
// method. The functions never throw: each statement that can fail (a
// division by zero, a square root of a negative number) is its own step under
// the error rule, so what it would have set keeps the value it had, which is
// why the working values live in PathGeometry for the whole run.
#include <array>

#include "propagation/model_math.h"

namespace soltraza::propagation {

// The question of one computation.
struct Circuit {
  // Working coordinates, degrees: latitude north positive, longitude west
  // positive. prepare_circuit may move them apart.
  float lat_local_deg = 0.0f;
  float lon_local_deg = 0.0f;
  float lat_dx_deg = 0.0f;
  float lon_dx_deg = 0.0f;
  Path path = Path::short_path;
  float month = 1.0f;  // 1..12 (a real number, as entered)
  float day = 1.0f;    // 1..31
  float wolf = 0.0f;   // Wolf number R
};

// The hour shifts that prepare_circuit derives from the local longitude.
struct CircuitShifts {
  int zone = 0;                 // z = floor((lonL + 0.5) / 15), 24 - z when positive
  int chart_hour_shift = 0;     // |z|, 0..23: the band chart shows hour step |z| + i in column i
  bool greenwich_band = false;  // floor(lonL / 15) = 0
};

// Once per computation, before the hour loop: stations whose longitudes (or
// latitudes) have the same size are moved apart in the working coordinates
// (+0.01 / -0.03 degrees in longitude, +0.01 / -0.02 in latitude), then the
// hour shifts of the local station.
CircuitShifts prepare_circuit(Circuit& circuit);

// The F layer at one control point through the day.
struct ControlPoint {
  float day_length_h = 0.0f;  // T, 0 in polar night
  float rise_h = 0.0f;        // RISE, 0..24 (kept through polar night)
  float set_h = 0.0f;         // SET, 0..24 (kept through polar night)
  float noon_height = 0.0f;   // Z = |cos(lat + decl')|, noon sun height factor
  float tau_h = 0.0f;         // TAU, rise time constant, at least 0.1
  float solar_factor = 0.0f;  // G
  float geomagnetic = 0.0f;   // M
  float day_term = 0.0f;      // A1
  float night_term = 0.0f;    // B1
  float floor_term = 0.0f;    // C1
  // Where the point lies, as last computed for it.
  float lat_rad = 0.0f;  // latitude
  float lon_rad = 0.0f;  // model longitude: east longitude plus the offsets, 0..2pi
  float noon_h = 0.0f;   // local noon, hours 0..24
};

// Results and working values of path_geometry; zero at the start of a run.
struct PathGeometry {
  float east_lon_local_rad = 0.0f;       // eL, 0..2pi
  float east_lon_dx_rad = 0.0f;          // eD, 0..2pi
  float lon_difference_rad = 0.0f;       // delta, 0..2pi
  float dist_rad = 0.0f;                 // d; the long path is 2pi - short path
  int hops = 0;                          // n, F-layer hops, at least 1
  float azimuth_rad = 0.0f;              // at the local station along the chosen path, 0..2pi
  float obliquity = 0.0f;                // s
  float neg_declination_rad = 0.0f;      // decl' = 0.409 cos Y, the solar declination reversed
  float noon_correction_h = 0.0f;        // E
  float distance_factor = 0.0f;          // v
  std::array<ControlPoint, 2> points{};  // K = 0 near the local station, K = 1 near the DX

  // Working values kept from one call to the next.
  float lat_local_rad = 0.0f;   // pL
  float lat_dx_rad = 0.0f;      // pD
  float cos_dist = 0.0f;        // cos d as computed (not bounded to +-1)
  float x = 0.0f;               // take-off argument, then day-length argument
  float takeoff_rad = 0.0f;     // e, at least 0.314
  float date_angle = 0.0f;      // Y
  float dx_direction = 0.0f;    // b
  float fraction = 0.0f;        // f
  float sine_lat = 0.0f;        // sigma, sine of the control point's latitude
  float lat_rad = 0.0f;         // latitude of the control point
  float lon_arg = 0.0f;         // q
  float lon_offset_rad = 0.0f;  // A
  float lon_rad = 0.0f;         // longitude of the control point
  float noon_h = 0.0f;          // N
  float w = 0.0f;               // sunrise and sunset working value, then T / TAU
};

// Day length at a control point, hours, from its argument
// x = (sin decl' sin lat - 0.26) / (cos decl' cos lat + 0.001):
// 12 - atan(x / sqrt|1 - x^2|) / pi * 24, and at x = 1 and x = -1 its
// limits, 0 and 24 hours.
float day_length_h(float x);

// At every hour step: distance, hops, azimuth, obliquity and the two control
// points of the circuit (angles in radians, times in hours UTC as the model
// counts them). Never throws.
void path_geometry(PathGeometry& geometry, const Circuit& circuit);

}  // namespace soltraza::propagation
