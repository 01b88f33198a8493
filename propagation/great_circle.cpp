#include "propagation/great_circle.h"

#include <cmath>
#include <cstddef>

#include "common/text/number_text.h"
#include "propagation/model_math.h"

namespace soltraza::propagation {

namespace {

constexpr float k = degrees_per_radian;

int round_to_int(float value) { return static_cast<int>(text::round_whole(value)); }

}  // namespace

int map_column(float lon_deg) { return round_to_int(map_greenwich_x - map_x_per_degree * lon_deg); }

int map_row(float lat_deg) { return round_to_int(map_equator_y - map_y_per_degree * lat_deg); }

int marker_column(float lon_360_deg) {
  if (lon_360_deg <= 180.0f) return round_to_int(map_greenwich_x - map_x_per_degree * lon_360_deg);
  return round_to_int(map_east_x - map_x_per_degree * lon_360_deg);
}

int marker_row(float lat_deg) { return round_to_int((90.0f - lat_deg) * map_y_per_degree + map_north_pole_y); }

void sun_position(SunPosition& sun, float month, float day) {
  // Day number: days before the month and the day.
  run_step([&] {
    const long m = text::round_whole(month);
    if (m < 1 || m > 12) throw Fault(ErrorNumber::subscript_out_of_range, "month out of range");
    sun.day_number = static_cast<float>(days_before_month[static_cast<std::size_t>(m - 1)]) + day;
  });
  // Angle of the date, one turn in 364 days.
  const float t = pi * sun.day_number / 182.0f;
  // Declination, degrees.
  sun.declination_deg = 0.456f - 22.915f * std::cos(t) - 0.43f * std::cos(2.0f * t) - 0.156f * std::cos(3.0f * t) +
                        3.83f * std::sin(t) - 0.082f * std::sin(3.0f * t) + 0.06f * std::sin(2.0f * t);
  // Equation of time, minutes.
  sun.equation_of_time_min = 0.008f - 0.242f * std::sin(4.0f * t) - 0.391f * std::sin(3.0f * t) -
                             9.471f * std::sin(2.0f * t) - 7.317f * std::sin(t) - 0.15f * std::cos(4.0f * t) -
                             0.106f * std::cos(3.0f * t) - 3.197f * std::cos(2.0f * t) + 0.51f * std::cos(t);
}

PathEnds path_plane(GreatCircle& plane, float lat_local_deg, float lon_local_deg, float lat_dx_deg, float lon_dx_deg) {
  // Offset ends, never on each other or on a pole.
  PathEnds ends;
  ends.lat_local_deg = lat_local_deg + 0.03f;
  ends.lon_local_deg = lon_local_deg + 0.04f;
  ends.lat_dx_deg = lat_dx_deg + 0.02f;
  ends.lon_dx_deg = lon_dx_deg + 0.05f;
  if (ends.lon_local_deg > 180.0f) ends.lon_local_deg = ends.lon_local_deg - 360.0f;
  if (ends.lon_dx_deg > 180.0f) ends.lon_dx_deg = ends.lon_dx_deg - 360.0f;
  // Colatitudes and longitudes in radians.
  const float theta1 = (90.0f - ends.lat_local_deg) / k;
  const float theta2 = (90.0f - ends.lat_dx_deg) / k;
  const float l1 = ends.lon_local_deg / k;
  const float l2 = ends.lon_dx_deg / k;
  // Plane through both ends and the centre of the earth, with c = 1.
  run_step([&] {
    plane.b =
        divide(std::cos(l2) * std::sin(theta2) * std::cos(theta1) - std::cos(theta2) * std::cos(l1) * std::sin(theta1),
               std::sin(l2) * std::sin(theta2) * std::cos(l1) * std::sin(theta1) -
                   std::cos(l2) * std::sin(theta2) * std::sin(l1) * std::sin(theta1));
  });
  run_step([&] {
    plane.a = -divide(std::cos(theta1), std::sin(theta1) * std::cos(l1)) - divide(std::sin(l1), std::cos(l1)) * plane.b;
  });
  plane.c = 1.0f;
  // The local end chooses the hemisphere.
  plane.ref_lon_deg = ends.lon_local_deg;
  plane.ref_lat_deg = ends.lat_local_deg;
  return ends;
}

float terminator_plane(GreatCircle& plane, float declination_deg, float equation_of_time_min, float hours,
                       float& minutes) {
  // Exactly midnight or noon is moved on by 0.01 minutes.
  if (minutes == 0.0f && (hours == 0.0f || hours == 12.0f || hours == 24.0f)) minutes = 0.01f;
  // Hour angle of Greenwich, degrees, and in radians.
  const float g = ((minutes + equation_of_time_min) / 60.0f + hours) * 15.0f;
  const float g_rad = g / k;
  // Subsolar longitude, west positive.
  const float subsolar_lon_deg = g - 180.0f;
  // Colatitude of the pole of the boundary.
  const float theta_s = (90.0f - std::fabs(declination_deg)) / k;
  plane.a = std::cos(g_rad) * std::sin(theta_s);
  plane.b = std::sin(g_rad) * std::sin(theta_s);
  plane.c = std::cos(theta_s);
  plane.ref_lon_deg = subsolar_lon_deg;
  plane.ref_lat_deg = -declination_deg;
  return subsolar_lon_deg;
}

void trace_great_circle(const GreatCircle& plane, NodeSnap snap, TraceState& state, PolylineSink& sink) {
  const float a = plane.a;
  const float b = plane.b;
  const float c = plane.c;
  const float ref_lon = plane.ref_lon_deg;
  // Node longitude: where the circle crosses the equator.
  run_step([&] { state.node_lon_deg = std::atan(divide(-a, b)) * k; });
  const float nu = state.node_lon_deg;
  if (snap == NodeSnap::snap && std::fabs(nu) > 0.0f && std::fabs(nu) <= 0.001f) state.node_lon_deg = 0.0f;
  const float node = state.node_lon_deg;
  // Flip rule from where the node lies against the reference longitude.
  if ((ref_lon - 180.0f < node && node <= ref_lon) || (ref_lon + 180.0f < node && node <= ref_lon + 360.0f)) {
    state.flip_rule = 1;
  } else if ((ref_lon < node && node <= ref_lon + 180.0f) || (ref_lon - 360.0f < node && node <= ref_lon - 180.0f)) {
    state.flip_rule = 2;
  }
  auto flipped = [&](float lon) {
    if (state.flip_rule == 1) return (node - 180.0f <= lon && lon <= node) || lon >= node + 180.0f;
    if (state.flip_rule == 2) return (node <= lon && lon <= node + 180.0f) || lon <= node - 180.0f;
    return false;
  };
  for (int i = 0; i < trace_point_count; ++i) {
    const float lon = trace_lon_deg(i);
    const float l = lon / k;
    // Sine of the traced point's colatitude measured from the equator.
    const float q =
        c * c + std::cos(l) * std::cos(l) * a * a + std::sin(l) * std::sin(l) * b * b + std::sin(2.0f * l) * a * b;
    run_step([&] { state.sine = divide(c, std::sqrt(std::fabs(q))); });
    const float s = state.sine;
    // Colatitude; near the equator the point is put on it.
    if (s >= 0.999f) {
      state.colat_deg = 90.0f;
    } else {
      run_step([&] { state.colat_deg = std::atan(divide(s, square_root(1.0f - s * s))) * k; });
      if (plane.ref_lat_deg < 0.0f) state.colat_deg = 180.0f - state.colat_deg;
    }
    // The other hemisphere where the rule flips the longitude.
    if (flipped(lon)) state.colat_deg = 180.0f - state.colat_deg;
    const ScreenPoint point{round_to_int(map_greenwich_x - map_x_per_degree * lon),
                            round_to_int(map_y_per_degree * state.colat_deg + map_north_pole_y)};
    if (i == 0) {
      sink.first_point(point);
    } else {
      sink.line_to(point);
    }
  }
}

}  // namespace soltraza::propagation
