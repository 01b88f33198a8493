#include "propagation/cell_muf.h"

#include <cmath>

#include "propagation/model_math.h"

namespace soltraza::propagation {

namespace {

constexpr float k_rad = radians_per_degree;

// The smallest elevation angle of a hop, radians.
constexpr float lowest_elevation_rad = 0.314f;
// The exponents of the layer's rise and decay are kept within +-85.
constexpr float exponent_limit = 85.0f;
// Sine of the sun's height below which the absorption follows the zenith angle.
constexpr float low_sun_height = 0.174f;

// East longitude in radians of a west-positive longitude in degrees:
// (360 - lon) for lon above 0.001, -lon below.
float east_longitude(float lon_deg) { return (180.0f + 180.0f * sgn(lon_deg - 0.001f) - lon_deg) * k_rad; }

// Day length from its argument x; at x = +-1 its limit, 0 or 24 hours.
float cell_day_length(float x) {
  const float root_arg = std::fabs(1.0f - x * x);
  if (root_arg == 0.0f) return x > 0.0f ? 0.0f : 24.0f;
  return 12.0f - 24.0f * std::atan(x / std::sqrt(root_arg)) / pi;
}

// Geometry of the path from the station to the cell: its distance, hops,
// elevation and secant, the sun of the date, the azimuth at the cell and the
// hop factor. False when the long path is too long for a value.
bool path_to_cell(CellMufState& st, const CellQuery& q) {
  // East longitudes and latitudes in radians.
  st.east_lon_station_rad = east_longitude(q.lon_station_deg);
  st.east_lon_cell_rad = east_longitude(q.lon_cell_deg);
  st.lat_station_rad = q.lat_station_deg * k_rad;
  st.lat_cell_rad = q.lat_cell_deg * k_rad;
  const float sin_p1 = std::sin(st.lat_station_rad), cos_p1 = std::cos(st.lat_station_rad);
  const float sin_p2 = std::sin(st.lat_cell_rad), cos_p2 = std::cos(st.lat_cell_rad);
  // Longitude difference, brought above 0 (never exactly 0).
  st.lon_difference_rad = st.east_lon_station_rad - st.east_lon_cell_rad + 0.01f;
  st.lon_difference_rad = st.lon_difference_rad + (1.0f - sgn(st.lon_difference_rad)) * pi;
  // Distance angle of the short path.
  st.cos_dist = sin_p1 * sin_p2 + cos_p1 * cos_p2 * std::cos(st.lon_difference_rad);
  st.dist_rad = acs(st.cos_dist);
  // The long path goes the other way round; beyond 32000 km there is no value.
  if (q.path == Path::long_path) {
    st.dist_rad = 2.0f * pi - st.dist_rad;
    if (earth_radius_km * st.dist_rad > longest_long_path_km) return false;
  }
  const float a = st.dist_rad;
  // Hops of the F layer.
  st.hops = std::floor(hops_per_radian * a) + 1.0f;
  // Elevation angle of a hop, at least 0.314 rad.
  const float x = a / (st.hops + 1.0f);
  run_step([&] { st.elevation_rad = std::atan(divide(1.0f, std::tan(x)) - divide(0.952f, std::sin(x))); });
  if (st.elevation_rad < lowest_elevation_rad) st.elevation_rad = lowest_elevation_rad;
  // Secant factor of the layer.
  run_step([&] {
    const float cos_e = std::cos(st.elevation_rad);
    st.secant = divide(1.0f, square_root(1.0f - 0.965f * (cos_e * cos_e)));
  });
  // Day angle, the sun's declination reversed, and the time correction of noon.
  st.day_angle = (30.4f * q.month + q.day) * day_angle_per_day - day_angle_start_rad;
  st.neg_declination_rad = ecliptic_obliquity_rad * std::cos(st.day_angle);
  st.noon_correction_h = 0.13f * std::sin(st.day_angle) + 0.156f * std::sin(2.0f * st.day_angle);
  // Cosine of the azimuth at the cell; 0 where the direction is undefined.
  const float across = std::sin(a) * cos_p2;
  if (across == 0.0f) {
    st.cell_azimuth_cos = 0.0f;
  } else {
    run_step([&] { st.cell_azimuth_cos = divide(sin_p1 - std::cos(a) * sin_p2, across); });
  }
  // Hop factor.
  st.hop_factor = std::sin(2.5f * a / st.hops);
  run_step([&] { st.hop_factor = 2.5f * square_root(st.hop_factor) * st.hop_factor + 1.0f; });
  return true;
}

// Where a control point lies: its latitude (and the sine of it) and its
// longitude, radians.
struct PointPlace {
  float sine_lat = 0.0f;
  float lat_rad = 0.0f;
  float lon_rad = 0.0f;
};

// The control point at the fraction of the path from the cell towards the
// station.
PointPlace place_of_point(CellMufState& st, float fraction) {
  const float a = st.dist_rad;
  const float sin_p2 = std::sin(st.lat_cell_rad), cos_p2 = std::cos(st.lat_cell_rad);
  const float along = a * fraction;
  const float cos_along = std::cos(along);
  PointPlace place;
  // Latitude of the point.
  place.sine_lat = cos_along * sin_p2 + std::sin(along) * cos_p2 * st.cell_azimuth_cos;
  place.lat_rad = asn(place.sine_lat);
  // Longitude offset from the cell, on the side of the path.
  run_step([&] { st.lon_arg = divide(cos_along - sin_p2 * place.sine_lat, cos_p2 * std::cos(place.lat_rad)); });
  float offset = acs(st.lon_arg);
  offset = pi - sgn(pi - along) * (pi - offset);
  // Longitude of the point; above 2pi loses 2pi (exactly 2pi loses pi).
  place.lon_rad =
      sgn(st.lon_difference_rad - pi) * sgn(pi - a) * offset + st.lon_difference_rad + st.east_lon_station_rad - 0.001f;
  place.lon_rad = place.lon_rad - (1.0f - sgn(2.0f * pi - place.lon_rad)) * pi;
  return place;
}

// Sunrise, sunset, day length and the day and night factors of the point.
// In polar night the day length is 0 and the rest keeps its values.
void daylight_at_point(CellMufState& st, const PointPlace& place, float& x, CellControlPoint& p) {
  const float d = st.neg_declination_rad;
  const float c = place.lat_rad;
  // Local noon, UTC hours.
  float noon_h = noon_hours_per_radian * place.lon_rad + st.noon_correction_h + 12.0f;
  if (noon_h > 24.0f) noon_h = noon_h - 24.0f;
  // No daylight: the sun stays below the twilight depth all day.
  const float cos_noon = std::cos(c + d);
  if (cos_noon <= -twilight_sine) {
    p.day_length_h = 0.0f;
    return;
  }
  // Day length.
  run_step([&] { x = divide(std::sin(d) * place.sine_lat - twilight_sine, std::cos(d) * std::cos(c) + 0.001f); });
  p.day_length_h = cell_day_length(x);
  // Sunrise and sunset.
  p.rise_h = noon_h - p.day_length_h / 2.0f;
  if (p.rise_h < 0.0f) p.rise_h = p.rise_h + 24.0f;
  p.set_h = noon_h + p.day_length_h / 2.0f;
  if (p.set_h > 24.0f) p.set_h = p.set_h - 24.0f;
  // Day factor and night factor.
  p.day_factor = std::fabs(cos_noon);
  run_step([&] { p.night_factor = 9.7f * power(p.day_factor, 8.0f); });
  if (p.night_factor < 0.1f) p.night_factor = 0.1f;
}

// The F layer of the point through the day: its base with the sunspots and
// the geomagnetic latitude, the seasonal term, the ratio, the night carry and
// the day floor.
void layer_of_point(CellMufState& st, const CellQuery& q, const PointPlace& place, CellControlPoint& p) {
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
  // Geomagnetic latitude; beyond 45 degrees a lower base and amplitude.
  const float g = std::fabs(0.21f * std::sin(place.lon_rad + 0.35f) + place.lat_rad);
  float amplitude = 0.5f;
  if (g >= pi / 4.0f) {
    p.layer_base = p.layer_base * (0.9f - 0.1f * std::cos(4.0f * g));
    amplitude = 0.2f;
  }
  // Seasonal term.
  p.seasonal = amplitude * std::sin(4.0f * g);
  // Polar night: no ratio, no night carry, no day floor.
  if (dl == 0.0f) {
    p.ratio = 0.0f;
    p.night_carry = 0.0f;
    p.day_floor = 0.0f;
    return;
  }
  // Ratio of the night factor to the day.
  p.ratio = pi * p.night_factor / dl;
  // Night carry, with the decay of the night factor over the day.
  run_step([&] { st.exponent = divide(dl, p.night_factor); });
  if (st.exponent > exponent_limit) st.exponent = exponent_limit;
  p.night_carry = p.day_factor * p.ratio * (std::exp(-st.exponent) + 1.0f);
  // Day floor.
  p.day_floor = p.night_carry * std::exp(dl / 2.0f - 12.0f);
}

// The layer of the point at the time HL: its height term Y and phase psi,
// and the sine of the day phase (0 by night), for the sun's height.
struct LayerAtTime {
  float y = 0.0f;
  float phase_rad = pi / 2.0f;
  float sin_q = 0.0f;
};

LayerAtTime layer_at_time(CellMufState& st, float hl, const CellControlPoint& p) {
  LayerAtTime layer;
  const float dl = p.day_length_h;
  if (dl == 0.0f) return layer;
  const float rise = p.rise_h;
  const float set = p.set_h;
  // Day or night at the time HL.
  bool day = false;
  if (set >= rise) {
    day = (hl - rise) * (set - hl) > 0.0f;
  } else {
    day = (hl - set) * (rise - hl) <= 0.0f;
  }
  if (day) {
    // Day: the phase since sunrise, the layer rising.
    st.hour = rise > hl ? hl + 24.0f : hl;
    st.q = pi * (st.hour - rise) / dl;
    layer.sin_q = std::sin(st.q);
    const float cos_q = std::cos(st.q);
    run_step([&] { st.v = divide(rise - st.hour, p.night_factor); });
    if (st.v < -exponent_limit) st.v = -exponent_limit;
    if (st.v > exponent_limit) st.v = exponent_limit;
    layer.y = p.day_factor * (layer.sin_q + p.ratio * (std::exp(st.v) - cos_q));
    // The phase grows over the ramp after sunrise.
    if (st.hour - rise <= ramp_h) {
      layer.phase_rad = (pi / 2.0f) * (st.hour - rise) / ramp_h;
    } else {
      layer.phase_rad = pi / 2.0f;
    }
    layer.phase_rad = (sgn(p.seasonal) + 1.0f) * layer.phase_rad;
    if (p.day_floor > layer.y) layer.y = p.day_floor;
  } else {
    // Night: the phase since sunset, the layer decaying.
    st.hour = set > hl ? hl + 24.0f : hl;
    run_step([&] { st.q = divide(pi * (st.hour - set), 24.0f - dl); });
    layer.y = p.night_carry * std::exp((set - st.hour) / 2.0f);
    layer.phase_rad = (pi - st.q) * (sgn(p.seasonal) + 1.0f) * 0.25f + st.q;
    st.q = 0.0f;
  }
  return layer;
}

// MUF of the point; a failed root keeps the MUF the point before left.
float muf_of_point(CellMufState& st, const LayerAtTime& layer, const CellControlPoint& p) {
  run_step([&] { st.layer_muf = square_root(45.0f * square_root(layer.y / (p.ratio * p.ratio + 1.0f)) + 7.0f); });
  st.layer_muf = 1.2f * p.layer_base * (p.seasonal * std::sin(layer.phase_rad) + 1.0f) * st.layer_muf;
  return st.layer_muf;
}

// LUF of the point from its absorption index, which follows the sun's
// height by day (the zenith angle past 76 degrees for a low sun) and is 0.2
// otherwise.
float luf_of_point(CellMufState& st, const CellQuery& q, const LayerAtTime& layer, const CellControlPoint& p) {
  const float dl = p.day_length_h;
  float& absorption = st.absorption;
  absorption = 0.2f;
  if (dl != 0.0f && dl * st.q != 0.0f) {
    st.sun_height = p.day_factor * layer.sin_q;
    if (st.sun_height <= low_sun_height) {
      run_step([&] {
        const float z = st.sun_height;
        const float zenith_deg = std::atan(divide(square_root(1.0f - z * z), z)) * 180.0f / pi;
        absorption = power(zenith_deg - 76.0f, -0.4f);
      });
    } else {
      run_step([&] { absorption = power(st.sun_height, 0.3f); });
    }
  }
  float luf = (0.00544f * q.wolf + 3.4f) * absorption * st.secant;
  if (luf <= 7.0f) {
    luf = 0.91f * luf - 0.37f;
  } else {
    const float e = 1.33f * luf - 3.31f;
    luf = e * e / 7.0f;
  }
  return luf;
}

}  // namespace

float cell_muf(CellMufState& st, const CellQuery& q) {
  if (!path_to_cell(st, q)) return 0.0f;
  // First pass: control point 0 lies the fraction k of the path from the
  // cell, point 1 the rest; the argument x of the day length starts as the
  // elevation's and each lit point sets it.
  const float fraction = 1.0f - 0.5f / st.hops;
  float x = st.dist_rad / (st.hops + 1.0f);
  for (CellControlPoint& p : st.points) {
    const PointPlace place = place_of_point(st, &p == &st.points[0] ? fraction : 1.0f - fraction);
    daylight_at_point(st, place, x, p);
    layer_of_point(st, q, place, p);
  }
  // Second pass: the lower MUF and the higher LUF of the two points at the time HL.
  st.muf_min = 100.0f;
  st.luf_max = 0.0f;
  for (const CellControlPoint& p : st.points) {
    const LayerAtTime layer = layer_at_time(st, q.local_time_h, p);
    const float muf = muf_of_point(st, layer, p);
    if (muf < st.muf_min) st.muf_min = muf;
    const float luf = luf_of_point(st, q, layer, p);
    if (luf > st.luf_max) st.luf_max = luf;
  }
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
