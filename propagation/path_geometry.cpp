#include "propagation/path_geometry.h"

#include <cmath>
#include <cstdlib>

#include "propagation/model_math.h"

namespace soltraza::propagation {

CircuitShifts prepare_circuit(Circuit& circuit) {
  // Longitudes of the same size are moved apart.
  if (std::fabs(circuit.lon_local_deg) == std::fabs(circuit.lon_dx_deg)) {
    circuit.lon_local_deg = circuit.lon_local_deg + 0.01f;
    circuit.lon_dx_deg = circuit.lon_dx_deg - 0.03f;
  }
  // Latitudes of the same size likewise.
  if (std::fabs(circuit.lat_local_deg) == std::fabs(circuit.lat_dx_deg)) {
    circuit.lat_local_deg = circuit.lat_local_deg + 0.01f;
    circuit.lat_dx_deg = circuit.lat_dx_deg - 0.02f;
  }
  CircuitShifts shifts;
  // Time zone of the local station, counted back from 24 west of Greenwich.
  // (A longitude far beyond the globe has no zone: the step fails.)
  run_step([&] { shifts.zone = whole_int(std::floor((circuit.lon_local_deg + 0.5f) / 15.0f)); });
  if (shifts.zone > 0) shifts.zone = 24 - shifts.zone;
  // Greenwich band: the first 15 degrees west.
  shifts.greenwich_band = std::floor(circuit.lon_local_deg / 15.0f) == 0.0f;
  // The band chart starts at this hour step.
  shifts.chart_hour_shift = std::abs(shifts.zone);
  return shifts;
}

float day_length_h(float x) {
  const float root_arg = std::fabs(1.0f - x * x);
  // At x = 1 and x = -1 the limits of the arc tangent: no daylight, or all day.
  if (root_arg == 0.0f) return x > 0.0f ? 0.0f : 24.0f;
  return 12.0f - std::atan(x / std::sqrt(root_arg)) / pi * 24.0f;
}

namespace {

// East longitude in radians, 0..2pi, of a west-positive longitude in degrees.
float east_longitude(float lon_deg) {
  return -(lon_deg - sgn(lon_deg - 0.001f) * 180.0f - 180.0f) * radians_per_degree;
}

void control_point(PathGeometry& g, const Circuit& circuit, ControlPoint& p) {
  const float d = g.dist_rad;
  const float along = d * g.fraction;
  // Latitude of the point, at the distance d * f from the DX station.
  g.sine_lat = std::cos(along) * std::sin(g.lat_dx_rad) + std::sin(along) * std::cos(g.lat_dx_rad) * g.dx_direction;
  g.lat_rad = asn(g.sine_lat);
  // Longitude offset from the DX station.
  run_step([&] {
    g.lon_arg =
        divide(std::cos(along) - std::sin(g.lat_dx_rad) * g.sine_lat, std::cos(g.lat_dx_rad) * std::cos(g.lat_rad));
  });
  g.lon_offset_rad = acs(g.lon_arg);
  g.lon_offset_rad = pi - sgn(pi - along) * (pi - g.lon_offset_rad);
  // Longitude of the point as the model counts it; above 2pi loses 2pi.
  g.lon_rad = sgn(g.lon_difference_rad - pi) * sgn(pi - d) * g.lon_offset_rad + g.lon_difference_rad +
              g.east_lon_local_rad - 0.001f;
  g.lon_rad = g.lon_rad - (1.0f - sgn(pi - g.lon_rad + pi)) * pi;
  // Local noon in hours; above 24 loses 24.
  g.noon_h = g.lon_rad * noon_hours_per_radian + g.noon_correction_h + 12.0f;
  g.noon_h = g.noon_h - (sgn(g.noon_h - 24.0f) * 12.0f + 12.0f) * sgn(std::fabs(g.noon_h - 24.0f));
  p.lat_rad = g.lat_rad;
  p.lon_rad = g.lon_rad;
  p.noon_h = g.noon_h;

  const float decl = g.neg_declination_rad;
  if (std::cos(g.lat_rad + decl) <= -twilight_sine) {
    // Polar night: no daylight; sunrise, sunset and the time constants stay.
    p.day_length_h = 0.0f;
  } else {
    // Day length.
    run_step([&] {
      g.x = divide(std::sin(decl) * g.sine_lat - twilight_sine, std::cos(decl) * std::cos(g.lat_rad) + 0.001f);
    });
    p.day_length_h = day_length_h(g.x);
    // Sunrise; a negative hour gains 24.
    g.w = g.noon_h - p.day_length_h * 0.5f;
    p.rise_h = (1.0f - sgn(g.w)) * sgn(std::fabs(g.w)) * 12.0f + g.w;
    // Sunset; above 24 loses 24.
    g.w = p.day_length_h * 0.5f + g.noon_h;
    p.set_h = g.w - (sgn(g.w - 24.0f) * 12.0f + 12.0f) * sgn(std::fabs(g.w - 24.0f));
    // Noon sun height and rise time constant.
    p.noon_height = std::fabs(std::cos(g.lat_rad + decl));
    p.tau_h = std::pow(p.noon_height, 8.0f) * 9.7f;
    if (p.tau_h < 0.1f) p.tau_h = 0.1f;
  }
  // The next point lies half a hop from the DX station.
  g.fraction = 1.0f - g.fraction;

  const float t = p.day_length_h;
  // Solar factor: 12 / T times larger for days up to 12 hours; without
  // daylight the factor of a long day.
  if (t == 0.0f) {
    p.solar_factor = g.distance_factor * 0.75f;
  } else {
    run_step([&] {
      p.solar_factor =
          ((divide(12.0f, t) - 1.0f) * sgn(std::floor(divide(12.0f, t))) + 1.0f) * g.distance_factor * 0.75f;
    });
  }
  p.solar_factor = p.solar_factor * (1.0f + circuit.wolf / 100.0f);
  // Geomagnetic latitude and its factor.
  const float mu = std::fabs(std::sin(g.lon_rad + 0.35f) * 0.21f + g.lat_rad);
  float k1 = 0.05f;
  if (pi * 0.25f <= mu) {
    p.solar_factor = p.solar_factor * (0.9f - std::cos(mu * 4.0f) * 0.1f);
    k1 = 0.02f;
  }
  p.geomagnetic = std::sin(mu * 4.0f) * k1;
  // Day, night and floor terms of the layer; none without daylight.
  if (t == 0.0f) {
    p.day_term = 0.0f;
    p.night_term = 0.0f;
    p.floor_term = 0.0f;
    return;
  }
  run_step([&] { p.day_term = divide(p.tau_h, t) * pi; });
  run_step([&] { g.w = divide(t, p.tau_h); });
  if (g.w > 85.0f) g.w = 85.0f;
  p.night_term = p.noon_height * p.day_term * (std::exp(-g.w) + 1.0f);
  p.floor_term = p.night_term * std::exp(t * 0.5f - 12.0f);
}

}  // namespace

void path_geometry(PathGeometry& g, const Circuit& circuit) {
  const float k = radians_per_degree;
  // East longitudes of both stations.
  g.east_lon_local_rad = east_longitude(circuit.lon_local_deg);
  g.east_lon_dx_rad = east_longitude(circuit.lon_dx_deg);
  g.lat_local_rad = circuit.lat_local_deg * k;
  g.lat_dx_rad = circuit.lat_dx_deg * k;
  // Longitude difference; a negative one gains 2pi.
  g.lon_difference_rad = g.east_lon_local_rad - g.east_lon_dx_rad + 0.01f;
  g.lon_difference_rad = g.lon_difference_rad + (1.0f - sgn(g.lon_difference_rad)) * pi;
  // Great-circle distance of the short path.
  const float sin_pl = std::sin(g.lat_local_rad);
  const float cos_pl = std::cos(g.lat_local_rad);
  const float sin_pd = std::sin(g.lat_dx_rad);
  const float cos_pd = std::cos(g.lat_dx_rad);
  g.cos_dist = sin_pl * sin_pd + cos_pl * cos_pd * std::cos(g.lon_difference_rad);
  g.dist_rad = acs(g.cos_dist);
  // The long path goes round the other way.
  if (circuit.path == Path::long_path) g.dist_rad = 2.0f * pi - g.dist_rad;
  const float d = g.dist_rad;
  // Hop count of the path.
  run_step([&] { g.hops = whole_int(std::floor(d * hops_per_radian)) + 1; });
  const float n = static_cast<float>(g.hops);
  // Azimuth at the local station, 0..2pi.
  run_step([&] { g.azimuth_rad = divide(sin_pd - sin_pl * g.cos_dist, std::sin(d) * cos_pl); });
  g.azimuth_rad = acs(g.azimuth_rad);
  g.azimuth_rad = sgn(g.lon_difference_rad - pi) * sgn(pi - d) * g.azimuth_rad;
  g.azimuth_rad = g.azimuth_rad + (1.0f - sgn(g.azimuth_rad)) * pi;
  // Take-off angle, at least 0.314 rad, and the obliquity.
  g.x = d / (n + 1.0f);
  run_step([&] { g.takeoff_rad = std::atan(divide(1.0f, std::tan(g.x)) - divide(0.952f, std::sin(g.x))); });
  if (g.takeoff_rad < 0.314f) g.takeoff_rad = 0.314f;
  run_step([&] {
    g.obliquity = divide(1.0f, square_root(1.0f - std::cos(g.takeoff_rad) * std::cos(g.takeoff_rad) * 0.965f));
  });
  // Date: the solar declination reversed and the noon correction.
  g.date_angle = (circuit.month * 30.4f + circuit.day) * day_angle_per_day - day_angle_start_rad;
  g.neg_declination_rad = std::cos(g.date_angle) * ecliptic_obliquity_rad;
  g.noon_correction_h = std::sin(g.date_angle) * 0.13f + std::sin(g.date_angle + g.date_angle) * 0.156f;
  // Direction of the path at the DX end.
  run_step([&] { g.dx_direction = divide(sin_pl - g.cos_dist * sin_pd, std::sin(d) * cos_pd); });
  // Distance factor of the MUF.
  g.distance_factor = std::sin(d / n * 2.5f);
  run_step([&] { g.distance_factor = square_root(g.distance_factor) * g.distance_factor * 2.5f + 1.0f; });
  // The first point lies half a hop from the local station.
  g.fraction = 1.0f - 0.5f / n;
  control_point(g, circuit, g.points[0]);
  control_point(g, circuit, g.points[1]);
}

}  // namespace soltraza::propagation
