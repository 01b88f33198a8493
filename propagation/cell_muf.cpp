#include "propagation/cell_muf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "propagation/lanes.h"
#include "propagation/model_math.h"

namespace soltraza::propagation {

namespace {

using lanes::Lanes;
using lanes::Mask;
using lanes::select;

constexpr float k_rad = radians_per_degree;

// East longitude in radians of a west-positive longitude in degrees:
// (360 - lon) for lon above 0.001, -lon below.
Lanes east_longitude(Lanes lon_deg) { return (180.0f + 180.0f * lanes::sgn(lon_deg - 0.001f) - lon_deg) * k_rad; }

// The sine and cosine of the angle, from what is kept when it is the same
// angle (bit for bit: -0 is not +0), else computed and kept.
const CellMufState::KeptSineCosine& sine_cosine(CellMufState::KeptSineCosine& kept, float angle) {
  if (!kept.kept || std::bit_cast<std::uint32_t>(kept.angle) != std::bit_cast<std::uint32_t>(angle)) {
    kept.sine = std::sin(angle);
    kept.cosine = std::cos(angle);
    kept.angle = angle;
    kept.kept = true;
  }
  return kept;
}

// The cells are computed in step, a batch of up to 64 at a time, four to a
// register: each step of the method for every cell of the batch, then the
// next step. A step's arithmetic runs on the lanes (the operations of one
// cell, in the same order, so the same bits); its libm calls go in plain
// loops over the cells, which do not wait for each other and so overlap.
// A statement that fails is computed in every lane all the same and its
// lanes marked; a value the method keeps from the cell before (a failed
// statement, a point in polar night) is then taken from the last cell
// before it that has a value, or from the state the batch began with, so
// every cell sees exactly what it would see one after the other. Only the
// cells that keep a value are visited for it; a value that no later step of
// the cell reads is only found for the end of the batch.
constexpr int batch_cells = 64;
constexpr int batch_groups = batch_cells / lanes::width;
constexpr int point_count = 2;

// One bit for each cell of a batch, cell k at bit k.
using CellBits = std::uint64_t;
constexpr int bits_in_cells = 64;
static_assert(batch_cells <= bits_in_cells && batch_cells % lanes::width == 0);

// The first count cells.
constexpr CellBits first_cells(int count) { return count >= bits_in_cells ? ~CellBits{0} : (CellBits{1} << count) - 1; }
// The cells of group g where the mask holds.
CellBits cells_of(Mask mask, int g) { return CellBits{lanes::bits(mask)} << (lanes::width * g); }
// The lanes of group g that are among the cells.
Mask mask_of(CellBits cells, int g) {
  const int in_group = static_cast<int>(cells >> (lanes::width * g) & 0xf);
  return (Mask{in_group, in_group, in_group, in_group} & Mask{1, 2, 4, 8}) != 0;
}
bool has(CellBits cells, int k) { return (cells >> k & 1) != 0; }
// The last of the cells (there is one).
int last_of(CellBits cells) { return bits_in_cells - 1 - std::countl_zero(cells); }

// call(k) for each of the cells, in order.
template <class Call>
void each_cell(CellBits cells, Call&& call) {
  for (; cells != 0; cells &= cells - 1) call(std::countr_zero(cells));
}

// One working value of every cell of a batch, a lane for each: by groups
// of four for the arithmetic, by cell for the calls.
struct Column {
  union {
    Lanes group[batch_groups];
    float lane[batch_cells];
  };
  Lanes& operator[](int g) { return group[g]; }
  const Lanes& operator[](int g) const { return group[g]; }
  float cell(int k) const { return lane[k]; }
  void set(int k, float value) { lane[k] = value; }
};
// A working value at both control points of every cell.
using Points = std::array<Column, point_count>;
using PointCells = std::array<CellBits, point_count>;

// A value that a cell either sets in a step or keeps from the cell before
// (the first from start): each of the keeping cells, in order, takes
// kept(k, the value of the cell before).
template <class Kept>
void keep_from_cell_before(Column& value, CellBits keeping, float start, Kept&& kept) {
  each_cell(keeping, [&](int k) { value.set(k, kept(k, k == 0 ? start : value.cell(k - 1))); });
}
// The same for a value that the control points set one after the other:
// point 0 keeps it from point 1 of the cell before, point 1 from point 0.
template <class Kept>
void keep_from_point_before(Points& value, const PointCells& keeping, float start, Kept&& kept) {
  each_cell(keeping[0] | keeping[1], [&](int k) {
    if (has(keeping[0], k)) value[0].set(k, kept(k, 0, k == 0 ? start : value[1].cell(k - 1)));
    if (has(keeping[1], k)) value[1].set(k, kept(k, 1, value[0].cell(k)));
  });
}
// The value kept as it was.
constexpr auto as_before = [](int, float before) { return before; };
constexpr auto as_before_at_point = [](int, int, float before) { return before; };

// What a value that only the setting cells change is after the batch: the
// value of the last that sets it, else start.
float left_by_cells(const Column& value, CellBits setting, float start) {
  return setting == 0 ? start : value.cell(last_of(setting));
}
float left_by_points(const Points& value, const PointCells& setting, float start) {
  const CellBits cells = setting[0] | setting[1];
  if (cells == 0) return start;
  const int k = last_of(cells);
  return value[has(setting[1], k) ? 1 : 0].cell(k);
}

// The sines and cosines of the cells' angles, through the kept ones: each
// computed only where the angle differs from the one kept before it.
void kept_sines(CellMufState::KeptSineCosine& kept, const Column& angle, CellBits cells, Column& sine, Column& cosine) {
  if (cells == 0) return;
  if (kept.kept) {
    // Mostly every cell's angle is the one kept (the station's latitude, a map's day).
    const Mask kept_angle = std::bit_cast<Mask>(lanes::splat(kept.angle));
    CellBits same = 0;
    const int groups = last_of(cells) / lanes::width + 1;
    for (int g = 0; g < groups; ++g) same |= cells_of(std::bit_cast<Mask>(angle[g]) == kept_angle, g);
    if ((same & cells) == cells) {
      for (int g = 0; g < groups; ++g) {
        sine[g] = lanes::splat(kept.sine);
        cosine[g] = lanes::splat(kept.cosine);
      }
      return;
    }
  }
  each_cell(cells, [&](int k) {
    const auto& now = sine_cosine(kept, angle.cell(k));
    sine.set(k, now.sine);
    cosine.set(k, now.cosine);
  });
}

// The working values of the cells of a batch. Until the path is known a
// cell's lane is its place in the batch; after it, the cells with a value
// fill the first lanes, in order.
struct Batch {
  int n;                // cells in the batch
  int groups;           // groups of lanes they fill
  CellBits cells;       // the n cells
  CellBits with_value;  // of those, the cells that get a value (not a long path beyond its limit)
  int live;             // how many; after the path they fill the first lanes
  int live_groups;      // groups of lanes they fill
  CellBits live_cells;  // their lanes
  // The question.
  Column lat_station_deg, lon_station_deg, lat_cell_deg, lon_cell_deg, month, day, local_time_h, wolf, path;
  // Geometry of the path.
  Column east_lon_station, east_lon_cell, lat_station, lat_cell, lon_difference, cos_lon_difference, cos_dist, dist;
  Column station_sine, station_cosine, cell_sine, cell_cosine;
  Column hops, x, tan_x, sin_x, elevation_arg, elevation, cos_elevation, secant;
  Column day_angle, day_angle_twice, day_sine, day_cosine, twice_sine, twice_cosine, neg_declination, noon_correction;
  Column sin_dist, cos_dist_angle, cell_azimuth_cos, hop_arg, hop_factor, fraction;
  // The arc functions' working values.
  Column arc_x, arc_ratio, arc_atan;
  // The control points.
  Points along, cos_along, sin_along, sine_lat, lat, cos_lat, lon_arg, lon_offset, lon, noon, noon_angle, cos_noon;
  PointCells lit;
  Column declination_sine, declination_cosine;
  Points day_arg, day_length_arg, day_length_atan, day_length, rise, set, day_factor, night_power, night_factor;
  Points layer_base, geomagnetic_arg, geomagnetic_sine, geomagnetic, cos_geomagnetic, seasonal_sine, amplitude;
  Points seasonal, ratio, exponent, decay, exp_decay, day_floor_arg, exp_day_floor, night_carry, day_floor;
  // The second pass.
  Points hour, q, q_after, q_before, v, exp_v, sin_q, cos_q, layer_y, phase, night_arg, exp_night, sin_phase, muf;
  Points sun_height, zenith_ratio, zenith_atan, absorption_base, absorption_exponent, absorption_power, absorption;
  Points luf;
  Column muf_min, luf_max, luf_whole, muf_whole, value;
  // The kept sines and cosines, as the cells have left them so far.
  CellMufState::KeptSineCosine station_lat_trig, cell_lat_trig, day_angle_trig, day_angle_twice_trig, declination;
  // What the values kept from cell to cell are left at by the last cell.
  std::array<CellControlPoint, point_count> points_left;
  float lon_arg_left, exponent_left, hour_left, q_left, v_left, layer_muf_left, sun_height_left;
};

// The working values of a batch, made once for each thread: every step
// writes every lane it later reads, so what a lane held before is never used.
Batch& batch_of_this_thread() {
  thread_local Batch batch;
  return batch;
}

// Arc cosine (acs) or arc sine (asn) of each cell's value in their arc
// tangent forms. The arc tangent is called only for the cells given whose
// value (counted as +-1 beyond +-1) is not 0, where the forms have their limit.
enum class Arc { cosine, sine };
void arc(Batch& b, Arc kind, const Column& value, Column& angle, int groups, CellBits cells) {
  CellBits zero = 0;
  for (int g = 0; g < groups; ++g) {
    const Lanes x = lanes::clamp_unit(value[g]);
    b.arc_x[g] = x;
    b.arc_ratio[g] = lanes::sqrt(1.0f - x * x) / x;
    zero |= cells_of(x == 0.0f, g);
  }
  each_cell(cells & ~zero, [&](int k) { b.arc_atan.set(k, std::atan(b.arc_ratio.cell(k))); });
  for (int g = 0; g < groups; ++g) {
    const Lanes x = b.arc_x[g];
    if (kind == Arc::cosine) {
      angle[g] = select(x == 0.0f, pi / 2.0f, b.arc_atan[g] + (1.0f - lanes::sgn(x)) * pi / 2.0f);
    } else {
      angle[g] = select(x == 0.0f, 0.0f, pi / 2.0f - (1.0f - lanes::sgn(x)) * pi / 2.0f - b.arc_atan[g]);
    }
  }
}

// The question of each cell in its lane, and the kept sines and cosines.
void take_queries(Batch& b, const CellMufState& start, const CellQuery* queries, int n) {
  b.n = n;
  b.groups = (n + lanes::width - 1) / lanes::width;
  b.cells = first_cells(n);
  for (int k = 0; k < n; ++k) {
    const CellQuery& q = queries[k];
    b.lat_station_deg.set(k, q.lat_station_deg);
    b.lon_station_deg.set(k, q.lon_station_deg);
    b.lat_cell_deg.set(k, q.lat_cell_deg);
    b.lon_cell_deg.set(k, q.lon_cell_deg);
    b.path.set(k, q.path);
  }
  b.station_lat_trig = start.station_lat;
  b.cell_lat_trig = start.cell_lat;
  b.day_angle_trig = start.day_angle_trig;
  b.day_angle_twice_trig = start.day_angle_twice;
  b.declination = start.declination;
}

// Geometry of the path from the station to each cell. A long path too long
// for a value ends its cell here.
void paths_to_cells(Batch& b) {
  for (int g = 0; g < b.groups; ++g) {
    // East longitudes and latitudes in radians.
    b.east_lon_station[g] = east_longitude(b.lon_station_deg[g]);
    b.east_lon_cell[g] = east_longitude(b.lon_cell_deg[g]);
    b.lat_station[g] = b.lat_station_deg[g] * k_rad;
    b.lat_cell[g] = b.lat_cell_deg[g] * k_rad;
    // Longitude difference, brought above 0 (never exactly 0).
    const Lanes difference = b.east_lon_station[g] - b.east_lon_cell[g] + 0.01f;
    b.lon_difference[g] = difference + (1.0f - lanes::sgn(difference)) * pi;
  }
  kept_sines(b.station_lat_trig, b.lat_station, b.cells, b.station_sine, b.station_cosine);
  kept_sines(b.cell_lat_trig, b.lat_cell, b.cells, b.cell_sine, b.cell_cosine);
  // Distance angle of the short path.
  each_cell(b.cells, [&](int k) { b.cos_lon_difference.set(k, std::cos(b.lon_difference.cell(k))); });
  for (int g = 0; g < b.groups; ++g)
    b.cos_dist[g] =
        b.station_sine[g] * b.cell_sine[g] + b.station_cosine[g] * b.cell_cosine[g] * b.cos_lon_difference[g];
  arc(b, Arc::cosine, b.cos_dist, b.dist, b.groups, b.cells);
  // The long path goes the other way round; beyond 32000 km there is no value.
  CellBits beyond = 0;
  for (int g = 0; g < b.groups; ++g) {
    const Mask long_path = b.path[g] == 2.0f;
    b.dist[g] = select(long_path, 2.0f * pi - b.dist[g], b.dist[g]);
    beyond |= cells_of(long_path & (earth_radius_km * b.dist[g] > longest_long_path_km), g);
  }
  b.with_value = b.cells & ~beyond;
}

// The path of a cell as the state keeps it (also from a cell without a value).
struct PathOfCell {
  float east_lon_station_rad, east_lon_cell_rad, lat_station_rad, lat_cell_rad, lon_difference_rad, cos_dist, dist_rad;
};
PathOfCell path_of(const Batch& b, int k) {
  return {b.east_lon_station.cell(k), b.east_lon_cell.cell(k), b.lat_station.cell(k), b.lat_cell.cell(k),
          b.lon_difference.cell(k),   b.cos_dist.cell(k),      b.dist.cell(k)};
}

// The cells with a value move to the first lanes, in order: the steps after
// the path take only them, and the cell before each is the lane before.
// The rest of their question goes straight to those lanes.
void keep_cells_with_a_value(Batch& b, const CellQuery* queries) {
  const auto take_rest_of_query = [&](int lane, const CellQuery& q) {
    b.month.set(lane, q.month);
    b.day.set(lane, q.day);
    b.local_time_h.set(lane, q.local_time_h);
    b.wolf.set(lane, q.wolf);
  };
  if (b.with_value == b.cells) {
    b.live = b.n;
    for (int k = 0; k < b.n; ++k) take_rest_of_query(k, queries[k]);
  } else {
    int to = 0;
    each_cell(b.with_value, [&](int k) {
      b.dist.set(to, b.dist.cell(k));
      b.lon_difference.set(to, b.lon_difference.cell(k));
      b.east_lon_station.set(to, b.east_lon_station.cell(k));
      b.station_sine.set(to, b.station_sine.cell(k));
      b.cell_sine.set(to, b.cell_sine.cell(k));
      b.cell_cosine.set(to, b.cell_cosine.cell(k));
      take_rest_of_query(to, queries[k]);
      ++to;
    });
    b.live = to;
  }
  b.live_groups = (b.live + lanes::width - 1) / lanes::width;
  b.live_cells = first_cells(b.live);
}

// Hops, elevation, secant, the sun's declination, the azimuth at the cell
// and the hop factor.
void path_factors(Batch& b, const CellMufState& start) {
  const int groups = b.live_groups;
  const CellBits cells = b.live_cells;
  // Hops of the F layer; elevation angle, at least 0.314 rad. The statement
  // ends at its first failed division, before the calls after it.
  for (int g = 0; g < groups; ++g) {
    b.hops[g] = lanes::floor(hops_per_radian * b.dist[g]) + 1.0f;
    b.x[g] = b.dist[g] / (b.hops[g] + 1.0f);
  }
  each_cell(cells, [&](int k) { b.tan_x.set(k, std::tan(b.x.cell(k))); });
  CellBits failed = 0;
  for (int g = 0; g < groups; ++g) failed |= cells_of((b.tan_x[g] == 0.0f) | ~lanes::finite(1.0f / b.tan_x[g]), g);
  failed &= cells;
  each_cell(cells & ~failed, [&](int k) { b.sin_x.set(k, std::sin(b.x.cell(k))); });
  for (int g = 0; g < groups; ++g) {
    const Lanes cosecant = 0.952f / b.sin_x[g];
    failed |= cells_of((b.sin_x[g] == 0.0f) | ~lanes::finite(cosecant), g) & cells;
    b.elevation_arg[g] = 1.0f / b.tan_x[g] - cosecant;
  }
  each_cell(cells & ~failed, [&](int k) { b.elevation.set(k, std::atan(b.elevation_arg.cell(k))); });
  keep_from_cell_before(b.elevation, failed, start.elevation_rad, as_before);
  for (int g = 0; g < groups; ++g) b.elevation[g] = lanes::greater_of(lanes::splat(0.314f), b.elevation[g]);

  // Secant factor of the layer.
  each_cell(cells, [&](int k) { b.cos_elevation.set(k, std::cos(b.elevation.cell(k))); });
  failed = 0;
  for (int g = 0; g < groups; ++g) {
    const Lanes cos_e = b.cos_elevation[g];
    const Lanes root_arg = 1.0f - 0.965f * (cos_e * cos_e);
    const Lanes root = lanes::sqrt(root_arg);
    b.secant[g] = 1.0f / root;
    failed |= cells_of((root_arg < 0.0f) | (root == 0.0f) | ~lanes::finite(b.secant[g]), g);
  }
  keep_from_cell_before(b.secant, failed & cells, start.secant, as_before);

  // Day angle, the sun's declination reversed, and the time correction.
  for (int g = 0; g < groups; ++g) {
    b.day_angle[g] = (30.4f * b.month[g] + b.day[g]) * 0.0172f - 0.52288f;
    b.day_angle_twice[g] = 2.0f * b.day_angle[g];
  }
  kept_sines(b.day_angle_trig, b.day_angle, cells, b.day_sine, b.day_cosine);
  kept_sines(b.day_angle_twice_trig, b.day_angle_twice, cells, b.twice_sine, b.twice_cosine);
  for (int g = 0; g < groups; ++g) {
    b.neg_declination[g] = 0.409f * b.day_cosine[g];
    b.noon_correction[g] = 0.13f * b.day_sine[g] + 0.156f * b.twice_sine[g];
  }

  // Cosine of the azimuth at the cell; 0 where the direction is undefined.
  each_cell(cells, [&](int k) {
    const float dist = b.dist.cell(k);  // read once, so that both come from one sincosf
    b.sin_dist.set(k, std::sin(dist));
    b.cos_dist_angle.set(k, std::cos(dist));
  });
  failed = 0;
  for (int g = 0; g < groups; ++g) {
    const Lanes across = b.sin_dist[g] * b.cell_cosine[g];
    const Lanes azimuth = (b.station_sine[g] - b.cos_dist_angle[g] * b.cell_sine[g]) / across;
    b.cell_azimuth_cos[g] = select(across == 0.0f, 0.0f, azimuth);
    failed |= cells_of((across != 0.0f) & ~lanes::finite(azimuth), g);
  }
  keep_from_cell_before(b.cell_azimuth_cos, failed & cells, start.cell_azimuth_cos, as_before);

  // Hop factor (its sine where the root fails); fraction of the path from
  // the cell to the first control point.
  for (int g = 0; g < groups; ++g) b.hop_arg[g] = 2.5f * b.dist[g] / b.hops[g];
  each_cell(cells, [&](int k) { b.hop_factor.set(k, std::sin(b.hop_arg.cell(k))); });
  for (int g = 0; g < groups; ++g) {
    const Lanes sine = b.hop_factor[g];
    b.hop_factor[g] = select(sine < 0.0f, sine, 2.5f * lanes::sqrt(sine) * sine + 1.0f);
    b.fraction[g] = 1.0f - 0.5f / b.hops[g];
  }
}

// First pass: where each control point lies and its F layer through the day.
// Point 0 lies the fraction f from the cell, point 1 the rest; a value that
// point 0 keeps comes from point 1 of the cell before.
void control_points(Batch& b, const CellMufState& start) {
  const int groups = b.live_groups;
  const CellBits cells = b.live_cells;
  for (int g = 0; g < groups; ++g) {
    b.along[0][g] = b.dist[g] * b.fraction[g];
    b.along[1][g] = b.dist[g] * (1.0f - b.fraction[g]);
  }
  for (int j = 0; j < point_count; ++j) {
    each_cell(cells, [&](int k) {
      const float along = b.along[j].cell(k);
      b.cos_along[j].set(k, std::cos(along));
      b.sin_along[j].set(k, std::sin(along));
    });
  }
  // Latitude of the point.
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g)
      b.sine_lat[j][g] =
          b.cos_along[j][g] * b.cell_sine[g] + b.sin_along[j][g] * b.cell_cosine[g] * b.cell_azimuth_cos[g];
    arc(b, Arc::sine, b.sine_lat[j], b.lat[j], groups, cells);
    each_cell(cells, [&](int k) { b.cos_lat[j].set(k, std::cos(b.lat[j].cell(k))); });
  }
  // Longitude offset from the cell.
  PointCells failed{};
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes across = b.cell_cosine[g] * b.cos_lat[j][g];
      b.lon_arg[j][g] = (b.cos_along[j][g] - b.cell_sine[g] * b.sine_lat[j][g]) / across;
      failed[j] |= cells_of((across == 0.0f) | ~lanes::finite(b.lon_arg[j][g]), g) & cells;
    }
  }
  keep_from_point_before(b.lon_arg, failed, start.lon_arg, as_before_at_point);
  b.lon_arg_left = b.lon_arg[1].cell(b.live - 1);
  for (int j = 0; j < point_count; ++j) arc(b, Arc::cosine, b.lon_arg[j], b.lon_offset[j], groups, cells);
  // Longitude of the point (above 2pi loses 2pi, exactly 2pi loses pi), and
  // its local noon.
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes offset = pi - lanes::sgn(pi - b.along[j][g]) * (pi - b.lon_offset[j][g]);
      b.lon_offset[j][g] = offset;
      Lanes lon = lanes::sgn(b.lon_difference[g] - pi) * lanes::sgn(pi - b.dist[g]) * offset + b.lon_difference[g] +
                  b.east_lon_station[g] - 0.001f;
      lon = lon - (1.0f - lanes::sgn(2.0f * pi - lon)) * pi;
      b.lon[j][g] = lon;
      const Lanes noon = 3.82f * lon + b.noon_correction[g] + 12.0f;
      b.noon[j][g] = select(noon > 24.0f, noon - 24.0f, noon);
      b.noon_angle[j][g] = b.lat[j][g] + b.neg_declination[g];
    }
    each_cell(cells, [&](int k) { b.cos_noon[j].set(k, std::cos(b.noon_angle[j].cell(k))); });
  }
  // No daylight: sunrise, sunset and the factors stay as they were.
  for (int j = 0; j < point_count; ++j) {
    b.lit[j] = 0;
    for (int g = 0; g < groups; ++g) b.lit[j] |= cells_of(~(b.cos_noon[j][g] <= -0.26f), g);
    b.lit[j] &= cells;
  }
  // Day length: its argument is the elevation argument x until a lit point
  // sets it.
  kept_sines(b.declination, b.neg_declination, b.lit[0] | b.lit[1], b.declination_sine, b.declination_cosine);
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes across = b.declination_cosine[g] * b.cos_lat[j][g] + 0.001f;
      const Lanes arg = (b.declination_sine[g] * b.sine_lat[j][g] - 0.26f) / across;
      const Mask sets = mask_of(b.lit[j], g) & (across != 0.0f) & lanes::finite(arg);
      b.day_arg[j][g] = select(sets, arg, j == 0 ? b.x[g] : b.day_arg[0][g]);
      // At x = +-1 its limit, 0 or 24 hours.
      const Lanes x = b.day_arg[j][g];
      const Lanes root_arg = lanes::abs(1.0f - x * x);
      b.day_length_arg[j][g] = x / lanes::sqrt(root_arg);
    }
    CellBits limit = 0;
    for (int g = 0; g < groups; ++g) {
      const Lanes x = b.day_arg[j][g];
      limit |= cells_of(lanes::abs(1.0f - x * x) == 0.0f, g);
    }
    each_cell(b.lit[j] & ~limit, [&](int k) { b.day_length_atan[j].set(k, std::atan(b.day_length_arg[j].cell(k))); });
    for (int g = 0; g < groups; ++g) {
      const Lanes x = b.day_arg[j][g];
      const Lanes length =
          select(mask_of(limit, g), select(x > 0.0f, 0.0f, 24.0f), 12.0f - 24.0f * b.day_length_atan[j][g] / pi);
      b.day_length[j][g] = select(mask_of(b.lit[j], g), length, 0.0f);
    }
  }
  // Sunrise and sunset; day factor and night factor.
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes half = b.day_length[j][g] / 2.0f;
      const Lanes rise = b.noon[j][g] - half;
      b.rise[j][g] = select(rise < 0.0f, rise + 24.0f, rise);
      const Lanes set = b.noon[j][g] + half;
      b.set[j][g] = select(set > 24.0f, set - 24.0f, set);
      b.day_factor[j][g] = lanes::abs(b.cos_noon[j][g]);
    }
    const CellControlPoint& kept = start.points[j];
    CellControlPoint& left = b.points_left[j];
    left.rise_h = left_by_cells(b.rise[j], b.lit[j], kept.rise_h);
    left.set_h = left_by_cells(b.set[j], b.lit[j], kept.set_h);
    left.day_factor = left_by_cells(b.day_factor[j], b.lit[j], kept.day_factor);
    // K^8 of a factor that is never negative: power() fails only beyond single precision.
    each_cell(b.lit[j], [&](int k) { b.night_power[j].set(k, std::pow(b.day_factor[j].cell(k), 8.0f)); });
    CellBits failed_power = 0;
    for (int g = 0; g < groups; ++g) {
      const Lanes factor = 9.7f * b.night_power[j][g];
      b.night_factor[j][g] = lanes::greater_of(lanes::splat(0.1f), factor);
      failed_power |= cells_of(~lanes::finite(b.night_power[j][g]), g);
    }
    failed_power &= b.lit[j];
    if (failed_power == 0) {
      left.night_factor = left_by_cells(b.night_factor[j], b.lit[j], kept.night_factor);
    } else {
      // A failed power keeps the factor of the cell before, at least 0.1 here.
      const CellBits lit = b.lit[j];
      keep_from_cell_before(b.night_factor[j], (cells & ~lit) | failed_power, kept.night_factor,
                            [&](int k, float before) { return has(lit, k) && before < 0.1f ? 0.1f : before; });
      left.night_factor = b.night_factor[j].cell(b.live - 1);
    }
  }
  // F-layer base: raised for days up to 12 hours; with the sunspots.
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes dl = b.day_length[j][g];
      const Lanes base = 0.75f * b.hop_factor[g];
      const Lanes raised = select(lanes::floor(12.0f / dl) >= 1.0f, base * 12.0f / dl, base);
      b.layer_base[j][g] = select(dl == 0.0f, base, raised) * (1.0f + b.wolf[g] / 100.0f);
    }
  }
  // Geomagnetic latitude and the seasonal amplitude.
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) b.geomagnetic_arg[j][g] = b.lon[j][g] + 0.35f;
    each_cell(cells, [&](int k) { b.geomagnetic_sine[j].set(k, std::sin(b.geomagnetic_arg[j].cell(k))); });
    CellBits high = 0;
    for (int g = 0; g < groups; ++g) {
      b.geomagnetic[j][g] = lanes::abs(0.21f * b.geomagnetic_sine[j][g] + b.lat[j][g]);
      high |= cells_of(b.geomagnetic[j][g] >= pi / 4.0f, g);
    }
    each_cell(high & cells, [&](int k) { b.cos_geomagnetic[j].set(k, std::cos(4.0f * b.geomagnetic[j].cell(k))); });
    for (int g = 0; g < groups; ++g) {
      const Mask is_high = mask_of(high, g);
      b.layer_base[j][g] =
          select(is_high, b.layer_base[j][g] * (0.9f - 0.1f * b.cos_geomagnetic[j][g]), b.layer_base[j][g]);
      b.amplitude[j][g] = select(is_high, 0.2f, 0.5f);
    }
    each_cell(cells, [&](int k) { b.seasonal_sine[j].set(k, std::sin(4.0f * b.geomagnetic[j].cell(k))); });
    for (int g = 0; g < groups; ++g) b.seasonal[j][g] = b.amplitude[j][g] * b.seasonal_sine[j][g];
  }
  // Ratio, night carry and day floor; none in polar night. The exponent of
  // the carry is kept through a point without day (and a failed division).
  PointCells with_day{}, failed_exponent{};
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes dl = b.day_length[j][g];
      const Lanes nf = b.night_factor[j][g];
      const Mask has_day = dl != 0.0f;
      b.ratio[j][g] = select(has_day, pi * nf / dl, 0.0f);
      const Lanes exponent = dl / nf;
      b.exponent[j][g] = lanes::less_of(lanes::splat(85.0f), exponent);
      with_day[j] |= cells_of(has_day, g);
      failed_exponent[j] |= cells_of(has_day & ((nf == 0.0f) | ~lanes::finite(exponent)), g);
    }
    with_day[j] &= cells;
    failed_exponent[j] &= cells;
  }
  if ((failed_exponent[0] | failed_exponent[1]) == 0) {
    b.exponent_left = left_by_points(b.exponent, with_day, start.exponent);
  } else {
    const PointCells keeping = {(cells & ~with_day[0]) | failed_exponent[0],
                                (cells & ~with_day[1]) | failed_exponent[1]};
    keep_from_point_before(b.exponent, keeping, start.exponent, [&](int k, int j, float before) {
      return has(with_day[j], k) && before > 85.0f ? 85.0f : before;
    });
    b.exponent_left = b.exponent[1].cell(b.live - 1);
  }
  for (int j = 0; j < point_count; ++j) {
    each_cell(with_day[j], [&](int k) { b.exp_decay[j].set(k, std::exp(-b.exponent[j].cell(k))); });
    for (int g = 0; g < groups; ++g) {
      const Mask has_day = mask_of(with_day[j], g);
      b.night_carry[j][g] = select(has_day, b.day_factor[j][g] * b.ratio[j][g] * (b.exp_decay[j][g] + 1.0f), 0.0f);
      b.day_floor_arg[j][g] = b.day_length[j][g] / 2.0f - 12.0f;
    }
    each_cell(with_day[j], [&](int k) { b.exp_day_floor[j].set(k, std::exp(b.day_floor_arg[j].cell(k))); });
    for (int g = 0; g < groups; ++g)
      b.day_floor[j][g] = select(mask_of(with_day[j], g), b.night_carry[j][g] * b.exp_day_floor[j][g], 0.0f);
  }
}

// Second pass at both control points of each cell: their MUF and LUF at the
// time HL.
void layers_at_time(Batch& b, const CellMufState& start) {
  const int groups = b.live_groups;
  const CellBits cells = b.live_cells;
  // Day or night at the time HL, and the phase since sunrise or sunset.
  PointCells by_day{}, by_night{}, failed_v{}, failed_q{};
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes hl = b.local_time_h[g];
      const Lanes dl = b.day_length[j][g];
      const Lanes rise = b.rise[j][g];
      const Lanes set = b.set[j][g];
      const Mask day = select(set >= rise, (hl - rise) * (set - hl) > 0.0f, (hl - set) * (rise - hl) <= 0.0f);
      const Mask has_day = dl != 0.0f;
      by_day[j] |= cells_of(has_day & day, g);
      by_night[j] |= cells_of(has_day & ~day, g);
      // Day: phase since sunrise.
      const Lanes day_hour = select(rise > hl, hl + 24.0f, hl);
      const Lanes day_q = pi * (day_hour - rise) / dl;
      const Lanes v = (rise - day_hour) / b.night_factor[j][g];
      b.v[j][g] = lanes::greater_of(lanes::splat(-85.0f), lanes::less_of(lanes::splat(85.0f), v));
      failed_v[j] |= cells_of(has_day & day & ((b.night_factor[j][g] == 0.0f) | ~lanes::finite(v)), g);
      // Night: phase since sunset, the layer decaying.
      const Lanes night_hour = select(set > hl, hl + 24.0f, hl);
      const Lanes night_q = pi * (night_hour - set) / (24.0f - dl);
      failed_q[j] |= cells_of(has_day & ~day & ((24.0f - dl == 0.0f) | ~lanes::finite(night_q)), g);
      b.hour[j][g] = select(day, day_hour, night_hour);
      b.q[j][g] = select(day, day_q, night_q);
      b.night_arg[j][g] = (set - night_hour) / 2.0f;
    }
    by_day[j] &= cells;
    by_night[j] &= cells;
    failed_v[j] &= cells;
    failed_q[j] &= cells;
  }
  const PointCells has_day = {by_day[0] | by_night[0], by_day[1] | by_night[1]};
  b.hour_left = left_by_points(b.hour, has_day, start.hour);
  if ((failed_v[0] | failed_v[1]) != 0) {
    // A failed division keeps the v of the point before, within +-85.
    const PointCells keeping = {(cells & ~by_day[0]) | failed_v[0], (cells & ~by_day[1]) | failed_v[1]};
    keep_from_point_before(b.v, keeping, start.v, [&](int k, int j, float before) {
      if (!has(by_day[j], k)) return before;
      return before < -85.0f ? -85.0f : (before > 85.0f ? 85.0f : before);
    });
    b.v_left = b.v[1].cell(b.live - 1);
  } else {
    b.v_left = left_by_points(b.v, {by_day[0] & ~failed_v[0], by_day[1] & ~failed_v[1]}, start.v);
  }
  for (int j = 0; j < point_count; ++j) {
    each_cell(by_day[j], [&](int k) {
      const float phase_q = b.q[j].cell(k);
      b.sin_q[j].set(k, std::sin(phase_q));
      b.cos_q[j].set(k, std::cos(phase_q));
      b.exp_v[j].set(k, std::exp(b.v[j].cell(k)));
    });
    each_cell(by_night[j], [&](int k) { b.exp_night[j].set(k, std::exp(b.night_arg[j].cell(k))); });
  }
  // The phase q left after a point: its own by day, 0 after a night, the one
  // before where the point has no day. A night whose division fails reads
  // the one before.
  for (int j = 0; j < point_count; ++j)
    for (int g = 0; g < groups; ++g) b.q_after[j][g] = select(mask_of(by_night[j], g), 0.0f, b.q[j][g]);
  const bool any_failed_q = (failed_q[0] | failed_q[1]) != 0;
  if (any_failed_q) {
    keep_from_point_before(b.q_after, {cells & ~has_day[0], cells & ~has_day[1]}, start.q, as_before_at_point);
    for (int g = 0; g < groups; ++g) {
      b.q_before[0][g] = b.q_after[1][g];
      b.q_before[1][g] = b.q_after[0][g];
    }
    for (int k = 0; k < b.live; ++k) b.q_before[0].set(k, k == 0 ? start.q : b.q_after[1].cell(k - 1));
    b.q_left = b.q_after[1].cell(b.live - 1);
  } else {
    b.q_left = left_by_points(b.q_after, has_day, start.q);
  }
  for (int j = 0; j < point_count; ++j) {
    for (int g = 0; g < groups; ++g) {
      const Lanes rise = b.rise[j][g];
      const Lanes since_rise = b.hour[j][g] - rise;
      const Lanes seasonal_sign = lanes::sgn(b.seasonal[j][g]) + 1.0f;
      // Day.
      Lanes day_y = b.day_factor[j][g] * (b.sin_q[j][g] + b.ratio[j][g] * (b.exp_v[j][g] - b.cos_q[j][g]));
      day_y = lanes::greater_of(b.day_floor[j][g], day_y);
      const Lanes ramp = select(since_rise <= ramp_h, (pi / 2.0f) * since_rise / ramp_h, pi / 2.0f);
      const Lanes day_phase = seasonal_sign * ramp;
      // Night.
      const Lanes night_y = b.night_carry[j][g] * b.exp_night[j][g];
      const Lanes q = any_failed_q ? select(mask_of(failed_q[j], g), b.q_before[j][g], b.q[j][g]) : b.q[j][g];
      const Lanes night_phase = (pi - q) * seasonal_sign * 0.25f + q;
      const Mask day = mask_of(by_day[j], g);
      const Mask night = mask_of(by_night[j], g);
      b.layer_y[j][g] = select(day, day_y, select(night, night_y, 0.0f));
      b.phase[j][g] = select(day, day_phase, select(night, night_phase, pi / 2.0f));
      b.sin_q[j][g] = select(day, b.sin_q[j][g], 0.0f);
    }
  }
  // MUF of the point; a failed root keeps the MUF the point before left.
  PointCells failed_root{};
  for (int j = 0; j < point_count; ++j) {
    each_cell(cells, [&](int k) { b.sin_phase[j].set(k, std::sin(b.phase[j].cell(k))); });
    for (int g = 0; g < groups; ++g) {
      const Lanes ratio = b.ratio[j][g];
      const Lanes inner = b.layer_y[j][g] / (ratio * ratio + 1.0f);
      const Lanes outer = 45.0f * lanes::sqrt(inner) + 7.0f;
      const Lanes factor = 1.2f * b.layer_base[j][g] * (b.seasonal[j][g] * b.sin_phase[j][g] + 1.0f);
      b.muf[j][g] = factor * lanes::sqrt(outer);
      failed_root[j] |= cells_of((inner < 0.0f) | (outer < 0.0f), g) & cells;
    }
  }
  if ((failed_root[0] | failed_root[1]) != 0) {
    keep_from_point_before(b.muf, failed_root, start.layer_muf, [&](int k, int j, float before) {
      return 1.2f * b.layer_base[j].cell(k) * (b.seasonal[j].cell(k) * b.sin_phase[j].cell(k) + 1.0f) * before;
    });
  }
  b.layer_muf_left = b.muf[1].cell(b.live - 1);
  for (int g = 0; g < groups; ++g) {
    const Lanes first = lanes::less_of(b.muf[0][g], lanes::splat(100.0f));
    b.muf_min[g] = lanes::less_of(b.muf[1][g], first);
  }
  // Absorption index from the sun's height; only a day pass leaves q other
  // than 0, and its phase is the sun's angle. (After a night q is 0, which
  // a day length that is not a number still multiplies into a NaN, not 0.)
  PointCells with_sun_height{};
  for (int j = 0; j < point_count; ++j) {
    CellBits with_sun = 0;
    for (int g = 0; g < groups; ++g) {
      const Lanes z = b.day_factor[j][g] * b.sin_q[j][g];
      b.sun_height[j][g] = z;
      with_sun |= cells_of(b.day_length[j][g] * b.q_after[j][g] != 0.0f, g);
      b.zenith_ratio[j][g] = lanes::sqrt(1.0f - z * z) / z;
    }
    with_sun_height[j] = with_sun & has_day[j];
    const CellBits active = with_sun_height[j];
    // The arc tangent is called only where the root and the division hold.
    CellBits zenith_called = 0;
    for (int g = 0; g < groups; ++g) {
      const Lanes z = b.sun_height[j][g];
      zenith_called |=
          cells_of((z <= 0.174f) & ~(1.0f - z * z < 0.0f) & (z != 0.0f) & lanes::finite(b.zenith_ratio[j][g]), g);
    }
    each_cell(active & zenith_called, [&](int k) { b.zenith_atan[j].set(k, std::atan(b.zenith_ratio[j].cell(k))); });
    // The power of the zenith angle past 76 degrees, or of the height itself.
    // power() fails before its call on a base below 0 (the exponents are not
    // whole), and on 0 to the negative exponent.
    CellBits powered = 0;
    for (int g = 0; g < groups; ++g) {
      const Lanes z = b.sun_height[j][g];
      const Mask low = z <= 0.174f;
      const Lanes base = select(low, b.zenith_atan[j][g] * 180.0f / pi - 76.0f, z);
      b.absorption_base[j][g] = base;
      b.absorption_exponent[j][g] = select(low, -0.4f, 0.3f);
      const Mask fails_before = (base < 0.0f) | (low & (~mask_of(zenith_called, g) | (base == 0.0f)));
      powered |= cells_of(~fails_before, g);
    }
    powered &= active;
    each_cell(powered, [&](int k) {
      b.absorption_power[j].set(k, std::pow(b.absorption_base[j].cell(k), b.absorption_exponent[j].cell(k)));
    });
    for (int g = 0; g < groups; ++g) {
      const Lanes power = b.absorption_power[j][g];
      b.absorption[j][g] = select(mask_of(powered, g) & lanes::finite(power), power, 0.2f);
    }
  }
  b.sun_height_left = left_by_points(b.sun_height, with_sun_height, start.sun_height);
  // LUF of the point; the whole LUF and MUF, blended.
  for (int g = 0; g < groups; ++g) {
    Lanes luf_max = lanes::splat(0.0f);
    for (int j = 0; j < point_count; ++j) {
      const Lanes luf = (0.00544f * b.wolf[g] + 3.4f) * b.absorption[j][g] * b.secant[g];
      const Lanes e = 1.33f * luf - 3.31f;
      b.luf[j][g] = select(luf <= 7.0f, 0.91f * luf - 0.37f, e * e / 7.0f);
      luf_max = lanes::greater_of(b.luf[j][g], luf_max);
    }
    b.luf_max[g] = luf_max;
    const Lanes luf_whole = lanes::floor(luf_max + 0.5f);
    const Lanes muf_whole = lanes::floor(0.78740157f * b.muf_min[g] - 2.6062992f);
    b.luf_whole[g] = luf_whole;
    b.muf_whole[g] = muf_whole;
    // The blend (blend_muf_luf) on the lanes.
    Lanes value = 1.11f * ((muf_whole + luf_whole) / 2.0f + luf_whole) / 2.0f;
    value = lanes::less_of(muf_whole, value);
    value = select(value <= luf_whole, 0.0f, value);
    b.value[g] = select(luf_whole >= muf_whole, 0.0f, value);
  }
}

// What the last cell with a value leaves in the state, apart from its path.
void leave_last_cell(const Batch& b, CellMufState& state) {
  const int k = b.live - 1;
  for (int j = 0; j < point_count; ++j) {
    CellControlPoint& p = state.points[j];
    p.day_length_h = b.day_length[j].cell(k);
    p.rise_h = b.points_left[j].rise_h;
    p.set_h = b.points_left[j].set_h;
    p.day_factor = b.points_left[j].day_factor;
    p.night_factor = b.points_left[j].night_factor;
    p.layer_base = b.layer_base[j].cell(k);
    p.seasonal = b.seasonal[j].cell(k);
    p.ratio = b.ratio[j].cell(k);
    p.night_carry = b.night_carry[j].cell(k);
    p.day_floor = b.day_floor[j].cell(k);
  }
  state.hops = b.hops.cell(k);
  state.x = b.day_arg[1].cell(k);
  state.elevation_rad = b.elevation.cell(k);
  state.secant = b.secant.cell(k);
  state.day_angle = b.day_angle.cell(k);
  state.neg_declination_rad = b.neg_declination.cell(k);
  state.noon_correction_h = b.noon_correction.cell(k);
  state.cell_azimuth_cos = b.cell_azimuth_cos.cell(k);
  state.hop_factor = b.hop_factor.cell(k);
  // The fraction as the second point leaves it: 1 - (1 - f).
  state.fraction = 1.0f - (1.0f - b.fraction.cell(k));
  state.sine_lat = b.sine_lat[1].cell(k);
  state.lat_rad = b.lat[1].cell(k);
  state.lon_arg = b.lon_arg_left;
  state.lon_offset_rad = b.lon_offset[1].cell(k);
  state.lon_rad = b.lon[1].cell(k);
  state.noon_h = b.noon[1].cell(k);
  state.geomagnetic_rad = b.geomagnetic[1].cell(k);
  state.amplitude = b.amplitude[1].cell(k);
  state.exponent = b.exponent_left;
  state.muf_min = b.muf_min.cell(k);
  state.luf_max = b.luf_max.cell(k);
  state.layer_y = b.layer_y[1].cell(k);
  state.phase_rad = b.phase[1].cell(k);
  state.hour = b.hour_left;
  state.q = b.q_left;
  state.v = b.v_left;
  state.layer_muf = b.layer_muf_left;
  state.absorption = b.absorption[1].cell(k);
  state.sun_height = b.sun_height_left;
  state.luf = b.luf[1].cell(k);
  state.luf_whole = b.luf_whole.cell(k);
  state.muf_whole = b.muf_whole.cell(k);
  state.value = b.value.cell(k);
  state.day_angle_trig = b.day_angle_trig;
  state.day_angle_twice = b.day_angle_twice_trig;
  state.declination = b.declination;
}

// A batch of at most batch_cells cells.
void cells_in_step(CellMufState& state, const CellQuery* queries, float* values, int n) {
  Batch& b = batch_of_this_thread();
  take_queries(b, state, queries, n);
  paths_to_cells(b);
  // The state the last cell leaves: a cell without a value leaves its path
  // and, for the rest, what the cell before it left.
  const PathOfCell path = path_of(b, n - 1);
  keep_cells_with_a_value(b, queries);
  if (b.live > 0) {
    path_factors(b, state);
    control_points(b, state);
    layers_at_time(b, state);
  }
  int lane = 0;
  for (int k = 0; k < n; ++k) values[k] = has(b.with_value, k) ? b.value.cell(lane++) : 0.0f;
  if (b.live > 0) leave_last_cell(b, state);
  state.east_lon_station_rad = path.east_lon_station_rad;
  state.east_lon_cell_rad = path.east_lon_cell_rad;
  state.lat_station_rad = path.lat_station_rad;
  state.lat_cell_rad = path.lat_cell_rad;
  state.lon_difference_rad = path.lon_difference_rad;
  state.cos_dist = path.cos_dist;
  state.dist_rad = path.dist_rad;
  state.station_lat = b.station_lat_trig;
  state.cell_lat = b.cell_lat_trig;
}
}  // namespace

void cell_muf_cells(CellMufState& state, std::span<const CellQuery> queries, std::span<float> values) {
  for (std::size_t from = 0; from < queries.size(); from += batch_cells) {
    const std::size_t n = std::min<std::size_t>(batch_cells, queries.size() - from);
    cells_in_step(state, queries.data() + from, values.data() + from, static_cast<int>(n));
  }
}

float cell_muf(CellMufState& state, const CellQuery& query) {
  float value = 0.0f;
  cell_muf_cells(state, std::span<const CellQuery>(&query, 1), std::span<float>(&value, 1));
  return value;
}

float blend_muf_luf(float muf_mhz, float luf_mhz) {
  float value = 1.11f * ((muf_mhz + luf_mhz) / 2.0f + luf_mhz) / 2.0f;
  if (value > muf_mhz) value = muf_mhz;
  if (value <= luf_mhz) value = 0.0f;
  if (luf_mhz >= muf_mhz) value = 0.0f;
  return value;
}

}  // namespace soltraza::propagation
