#include "propagation/cell_muf.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "propagation/model_math.h"

namespace soltraza::propagation {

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

// Geometry of the path from the station to the cell. Returns false when the
// long path is too long for a value.
bool path_to_cell(CellMufState& st, const CellQuery& q) {
  // East longitudes and latitudes in radians.
  st.east_lon_station_rad = east_longitude(q.lon_station_deg);
  st.east_lon_cell_rad = east_longitude(q.lon_cell_deg);
  st.lat_station_rad = q.lat_station_deg * k_rad;
  st.lat_cell_rad = q.lat_cell_deg * k_rad;
  // Longitude difference, brought above 0 (never exactly 0).
  st.lon_difference_rad = st.east_lon_station_rad - st.east_lon_cell_rad + 0.01f;
  st.lon_difference_rad = st.lon_difference_rad + (1.0f - sgn(st.lon_difference_rad)) * pi;
  const auto& p1 = sine_cosine(st.station_lat, st.lat_station_rad);
  const auto& p2 = sine_cosine(st.cell_lat, st.lat_cell_rad);
  // Distance angle of the short path.
  st.cos_dist = p1.sine * p2.sine + p1.cosine * p2.cosine * std::cos(st.lon_difference_rad);
  st.dist_rad = acs(st.cos_dist);
  // The long path goes the other way round; beyond 32000 km there is no value.
  if (q.path == 2.0f) {
    st.dist_rad = 2.0f * pi - st.dist_rad;
    if (earth_radius_km * st.dist_rad > longest_long_path_km) return false;
  }
  const float a = st.dist_rad;
  // Hops of the F layer.
  st.hops = std::floor(hops_per_radian * a) + 1.0f;
  // Elevation angle, at least 0.314 rad.
  st.x = a / (st.hops + 1.0f);
  run_step([&] { st.elevation_rad = std::atan(divide(1.0f, std::tan(st.x)) - divide(0.952f, std::sin(st.x))); });
  if (st.elevation_rad < 0.314f) st.elevation_rad = 0.314f;
  // Secant factor of the layer.
  run_step([&] {
    const float cos_e = std::cos(st.elevation_rad);
    st.secant = divide(1.0f, square_root(1.0f - 0.965f * (cos_e * cos_e)));
  });
  // Day angle, the sun's declination reversed, and the time correction.
  st.day_angle = (30.4f * q.month + q.day) * 0.0172f - 0.52288f;
  const auto& day = sine_cosine(st.day_angle_trig, st.day_angle);
  st.neg_declination_rad = 0.409f * day.cosine;
  st.noon_correction_h = 0.13f * day.sine + 0.156f * sine_cosine(st.day_angle_twice, 2.0f * st.day_angle).sine;
  // Cosine of the azimuth at the cell; 0 where the direction is undefined.
  const float sin_a = std::sin(a);
  const float cos_a = std::cos(a);
  const float across = sin_a * p2.cosine;
  if (across == 0.0f) {
    st.cell_azimuth_cos = 0.0f;
  } else {
    run_step([&] { st.cell_azimuth_cos = divide(p1.sine - cos_a * p2.sine, across); });
  }
  // Hop factor.
  st.hop_factor = std::sin(2.5f * a / st.hops);
  run_step([&] { st.hop_factor = 2.5f * square_root(st.hop_factor) * st.hop_factor + 1.0f; });
  // Fraction of the path from the cell to the first control point.
  st.fraction = 1.0f - 0.5f / st.hops;
  return true;
}

// The two control points are computed in step: each step of the method for
// point 0, then for point 1, so that their calls, which do not wait for each
// other, overlap. What the state keeps is what the points leave one after the
// other: point 1's values, or point 0's (or those from before) where a step of
// point 1 failed or did not run.
constexpr int point_count = 2;

// First pass: where each control point lies and its F layer through the day.
void control_points(CellMufState& st, const CellQuery& q) {
  const float a = st.dist_rad;
  const CellMufState::KeptSineCosine& p2 = st.cell_lat;  // of st.lat_cell_rad, by path_to_cell
  // Point 0 lies the fraction f from the cell, point 1 the rest.
  const float fraction[point_count] = {st.fraction, 1.0f - st.fraction};
  float along[point_count], cos_along[point_count], sin_along[point_count];
  for (int j = 0; j < point_count; ++j) along[j] = a * fraction[j];
  for (int j = 0; j < point_count; ++j) {
    cos_along[j] = std::cos(along[j]);
    sin_along[j] = std::sin(along[j]);
  }
  // Latitude of the point.
  float sine_lat[point_count], lat[point_count], cos_lat[point_count];
  for (int j = 0; j < point_count; ++j)
    sine_lat[j] = cos_along[j] * p2.sine + sin_along[j] * p2.cosine * st.cell_azimuth_cos;
  for (int j = 0; j < point_count; ++j) lat[j] = asn(sine_lat[j]);
  for (int j = 0; j < point_count; ++j) cos_lat[j] = std::cos(lat[j]);
  // Longitude offset from the cell.
  float lon_arg[point_count], lon_offset[point_count];
  float arg = st.lon_arg;
  for (int j = 0; j < point_count; ++j) {
    run_step([&] { arg = divide(cos_along[j] - p2.sine * sine_lat[j], p2.cosine * cos_lat[j]); });
    lon_arg[j] = arg;
  }
  for (int j = 0; j < point_count; ++j) lon_offset[j] = acs(lon_arg[j]);
  for (int j = 0; j < point_count; ++j) lon_offset[j] = pi - sgn(pi - along[j]) * (pi - lon_offset[j]);
  // Longitude of the point; above 2pi loses 2pi (exactly 2pi loses pi).
  float lon[point_count], noon[point_count];
  for (int j = 0; j < point_count; ++j) {
    lon[j] = sgn(st.lon_difference_rad - pi) * sgn(pi - a) * lon_offset[j] + st.lon_difference_rad +
             st.east_lon_station_rad - 0.001f;
    lon[j] = lon[j] - (1.0f - sgn(2.0f * pi - lon[j])) * pi;
  }
  // Local noon.
  for (int j = 0; j < point_count; ++j) {
    noon[j] = 3.82f * lon[j] + st.noon_correction_h + 12.0f;
    if (noon[j] > 24.0f) noon[j] = noon[j] - 24.0f;
  }
  const float d = st.neg_declination_rad;
  float cos_noon[point_count];
  bool lit[point_count];
  for (int j = 0; j < point_count; ++j) cos_noon[j] = std::cos(lat[j] + d);
  for (int j = 0; j < point_count; ++j) {
    lit[j] = !(cos_noon[j] <= -0.26f);
    // No daylight: sunrise, sunset and the factors stay as they were.
    if (!lit[j]) st.points[j].day_length_h = 0.0f;
  }
  // Day length.
  float x = st.x, day_arg[point_count];
  for (int j = 0; j < point_count; ++j) {
    if (lit[j]) {
      const auto& decl = sine_cosine(st.declination, d);
      run_step([&] { x = divide(decl.sine * sine_lat[j] - 0.26f, decl.cosine * cos_lat[j] + 0.001f); });
    }
    day_arg[j] = x;
  }
  for (int j = 0; j < point_count; ++j)
    if (lit[j]) st.points[j].day_length_h = cell_day_length(day_arg[j]);
  for (int j = 0; j < point_count; ++j) {
    if (!lit[j]) continue;
    CellControlPoint& p = st.points[j];
    // Sunrise and sunset.
    p.rise_h = noon[j] - p.day_length_h / 2.0f;
    if (p.rise_h < 0.0f) p.rise_h = p.rise_h + 24.0f;
    p.set_h = noon[j] + p.day_length_h / 2.0f;
    if (p.set_h > 24.0f) p.set_h = p.set_h - 24.0f;
    // Day factor and night factor.
    p.day_factor = std::fabs(cos_noon[j]);
  }
  for (int j = 0; j < point_count; ++j) {
    if (!lit[j]) continue;
    CellControlPoint& p = st.points[j];
    run_step([&] { p.night_factor = 9.7f * power(p.day_factor, 8.0f); });
    if (p.night_factor < 0.1f) p.night_factor = 0.1f;
  }
  // F-layer base: raised for days up to 12 hours; with the sunspots.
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
  // Geomagnetic latitude and the seasonal amplitude.
  float geomagnetic[point_count], amplitude[point_count];
  for (int j = 0; j < point_count; ++j) geomagnetic[j] = std::fabs(0.21f * std::sin(lon[j] + 0.35f) + lat[j]);
  for (int j = 0; j < point_count; ++j) {
    amplitude[j] = 0.5f;
    if (geomagnetic[j] >= pi / 4.0f) {
      CellControlPoint& p = st.points[j];
      p.layer_base = p.layer_base * (0.9f - 0.1f * std::cos(4.0f * geomagnetic[j]));
      amplitude[j] = 0.2f;
    }
  }
  for (int j = 0; j < point_count; ++j) st.points[j].seasonal = amplitude[j] * std::sin(4.0f * geomagnetic[j]);
  // Ratio, night carry and day floor; none in polar night.
  float exponent = st.exponent, decay[point_count];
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
    decay[j] = exponent;
  }
  for (int j = 0; j < point_count; ++j) {
    CellControlPoint& p = st.points[j];
    if (p.day_length_h != 0.0f) p.night_carry = p.day_factor * p.ratio * (std::exp(-decay[j]) + 1.0f);
  }
  for (int j = 0; j < point_count; ++j) {
    CellControlPoint& p = st.points[j];
    if (p.day_length_h != 0.0f) p.day_floor = p.night_carry * std::exp(p.day_length_h / 2.0f - 12.0f);
  }
  // What the points leave, one after the other.
  st.fraction = 1.0f - fraction[1];
  st.sine_lat = sine_lat[1];
  st.lat_rad = lat[1];
  st.lon_arg = lon_arg[1];
  st.lon_offset_rad = lon_offset[1];
  st.lon_rad = lon[1];
  st.noon_h = noon[1];
  st.x = x;
  st.geomagnetic_rad = geomagnetic[1];
  st.amplitude = amplitude[1];
  st.exponent = exponent;
}

// Second pass at both control points: their MUF and LUF at the time HL.
void layers_at_time(CellMufState& st, const CellQuery& q) {
  const float hl = q.local_time_h;
  float layer_y[point_count], phase[point_count];
  float sin_q[point_count] = {0.0f, 0.0f};  // sine of the day phase q, where a day pass computed it
  float q_left[point_count];                // q as each pass leaves it
  bool day[point_count] = {false, false};
  float hour = st.hour, phase_q = st.q, v = st.v;
  // Day or night at the time HL, and the hour since sunrise or sunset.
  for (int j = 0; j < point_count; ++j) {
    const CellControlPoint& p = st.points[j];
    layer_y[j] = 0.0f;
    phase[j] = pi / 2.0f;
    if (p.day_length_h != 0.0f) {
      const float rise = p.rise_h;
      const float set = p.set_h;
      if (set >= rise) {
        day[j] = (hl - rise) * (set - hl) > 0.0f;
      } else {
        day[j] = (hl - set) * (rise - hl) <= 0.0f;
      }
    }
  }
  for (int j = 0; j < point_count; ++j) {
    const CellControlPoint& p = st.points[j];
    const float dl = p.day_length_h;
    if (dl != 0.0f && day[j]) {
      // Day: phase since sunrise.
      const float rise = p.rise_h;
      hour = rise > hl ? hl + 24.0f : hl;
      phase_q = pi * (hour - rise) / dl;
      sin_q[j] = std::sin(phase_q);
      const float cos_q = std::cos(phase_q);
      run_step([&] { v = divide(rise - hour, p.night_factor); });
      if (v < -85.0f) v = -85.0f;
      if (v > 85.0f) v = 85.0f;
      layer_y[j] = p.day_factor * (sin_q[j] + p.ratio * (std::exp(v) - cos_q));
      if (hour - rise <= ramp_h) {
        phase[j] = (pi / 2.0f) * (hour - rise) / ramp_h;
      } else {
        phase[j] = pi / 2.0f;
      }
      phase[j] = (sgn(p.seasonal) + 1.0f) * phase[j];
      if (p.day_floor > layer_y[j]) layer_y[j] = p.day_floor;
    } else if (dl != 0.0f) {
      // Night: phase since sunset, the layer decaying.
      const float set = p.set_h;
      hour = set > hl ? hl + 24.0f : hl;
      run_step([&] { phase_q = divide(pi * (hour - set), 24.0f - dl); });
      layer_y[j] = p.night_carry * std::exp((set - hour) / 2.0f);
      phase[j] = (pi - phase_q) * (sgn(p.seasonal) + 1.0f) * 0.25f + phase_q;
      phase_q = 0.0f;
    }
    q_left[j] = phase_q;
  }
  // MUF of the point; a failed root keeps the MUF the point before left.
  float muf[point_count];
  bool rooted[point_count];
  for (int j = 0; j < point_count; ++j) {
    const CellControlPoint& p = st.points[j];
    rooted[j] =
        run_step([&] { muf[j] = square_root(45.0f * square_root(layer_y[j] / (p.ratio * p.ratio + 1.0f)) + 7.0f); });
  }
  for (int j = 0; j < point_count; ++j) {
    const CellControlPoint& p = st.points[j];
    if (!rooted[j]) muf[j] = j == 0 ? st.layer_muf : muf[j - 1];
    muf[j] = 1.2f * p.layer_base * (p.seasonal * std::sin(phase[j]) + 1.0f) * muf[j];
  }
  for (int j = 0; j < point_count; ++j)
    if (muf[j] < st.muf_min) st.muf_min = muf[j];
  // Absorption index from the sun's height; only a day pass leaves q other
  // than 0, and its phase is the sun's angle.
  float absorption[point_count], sun_height = st.sun_height;
  for (int j = 0; j < point_count; ++j) {
    const CellControlPoint& p = st.points[j];
    const float dl = p.day_length_h;
    absorption[j] = 0.2f;
    if (dl != 0.0f && dl * q_left[j] != 0.0f) {
      sun_height = p.day_factor * sin_q[j];
      if (sun_height <= 0.174f) {
        run_step([&] {
          const float z = sun_height;
          const float zenith_deg = std::atan(divide(square_root(1.0f - z * z), z)) * 180.0f / pi;
          absorption[j] = power(zenith_deg - 76.0f, -0.4f);
        });
      } else {
        run_step([&] { absorption[j] = power(sun_height, 0.3f); });
      }
    }
  }
  // LUF of the point.
  float luf[point_count];
  for (int j = 0; j < point_count; ++j) {
    luf[j] = (0.00544f * q.wolf + 3.4f) * absorption[j] * st.secant;
    if (luf[j] <= 7.0f) {
      luf[j] = 0.91f * luf[j] - 0.37f;
    } else {
      const float e = 1.33f * luf[j] - 3.31f;
      luf[j] = e * e / 7.0f;
    }
    if (luf[j] > st.luf_max) st.luf_max = luf[j];
  }
  // What the passes leave, one after the other.
  st.layer_y = layer_y[1];
  st.phase_rad = phase[1];
  st.hour = hour;
  st.q = phase_q;
  st.v = v;
  st.layer_muf = muf[1];
  st.absorption = absorption[1];
  st.sun_height = sun_height;
  st.luf = luf[1];
}
}  // namespace

float cell_muf(CellMufState& st, const CellQuery& q) {
  if (!path_to_cell(st, q)) return 0.0f;
  control_points(st, q);
  st.muf_min = 100.0f;
  st.luf_max = 0.0f;
  layers_at_time(st, q);
  // Whole LUF and MUF, blended.
  st.luf_whole = std::floor(st.luf_max + 0.5f);
  st.muf_whole = std::floor(0.78740157f * st.muf_min - 2.6062992f);
  st.value = blend_muf_luf(st.muf_whole, st.luf_whole);
  return st.value;
}

float blend_muf_luf(float muf_mhz, float luf_mhz) {
  float value = 1.11f * ((muf_mhz + luf_mhz) / 2.0f + luf_mhz) / 2.0f;
  if (value > muf_mhz) value = muf_mhz;
  if (value <= luf_mhz) value = 0.0f;
  if (luf_mhz >= muf_mhz) value = 0.0f;
  return value;
}

}  // namespace soltraza::propagation
