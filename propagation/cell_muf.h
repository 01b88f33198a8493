#pragma once
// MUF of one map cell: for the path from the operator's station to the
// centre of a cell, the F-layer MUF at two control points and the LUF from
// absorption, blended into one frequency that the map reduces to a band.
//
// Single precision in the order of the method. Nothing here throws: each
// statement that can fail (a division by zero, a square root of a negative
// number) is its own step under the error rule and leaves what it would
// have set as it was. That is why the working values live in CellMufState
// for the whole run, and why the sunrise, sunset, day factor and night
// factor of a control point in polar night are those of the cell before.
#include <array>
#include <span>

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
  float path = 0.0f;          // 2 long path, anything else short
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

// Everything cell_muf keeps from one cell to the next; a restart clears it to {}.
struct CellMufState {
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
  float x = 0.0f;                     // elevation argument, then day-length argument
  float elevation_rad = 0.0f;         // Delta, at least 0.314
  float secant = 0.0f;                // S
  float day_angle = 0.0f;             // theta
  float neg_declination_rad = 0.0f;   // d
  float noon_correction_h = 0.0f;     // E
  float cell_azimuth_cos = 0.0f;      // a2
  float hop_factor = 0.0f;            // F
  float fraction = 0.0f;              // k
  // Control point of the first pass.
  float sine_lat = 0.0f;         // s
  float lat_rad = 0.0f;          // c
  float lon_arg = 0.0f;          // argument of w
  float lon_offset_rad = 0.0f;   // w
  float lon_rad = 0.0f;          // lambda_c
  float noon_h = 0.0f;           // t
  float geomagnetic_rad = 0.0f;  // g
  float amplitude = 0.0f;        // a
  float exponent = 0.0f;         // u
  // Second pass.
  float muf_min = 0.0f;     // m
  float luf_max = 0.0f;     // Lmax
  float layer_y = 0.0f;     // Y
  float phase_rad = 0.0f;   // psi
  float hour = 0.0f;        // h
  float q = 0.0f;           // phase q
  float v = 0.0f;           // rise exponent
  float layer_muf = 0.0f;   // V
  float absorption = 0.0f;  // Z
  float sun_height = 0.0f;  // z
  float luf = 0.0f;         // L
  // Result.
  float luf_whole = 0.0f;  // LUF
  float muf_whole = 0.0f;  // MUF
  float value = 0.0f;

  // Sines and cosines that the cells of a map share (of the station's
  // latitude, the day angle, the declination, a row's latitude), each kept
  // with the angle it belongs to and computed again only when that changes:
  // the same values the cell would compute, once instead of every cell.
  struct KeptSineCosine {
    bool kept = false;
    float angle = 0.0f;
    float sine = 0.0f;
    float cosine = 0.0f;
  };
  KeptSineCosine station_lat, cell_lat, day_angle_trig, day_angle_twice, declination;
};

// The blend of the whole MUF and LUF of a path (MHz): a little above the
// mean of the LUF and the FOT-like midpoint, never above the MUF, and 0
// when it is not above the LUF or the LUF is not below the MUF.
float blend_muf_luf(float muf_mhz, float luf_mhz);

// The blended frequency of the cell in MHz, 0 when no band is open (and at
// once on a long path longer than 32000 km). Never throws.
float cell_muf(CellMufState& state, const CellQuery& query);

// The cells of queries one after the other, as cell_muf gives them, their
// values into values (as many as queries): every value, and the state left,
// bit for bit those of cell_muf for each in turn. The cells go through the
// steps of the method together, which a map of many cells takes in a
// fraction of the time. Never throws.
void cell_muf_cells(CellMufState& state, std::span<const CellQuery> queries, std::span<float> values);

}  // namespace soltraza::propagation
