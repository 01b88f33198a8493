#include "propagation/cell_muf.h"

#include <cmath>

#include "propagation/model_math.h"

namespace soltraza::propagation {

namespace {

constexpr float k_rad = radians_per_degree;

// East longitude in radians of a west-positive longitude in degrees:
// (360 - lon) for lon above 0.001, -lon below.
float east_longitude(float lon_deg) {
  return (180.0f + 180.0f * sgn(lon_deg - 0.001f) - lon_deg) * k_rad;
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
  const float p1 = st.lat_station_rad;
  const float p2 = st.lat_cell_rad;
  // Distance angle of the short path.
  st.cos_dist = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(st.lon_difference_rad);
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
  run_step([&] {
    st.elevation_rad = std::atan(divide(1.0f, std::tan(st.x)) - divide(0.952f, std::sin(st.x)));
  });
  if (st.elevation_rad < 0.314f) st.elevation_rad = 0.314f;
  // Secant factor of the layer.
  run_step([&] {
    const float cos_e = std::cos(st.elevation_rad);
    st.secant = divide(1.0f, square_root(1.0f - 0.965f * (cos_e * cos_e)));
  });
  // Day angle, the sun's declination reversed, and the time correction.
  st.day_angle = (30.4f * q.month + q.day) * 0.0172f - 0.52288f;
  st.neg_declination_rad = 0.409f * std::cos(st.day_angle);
  st.noon_correction_h = 0.13f * std::sin(st.day_angle) + 0.156f * std::sin(2.0f * st.day_angle);
  // Cosine of the azimuth at the cell; 0 where the direction is undefined.
  const float across = std::sin(a) * std::cos(p2);
  if (across == 0.0f) {
    st.cell_azimuth_cos = 0.0f;
  } else {
    run_step([&] { st.cell_azimuth_cos = divide(std::sin(p1) - std::cos(a) * std::sin(p2), across); });
  }
  // Hop factor.
  st.hop_factor = std::sin(2.5f * a / st.hops);
  run_step([&] { st.hop_factor = 2.5f * square_root(st.hop_factor) * st.hop_factor + 1.0f; });
  // Fraction of the path from the cell to the first control point.
  st.fraction = 1.0f - 0.5f / st.hops;
  return true;
}

// First pass: where control point j lies and its F layer through the day.
void control_point(CellMufState& st, const CellQuery& q, CellControlPoint& p) {
  const float a = st.dist_rad;
  const float p2 = st.lat_cell_rad;
  const float along = a * st.fraction;
  // Latitude of the point.
  st.sine_lat = std::cos(along) * std::sin(p2) + std::sin(along) * std::cos(p2) * st.cell_azimuth_cos;
  st.lat_rad = asn(st.sine_lat);
  // Longitude offset from the cell.
  run_step([&] {
    st.lon_arg = divide(std::cos(along) - std::sin(p2) * st.sine_lat, std::cos(p2) * std::cos(st.lat_rad));
  });
  st.lon_offset_rad = acs(st.lon_arg);
  st.lon_offset_rad = pi - sgn(pi - along) * (pi - st.lon_offset_rad);
  // Longitude of the point; above 2pi loses 2pi (exactly 2pi loses pi).
  st.lon_rad = sgn(st.lon_difference_rad - pi) * sgn(pi - a) * st.lon_offset_rad + st.lon_difference_rad +
               st.east_lon_station_rad - 0.001f;
  st.lon_rad = st.lon_rad - (1.0f - sgn(2.0f * pi - st.lon_rad)) * pi;
  // Local noon.
  st.noon_h = 3.82f * st.lon_rad + st.noon_correction_h + 12.0f;
  if (st.noon_h > 24.0f) st.noon_h = st.noon_h - 24.0f;
  const float d = st.neg_declination_rad;
  const float c = st.lat_rad;
  if (std::cos(c + d) <= -0.26f) {
    // No daylight: sunrise, sunset and the factors stay as they were.
    p.day_length_h = 0.0f;
  } else {
    // Day length.
    run_step([&] {
      st.x = divide(std::sin(d) * st.sine_lat - 0.26f, std::cos(d) * std::cos(c) + 0.001f);
    });
    p.day_length_h = cell_day_length(st.x);
    // Sunrise and sunset.
    p.rise_h = st.noon_h - p.day_length_h / 2.0f;
    if (p.rise_h < 0.0f) p.rise_h = p.rise_h + 24.0f;
    p.set_h = st.noon_h + p.day_length_h / 2.0f;
    if (p.set_h > 24.0f) p.set_h = p.set_h - 24.0f;
    // Day factor and night factor.
    p.day_factor = std::fabs(std::cos(c + d));
    run_step([&] { p.night_factor = 9.7f * power(p.day_factor, 8.0f); });
    if (p.night_factor < 0.1f) p.night_factor = 0.1f;
  }
  // The other control point.
  st.fraction = 1.0f - st.fraction;
  const float dl = p.day_length_h;
  // F-layer base: raised for days up to 12 hours; with the sunspots.
  if (dl == 0.0f) {
    p.layer_base = 0.75f * st.hop_factor;
  } else if (std::floor(12.0f / dl) >= 1.0f) {
    p.layer_base = 0.75f * st.hop_factor * 12.0f / dl;
  } else {
    p.layer_base = 0.75f * st.hop_factor;
  }
  p.layer_base = p.layer_base * (1.0f + q.wolf / 100.0f);
  // Geomagnetic latitude and the seasonal amplitude.
  st.geomagnetic_rad = std::fabs(0.21f * std::sin(st.lon_rad + 0.35f) + c);
  st.amplitude = 0.5f;
  if (st.geomagnetic_rad >= pi / 4.0f) {
    p.layer_base = p.layer_base * (0.9f - 0.1f * std::cos(4.0f * st.geomagnetic_rad));
    st.amplitude = 0.2f;
  }
  p.seasonal = st.amplitude * std::sin(4.0f * st.geomagnetic_rad);
  if (dl == 0.0f) {
    // Polar night: no ratio, no night carry, no day floor.
    p.ratio = 0.0f;
    p.night_carry = 0.0f;
    p.day_floor = 0.0f;
    return;
  }
  // Ratio, night carry and day floor.
  p.ratio = pi * p.night_factor / dl;
  run_step([&] { st.exponent = divide(dl, p.night_factor); });
  if (st.exponent > 85.0f) st.exponent = 85.0f;
  p.night_carry = p.day_factor * p.ratio * (std::exp(-st.exponent) + 1.0f);
  p.day_floor = p.night_carry * std::exp(dl / 2.0f - 12.0f);
}

// Second pass at control point j: its MUF and LUF at the time HL.
void layer_at_time(CellMufState& st, const CellQuery& q, const CellControlPoint& p) {
  const float hl = q.local_time_h;
  const float dl = p.day_length_h;
  const float rise = p.rise_h;
  const float set = p.set_h;
  st.layer_y = 0.0f;
  st.phase_rad = pi / 2.0f;
  if (dl != 0.0f) {
    // Day or night at the time HL.
    bool day = false;
    if (set >= rise) {
      day = (hl - rise) * (set - hl) > 0.0f;
    } else {
      day = (hl - set) * (rise - hl) <= 0.0f;
    }
    if (day) {
      // Day: phase since sunrise.
      st.hour = rise > hl ? hl + 24.0f : hl;
      st.q = pi * (st.hour - rise) / dl;
      run_step([&] { st.v = divide(rise - st.hour, p.night_factor); });
      if (st.v < -85.0f) st.v = -85.0f;
      if (st.v > 85.0f) st.v = 85.0f;
      st.layer_y = p.day_factor * (std::sin(st.q) + p.ratio * (std::exp(st.v) - std::cos(st.q)));
      if (st.hour - rise <= ramp_h) {
        st.phase_rad = (pi / 2.0f) * (st.hour - rise) / ramp_h;
      } else {
        st.phase_rad = pi / 2.0f;
      }
      st.phase_rad = (sgn(p.seasonal) + 1.0f) * st.phase_rad;
      if (p.day_floor > st.layer_y) st.layer_y = p.day_floor;
    } else {
      // Night: phase since sunset, the layer decaying.
      st.hour = set > hl ? hl + 24.0f : hl;
      run_step([&] { st.q = divide(pi * (st.hour - set), 24.0f - dl); });
      st.layer_y = p.night_carry * std::exp((set - st.hour) / 2.0f);
      st.phase_rad = (pi - st.q) * (sgn(p.seasonal) + 1.0f) * 0.25f + st.q;
      st.q = 0.0f;
    }
  }
  // MUF of the point.
  run_step([&] {
    st.layer_muf = square_root(45.0f * square_root(st.layer_y / (p.ratio * p.ratio + 1.0f)) + 7.0f);
  });
  st.layer_muf = 1.2f * p.layer_base * (p.seasonal * std::sin(st.phase_rad) + 1.0f) * st.layer_muf;
  if (st.layer_muf < st.muf_min) st.muf_min = st.layer_muf;
  // Absorption index from the sun's height.
  st.absorption = 0.2f;
  if (dl != 0.0f && dl * st.q != 0.0f) {
    st.sun_height = p.day_factor * std::sin(pi * (st.hour - rise) / dl);
    if (st.sun_height <= 0.174f) {
      run_step([&] {
        const float z = st.sun_height;
        const float zenith_deg = std::atan(divide(square_root(1.0f - z * z), z)) * 180.0f / pi;
        st.absorption = power(zenith_deg - 76.0f, -0.4f);
      });
    } else {
      run_step([&] { st.absorption = power(st.sun_height, 0.3f); });
    }
  }
  // LUF of the point.
  st.luf = (0.00544f * q.wolf + 3.4f) * st.absorption * st.secant;
  if (st.luf <= 7.0f) {
    st.luf = 0.91f * st.luf - 0.37f;
  } else {
    const float e = 1.33f * st.luf - 3.31f;
    st.luf = e * e / 7.0f;
  }
  if (st.luf > st.luf_max) st.luf_max = st.luf;
}
}  // namespace

float cell_muf(CellMufState& st, const CellQuery& q) {
  if (!path_to_cell(st, q)) return 0.0f;
  for (auto& point : st.points) control_point(st, q, point);
  st.muf_min = 100.0f;
  st.luf_max = 0.0f;
  for (const auto& point : st.points) layer_at_time(st, q, point);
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
