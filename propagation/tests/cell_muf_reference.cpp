// The previous form of the map cell model (see cell_muf_reference.h), as it
// stood: kept unchanged, so that it stays the definition of every value.
#include "propagation/tests/cell_muf_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

#include "propagation/model_math.h"

namespace soltraza::propagation::reference {

namespace {

constexpr float k_rad = radians_per_degree;

// East longitude in radians of a west-positive longitude in degrees:
// (360 - lon) for lon above 0.001, -lon below.
float east_longitude(float lon_deg) { return (180.0f + 180.0f * sgn(lon_deg - 0.001f) - lon_deg) * k_rad; }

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

// Day length from its argument x; at x = +-1 its limit, 0 or 24 hours.
float cell_day_length(float x) {
  const float root_arg = std::fabs(1.0f - x * x);
  if (root_arg == 0.0f) return x > 0.0f ? 0.0f : 24.0f;
  return 12.0f - 24.0f * std::atan(x / std::sqrt(root_arg)) / pi;
}

float blend_muf_luf(float muf_mhz, float luf_mhz) {
  float value = 1.11f * ((muf_mhz + luf_mhz) / 2.0f + luf_mhz) / 2.0f;
  if (value > muf_mhz) value = muf_mhz;
  if (value <= luf_mhz) value = 0.0f;
  if (luf_mhz >= muf_mhz) value = 0.0f;
  return value;
}

// The cells are computed in step, a few dozen at a time: each step of the
// method for every cell of the batch, then the next step, so that the calls
// of different cells, which do not wait for each other, overlap. Cell k
// works in its own copy of the state; a value the method keeps from the cell
// before (a step that fails, a point in polar night) is taken from the last
// cell before it that ran that step, or from the state the batch began with,
// so every cell sees exactly what it would see one after the other.
constexpr int batch_cells = 32;
static_assert(std::is_trivially_copyable_v<CellMufState> && std::is_trivially_destructible_v<CellMufState>);
constexpr int point_count = 2;

// The working states of the cells of a batch, made once for each thread:
// every step writes (or takes from the cell before) every value it keeps, so
// what a cell's slot held before is never read.
CellMufState* working_cells() {
  thread_local CellMufState cells[batch_cells];
  return cells;
}

struct Batch {
  Batch(const CellMufState& state, const CellQuery* cell_queries, int count)
      : start(state), queries(cell_queries), n(count), cells(working_cells()) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  const CellMufState& start;  // the state before the batch
  const CellQuery* queries;
  int n = 0;
  CellMufState* cells;
  bool live[batch_cells];             // false for a long path too long for a value (set by paths_to_cells)
  int last_live_before[batch_cells];  // index of the live cell before k, -1 none (likewise)
  bool any_live = false;

  // The state the cell before k left (the last live one), as far as the
  // steps run so far go.
  const CellMufState& before(int k) const {
    const int i = last_live_before[k];
    return i < 0 ? start : cells[i];
  }
  // The kept sines and cosines come from the cell just before, live or not.
  const CellMufState& previous(int k) const { return k == 0 ? start : cells[k - 1]; }
  template <class Step>
  void each(Step&& step) {
    for (int k = 0; k < n; ++k)
      if (live[k]) step(cells[k], queries[k], k);
  }
};

// Geometry of the path from the station to each cell. A long path too long
// for a value ends its cell here.
void paths_to_cells(Batch& b) {
  for (int k = 0; k < b.n; ++k) {
    CellMufState& st = b.cells[k];
    const CellQuery& q = b.queries[k];
    b.live[k] = true;
    // East longitudes and latitudes in radians.
    st.east_lon_station_rad = east_longitude(q.lon_station_deg);
    st.east_lon_cell_rad = east_longitude(q.lon_cell_deg);
    st.lat_station_rad = q.lat_station_deg * k_rad;
    st.lat_cell_rad = q.lat_cell_deg * k_rad;
    // Longitude difference, brought above 0 (never exactly 0).
    st.lon_difference_rad = st.east_lon_station_rad - st.east_lon_cell_rad + 0.01f;
    st.lon_difference_rad = st.lon_difference_rad + (1.0f - sgn(st.lon_difference_rad)) * pi;
  }
  for (int k = 0; k < b.n; ++k) {
    CellMufState& st = b.cells[k];
    st.station_lat = b.previous(k).station_lat;
    st.cell_lat = b.previous(k).cell_lat;
    sine_cosine(st.station_lat, st.lat_station_rad);
    sine_cosine(st.cell_lat, st.lat_cell_rad);
  }
  // Distance angle of the short path.
  float cos_lon_difference[batch_cells];
  for (int k = 0; k < b.n; ++k) cos_lon_difference[k] = std::cos(b.cells[k].lon_difference_rad);
  for (int k = 0; k < b.n; ++k) {
    CellMufState& st = b.cells[k];
    st.cos_dist =
        st.station_lat.sine * st.cell_lat.sine + st.station_lat.cosine * st.cell_lat.cosine * cos_lon_difference[k];
  }
  for (int k = 0; k < b.n; ++k) b.cells[k].dist_rad = acs(b.cells[k].cos_dist);
  // The long path goes the other way round; beyond 32000 km there is no value.
  int last_live = -1;
  for (int k = 0; k < b.n; ++k) {
    CellMufState& st = b.cells[k];
    if (b.queries[k].path == 2.0f) {
      st.dist_rad = 2.0f * pi - st.dist_rad;
      if (earth_radius_km * st.dist_rad > longest_long_path_km) b.live[k] = false;
    }
    b.last_live_before[k] = last_live;
    if (b.live[k]) last_live = k;
  }
  b.any_live = last_live >= 0;
  if (!b.any_live) return;
  // Hops of the F layer; elevation angle, at least 0.314 rad.
  b.each([&](CellMufState& st, const CellQuery&, int) {
    st.hops = std::floor(hops_per_radian * st.dist_rad) + 1.0f;
    st.x = st.dist_rad / (st.hops + 1.0f);
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    st.elevation_rad = b.before(k).elevation_rad;
    run_step([&] { st.elevation_rad = std::atan(divide(1.0f, std::tan(st.x)) - divide(0.952f, std::sin(st.x))); });
    if (st.elevation_rad < 0.314f) st.elevation_rad = 0.314f;
  });
  // Secant factor of the layer.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    st.secant = b.before(k).secant;
    run_step([&] {
      const float cos_e = std::cos(st.elevation_rad);
      st.secant = divide(1.0f, square_root(1.0f - 0.965f * (cos_e * cos_e)));
    });
  });
  // Day angle, the sun's declination reversed, and the time correction.
  b.each([&](CellMufState& st, const CellQuery& q, int k) {
    st.day_angle = (30.4f * q.month + q.day) * 0.0172f - 0.52288f;
    st.day_angle_trig = b.before(k).day_angle_trig;
    st.day_angle_twice = b.before(k).day_angle_twice;
    const auto& day = sine_cosine(st.day_angle_trig, st.day_angle);
    st.neg_declination_rad = 0.409f * day.cosine;
    st.noon_correction_h = 0.13f * day.sine + 0.156f * sine_cosine(st.day_angle_twice, 2.0f * st.day_angle).sine;
  });
  // Cosine of the azimuth at the cell; 0 where the direction is undefined.
  float sin_a[batch_cells], cos_a[batch_cells];
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    sin_a[k] = std::sin(st.dist_rad);
    cos_a[k] = std::cos(st.dist_rad);
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    const float across = sin_a[k] * st.cell_lat.cosine;
    st.cell_azimuth_cos = b.before(k).cell_azimuth_cos;
    if (across == 0.0f) {
      st.cell_azimuth_cos = 0.0f;
    } else {
      run_step([&] { st.cell_azimuth_cos = divide(st.station_lat.sine - cos_a[k] * st.cell_lat.sine, across); });
    }
  });
  // Hop factor; fraction of the path from the cell to the first control point.
  b.each([&](CellMufState& st, const CellQuery&, int) { st.hop_factor = std::sin(2.5f * st.dist_rad / st.hops); });
  b.each([&](CellMufState& st, const CellQuery&, int) {
    run_step([&] { st.hop_factor = 2.5f * square_root(st.hop_factor) * st.hop_factor + 1.0f; });
    st.fraction = 1.0f - 0.5f / st.hops;
  });
}

// First pass: where each control point lies and its F layer through the day.
// Point 0 lies the fraction f from the cell, point 1 the rest; what the state
// keeps is what the points leave one after the other.
void control_points(Batch& b) {
  float along[batch_cells][point_count], cos_along[batch_cells][point_count], sin_along[batch_cells][point_count];
  float sine_lat[batch_cells][point_count], lat[batch_cells][point_count], cos_lat[batch_cells][point_count];
  float lon_arg[batch_cells][point_count], lon_offset[batch_cells][point_count];
  float lon[batch_cells][point_count], noon[batch_cells][point_count], cos_noon[batch_cells][point_count];
  float day_arg[batch_cells][point_count], geomagnetic[batch_cells][point_count];
  float amplitude[batch_cells][point_count], decay[batch_cells][point_count];
  bool lit[batch_cells][point_count];
  float fraction[batch_cells][point_count];
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    fraction[k][0] = st.fraction;
    fraction[k][1] = 1.0f - st.fraction;
    for (int j = 0; j < point_count; ++j) along[k][j] = st.dist_rad * fraction[k][j];
  });
  b.each([&](CellMufState&, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      cos_along[k][j] = std::cos(along[k][j]);
      sin_along[k][j] = std::sin(along[k][j]);
    }
  });
  // Latitude of the point.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j)
      sine_lat[k][j] = cos_along[k][j] * st.cell_lat.sine + sin_along[k][j] * st.cell_lat.cosine * st.cell_azimuth_cos;
  });
  b.each([&](CellMufState&, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) lat[k][j] = asn(sine_lat[k][j]);
  });
  b.each([&](CellMufState&, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) cos_lat[k][j] = std::cos(lat[k][j]);
  });
  // Longitude offset from the cell.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    float arg = b.before(k).lon_arg;
    for (int j = 0; j < point_count; ++j) {
      run_step([&] {
        arg = divide(cos_along[k][j] - st.cell_lat.sine * sine_lat[k][j], st.cell_lat.cosine * cos_lat[k][j]);
      });
      lon_arg[k][j] = arg;
    }
    st.lon_arg = arg;
  });
  b.each([&](CellMufState&, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) lon_offset[k][j] = acs(lon_arg[k][j]);
  });
  // Longitude of the point (above 2pi loses 2pi, exactly 2pi loses pi), and
  // its local noon.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    const float a = st.dist_rad;
    for (int j = 0; j < point_count; ++j) {
      lon_offset[k][j] = pi - sgn(pi - along[k][j]) * (pi - lon_offset[k][j]);
      lon[k][j] = sgn(st.lon_difference_rad - pi) * sgn(pi - a) * lon_offset[k][j] + st.lon_difference_rad +
                  st.east_lon_station_rad - 0.001f;
      lon[k][j] = lon[k][j] - (1.0f - sgn(2.0f * pi - lon[k][j])) * pi;
      noon[k][j] = 3.82f * lon[k][j] + st.noon_correction_h + 12.0f;
      if (noon[k][j] > 24.0f) noon[k][j] = noon[k][j] - 24.0f;
    }
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) cos_noon[k][j] = std::cos(lat[k][j] + st.neg_declination_rad);
  });
  // No daylight: sunrise, sunset and the factors stay as they were.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      lit[k][j] = !(cos_noon[k][j] <= -0.26f);
      if (!lit[k][j]) st.points[j].day_length_h = 0.0f;
    }
  });
  // Day length.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    st.declination = b.before(k).declination;
    float x = st.x;
    for (int j = 0; j < point_count; ++j) {
      if (lit[k][j]) {
        const auto& decl = sine_cosine(st.declination, st.neg_declination_rad);
        run_step([&] { x = divide(decl.sine * sine_lat[k][j] - 0.26f, decl.cosine * cos_lat[k][j] + 0.001f); });
      }
      day_arg[k][j] = x;
    }
    st.x = x;
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j)
      if (lit[k][j]) st.points[j].day_length_h = cell_day_length(day_arg[k][j]);
  });
  // Sunrise and sunset; day factor and night factor.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      CellControlPoint& p = st.points[j];
      const CellControlPoint& kept = b.before(k).points[j];
      p.rise_h = kept.rise_h;
      p.set_h = kept.set_h;
      p.day_factor = kept.day_factor;
      if (!lit[k][j]) continue;
      p.rise_h = noon[k][j] - p.day_length_h / 2.0f;
      if (p.rise_h < 0.0f) p.rise_h = p.rise_h + 24.0f;
      p.set_h = noon[k][j] + p.day_length_h / 2.0f;
      if (p.set_h > 24.0f) p.set_h = p.set_h - 24.0f;
      p.day_factor = std::fabs(cos_noon[k][j]);
    }
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      CellControlPoint& p = st.points[j];
      p.night_factor = b.before(k).points[j].night_factor;
      if (!lit[k][j]) continue;
      run_step([&] { p.night_factor = 9.7f * power(p.day_factor, 8.0f); });
      if (p.night_factor < 0.1f) p.night_factor = 0.1f;
    }
  });
  // F-layer base: raised for days up to 12 hours; with the sunspots.
  b.each([&](CellMufState& st, const CellQuery& q, int) {
    for (int j = 0; j < point_count; ++j) {
      CellControlPoint& p = st.points[j];
      const float dl = p.day_length_h;
      if (dl == 0.0f) {
        p.layer_base = 0.75f * st.hop_factor;
      } else if (std::floor(12.0f / dl) >= 1.0f) {
        p.layer_base = 0.75f * st.hop_factor * 12.0f / dl;
      } else {
        p.layer_base = 0.75f * st.hop_factor;
      }
      p.layer_base = p.layer_base * (1.0f + q.wolf / 100.0f);
    }
  });
  // Geomagnetic latitude and the seasonal amplitude.
  b.each([&](CellMufState&, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j)
      geomagnetic[k][j] = std::fabs(0.21f * std::sin(lon[k][j] + 0.35f) + lat[k][j]);
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      amplitude[k][j] = 0.5f;
      if (geomagnetic[k][j] >= pi / 4.0f) {
        CellControlPoint& p = st.points[j];
        p.layer_base = p.layer_base * (0.9f - 0.1f * std::cos(4.0f * geomagnetic[k][j]));
        amplitude[k][j] = 0.2f;
      }
    }
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) st.points[j].seasonal = amplitude[k][j] * std::sin(4.0f * geomagnetic[k][j]);
  });
  // Ratio, night carry and day floor; none in polar night.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    float exponent = b.before(k).exponent;
    for (int j = 0; j < point_count; ++j) {
      CellControlPoint& p = st.points[j];
      const float dl = p.day_length_h;
      if (dl == 0.0f) {
        p.ratio = 0.0f;
        p.night_carry = 0.0f;
        p.day_floor = 0.0f;
        continue;
      }
      p.ratio = pi * p.night_factor / dl;
      run_step([&] { exponent = divide(dl, p.night_factor); });
      if (exponent > 85.0f) exponent = 85.0f;
      decay[k][j] = exponent;
    }
    st.exponent = exponent;
  });
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      CellControlPoint& p = st.points[j];
      if (p.day_length_h != 0.0f) p.night_carry = p.day_factor * p.ratio * (std::exp(-decay[k][j]) + 1.0f);
    }
  });
  b.each([&](CellMufState& st, const CellQuery&, int) {
    for (int j = 0; j < point_count; ++j) {
      CellControlPoint& p = st.points[j];
      if (p.day_length_h != 0.0f) p.day_floor = p.night_carry * std::exp(p.day_length_h / 2.0f - 12.0f);
    }
  });
  // What the points leave, one after the other.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    st.fraction = 1.0f - fraction[k][1];
    st.sine_lat = sine_lat[k][1];
    st.lat_rad = lat[k][1];
    st.lon_offset_rad = lon_offset[k][1];
    st.lon_rad = lon[k][1];
    st.noon_h = noon[k][1];
    st.geomagnetic_rad = geomagnetic[k][1];
    st.amplitude = amplitude[k][1];
  });
}

// Second pass at both control points of each cell: their MUF and LUF at the
// time HL.
void layers_at_time(Batch& b) {
  float layer_y[batch_cells][point_count], phase[batch_cells][point_count];
  float sin_q[batch_cells][point_count], q_left[batch_cells][point_count];
  float muf[batch_cells][point_count], absorption[batch_cells][point_count];
  // Day or night at the time HL, and the phase since sunrise or sunset.
  b.each([&](CellMufState& st, const CellQuery& q, int k) {
    const CellMufState& before = b.before(k);
    const float hl = q.local_time_h;
    float hour = before.hour, phase_q = before.q, v = before.v;
    for (int j = 0; j < point_count; ++j) {
      const CellControlPoint& p = st.points[j];
      const float dl = p.day_length_h;
      layer_y[k][j] = 0.0f;
      phase[k][j] = pi / 2.0f;
      sin_q[k][j] = 0.0f;
      if (dl != 0.0f) {
        const float rise = p.rise_h;
        const float set = p.set_h;
        bool day = false;
        if (set >= rise) {
          day = (hl - rise) * (set - hl) > 0.0f;
        } else {
          day = (hl - set) * (rise - hl) <= 0.0f;
        }
        if (day) {
          // Day: phase since sunrise.
          hour = rise > hl ? hl + 24.0f : hl;
          phase_q = pi * (hour - rise) / dl;
          sin_q[k][j] = std::sin(phase_q);
          const float cos_q = std::cos(phase_q);
          run_step([&] { v = divide(rise - hour, p.night_factor); });
          if (v < -85.0f) v = -85.0f;
          if (v > 85.0f) v = 85.0f;
          layer_y[k][j] = p.day_factor * (sin_q[k][j] + p.ratio * (std::exp(v) - cos_q));
          if (hour - rise <= ramp_h) {
            phase[k][j] = (pi / 2.0f) * (hour - rise) / ramp_h;
          } else {
            phase[k][j] = pi / 2.0f;
          }
          phase[k][j] = (sgn(p.seasonal) + 1.0f) * phase[k][j];
          if (p.day_floor > layer_y[k][j]) layer_y[k][j] = p.day_floor;
        } else {
          // Night: phase since sunset, the layer decaying.
          hour = set > hl ? hl + 24.0f : hl;
          run_step([&] { phase_q = divide(pi * (hour - set), 24.0f - dl); });
          layer_y[k][j] = p.night_carry * std::exp((set - hour) / 2.0f);
          phase[k][j] = (pi - phase_q) * (sgn(p.seasonal) + 1.0f) * 0.25f + phase_q;
          phase_q = 0.0f;
        }
      }
      q_left[k][j] = phase_q;
    }
    st.hour = hour;
    st.q = phase_q;
    st.v = v;
  });
  // MUF of the point; a failed root keeps the MUF the point before left.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    for (int j = 0; j < point_count; ++j) {
      const CellControlPoint& p = st.points[j];
      const bool rooted = run_step(
          [&] { muf[k][j] = square_root(45.0f * square_root(layer_y[k][j] / (p.ratio * p.ratio + 1.0f)) + 7.0f); });
      if (!rooted) muf[k][j] = j == 0 ? b.before(k).layer_muf : muf[k][j - 1];
      muf[k][j] = 1.2f * p.layer_base * (p.seasonal * std::sin(phase[k][j]) + 1.0f) * muf[k][j];
    }
    st.layer_muf = muf[k][1];
    st.muf_min = 100.0f;
    for (int j = 0; j < point_count; ++j)
      if (muf[k][j] < st.muf_min) st.muf_min = muf[k][j];
  });
  // Absorption index from the sun's height; only a day pass leaves q other
  // than 0, and its phase is the sun's angle.
  b.each([&](CellMufState& st, const CellQuery&, int k) {
    float sun_height = b.before(k).sun_height;
    for (int j = 0; j < point_count; ++j) {
      const CellControlPoint& p = st.points[j];
      const float dl = p.day_length_h;
      absorption[k][j] = 0.2f;
      if (dl != 0.0f && dl * q_left[k][j] != 0.0f) {
        sun_height = p.day_factor * sin_q[k][j];
        if (sun_height <= 0.174f) {
          run_step([&] {
            const float z = sun_height;
            const float zenith_deg = std::atan(divide(square_root(1.0f - z * z), z)) * 180.0f / pi;
            absorption[k][j] = power(zenith_deg - 76.0f, -0.4f);
          });
        } else {
          run_step([&] { absorption[k][j] = power(sun_height, 0.3f); });
        }
      }
    }
    st.sun_height = sun_height;
  });
  // LUF of the point; the whole LUF and MUF, blended.
  b.each([&](CellMufState& st, const CellQuery& q, int k) {
    st.luf_max = 0.0f;
    for (int j = 0; j < point_count; ++j) {
      float luf = (0.00544f * q.wolf + 3.4f) * absorption[k][j] * st.secant;
      if (luf <= 7.0f) {
        luf = 0.91f * luf - 0.37f;
      } else {
        const float e = 1.33f * luf - 3.31f;
        luf = e * e / 7.0f;
      }
      if (luf > st.luf_max) st.luf_max = luf;
      st.luf = luf;
    }
    st.layer_y = layer_y[k][1];
    st.phase_rad = phase[k][1];
    st.absorption = absorption[k][1];
    st.luf_whole = std::floor(st.luf_max + 0.5f);
    st.muf_whole = std::floor(0.78740157f * st.muf_min - 2.6062992f);
    st.value = blend_muf_luf(st.muf_whole, st.luf_whole);
  });
}

// A batch of at most batch_cells cells.
void cells_in_step(CellMufState& state, const CellQuery* queries, float* values, int n) {
  Batch b(state, queries, n);
  paths_to_cells(b);
  if (b.any_live) {
    control_points(b);
    layers_at_time(b);
  }
  for (int k = 0; k < n; ++k) values[k] = b.live[k] ? b.cells[k].value : 0.0f;
  // The state the last cell leaves: a cell without a value leaves its path
  // and, for the rest, what the cell before it left.
  const int last = n - 1;
  if (b.live[last]) {
    state = b.cells[last];
  } else {
    const CellMufState& path = b.cells[last];
    CellMufState left = b.before(last);
    left.east_lon_station_rad = path.east_lon_station_rad;
    left.east_lon_cell_rad = path.east_lon_cell_rad;
    left.lat_station_rad = path.lat_station_rad;
    left.lat_cell_rad = path.lat_cell_rad;
    left.lon_difference_rad = path.lon_difference_rad;
    left.cos_dist = path.cos_dist;
    left.dist_rad = path.dist_rad;
    left.station_lat = path.station_lat;
    left.cell_lat = path.cell_lat;
    state = left;
  }
}
}  // namespace

void cell_muf_cells(CellMufState& state, std::span<const CellQuery> queries, std::span<float> values) {
  for (std::size_t from = 0; from < queries.size(); from += batch_cells) {
    const std::size_t n = std::min<std::size_t>(batch_cells, queries.size() - from);
    cells_in_step(state, queries.data() + from, values.data() + from, static_cast<int>(n));
  }
}

}  // namespace soltraza::propagation::reference
