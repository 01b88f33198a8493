#include "propagation/hour_model.h"

#include <cmath>
#include <cstring>

#include "propagation/model_math.h"

namespace soltraza::propagation {

namespace {

// Hours from a reference time to the hour h, counted forwards (h + 24 when the
// reference is later than h).
float hours_since(float reference_h, float h) {
  return (sgn(reference_h - h) * 12.0f + 12.0f) * sgn(std::fabs(reference_h - h)) + h;
}

void point_at_hour(HourWork& w, const ControlPoint& p, const Circuit& circuit, float obliquity, float h) {
  const float t_day = p.day_length_h;
  w.p = 0.0f;
  w.q = pi * 0.5f;
  if (t_day != 0.0f) {
    if (is_day(p, h)) {
      // Day: the layer rises from sunrise and is held up by its floor.
      w.t = hours_since(p.rise_h, h);
      run_step([&] { w.ph = divide(w.t - p.rise_h, t_day) * pi; });
      run_step([&] { w.u = divide(p.rise_h - w.t, p.tau_h); });
      if (std::fabs(w.u) > 85.0f) w.u = sgn(w.u) * 85.0f;
      w.p = p.noon_height * (std::sin(w.ph) + p.day_term * (std::exp(w.u) - std::cos(w.ph)));
      w.q = pi * 0.5f;
      if (w.t - p.rise_h <= ramp_h) w.q = (w.t - p.rise_h) / ramp_h * w.q;
      w.q = (sgn(p.geomagnetic) + 1.0f) * w.q;
      if (p.floor_term > w.p) w.p = p.floor_term;
    } else {
      // Night: the layer decays from sunset.
      w.t = hours_since(p.set_h, h);
      run_step([&] { w.ph = divide(w.t - p.set_h, 24.0f - t_day) * pi; });
      w.p = p.night_term * std::exp((p.set_h - w.t) * 0.5f);
      w.q = (pi - w.ph) * (sgn(p.geomagnetic) + 1.0f) * 0.25f + w.ph;
      w.ph = 0.0f;
    }
  }
  // MUF of the point.
  run_step([&] { w.m = square_root(square_root(divide(w.p, p.day_term * p.day_term + 1.0f)) * 45.0f + 7.0f); });
  w.m = p.solar_factor * (std::sin(w.q) * p.geomagnetic + 1.0f) * w.m * 1.27f;
  if (w.m < w.m_min) w.m_min = w.m;
  // Absorption factor, from the sun's height by day.
  w.hf = 0.2f;
  if (t_day != 0.0f && t_day * w.ph != 0.0f) {
    run_step([&] { w.u = p.noon_height * std::sin(divide(w.t - p.rise_h, t_day) * pi); });
    if (w.u <= 0.174f) {
      // Low sun: from the zenith angle in degrees, less 76.
      run_step([&] { w.chi = std::atan(divide(square_root(1.0f - w.u * w.u), w.u)) / pi * 180.0f - 76.0f; });
      run_step([&] { w.hf = power(w.chi, -0.4f); });
    } else {
      run_step([&] { w.hf = power(w.u, 0.3f); });
    }
  }
  // LUF of the point.
  w.l = (circuit.wolf * 0.00544f + 3.4f) * w.hf * obliquity;
  if (w.l <= 7.0f) {
    w.l = w.l * 0.91f - 0.37f;
  } else {
    const float y = w.l * 1.33f - 3.31f;
    w.l = y * y / 7.0f;
  }
  if (w.l_max < w.l) w.l_max = w.l;
}

}  // namespace

bool is_day(const ControlPoint& p, float h) {
  // Daylight may run across midnight.
  if (p.set_h >= p.rise_h) return (h - p.rise_h) * (p.set_h - h) > 0.0f;
  return (h - p.set_h) * (p.rise_h - h) <= 0.0f;
}

namespace {
// Both control points at the hour h and the three table entries of h, on the
// geometry as it stands.
void layers_at_hour(ModelState& state, const Circuit& circuit, int h, HourTables& tables) {
  HourWork& w = state.work;
  w.m_min = 100.0f;
  w.l_max = 0.0f;
  const float hour = static_cast<float>(h);
  for (const ControlPoint& p : state.geometry.points) {
    point_at_hour(w, p, circuit, state.geometry.obliquity, hour);
  }
  // The three entries of the hour. One beyond single precision (a Wolf
  // number of 1e30, a date of 1e38 months) is a failed step: the entry keeps
  // its value.
  const auto k = static_cast<std::size_t>(h);
  float luf = std::floor(w.l_max + 0.5f) * 0.8f;
  if (luf < 1.8f) luf = 1.8f;
  run_step([&] { tables.luf[k] = finite(luf); });
  run_step([&] { tables.fot[k] = finite(std::floor(w.m_min * 0.6688964f - 3.5742476f)); });
  run_step([&] { tables.muf_unfloored[k] = finite(w.m_min * 0.78740156f - 2.6062992f); });
  run_step([&] { tables.muf[k] = finite(std::floor(tables.muf_unfloored[k])); });
}
}  // namespace

void hour_step(ModelState& state, const Circuit& circuit, int h, HourTables& tables) {
  if (h < 0 || h >= static_cast<int>(tables.luf.size())) {
    throw Fault(ErrorNumber::subscript_out_of_range, "hour step out of range");
  }
  path_geometry(state.geometry, circuit);
  layers_at_hour(state, circuit, h, tables);
}

void hour_model(ModelState& state, const Circuit& circuit, HourTables& tables,
                const std::function<void(int h)>& before_step) {
  // The geometry does not depend on the hour. Once a step leaves it exactly
  // as it found it (every value, bit for bit), every later step would too, so
  // it is not computed again: the tables are those of 25 full steps.
  bool geometry_settled = false;
  for (int h = 0; h <= 24; ++h) {
    if (before_step) before_step(h);
    if (geometry_settled) {
      layers_at_hour(state, circuit, h, tables);
      continue;
    }
    const PathGeometry before = state.geometry;
    hour_step(state, circuit, h, tables);
    geometry_settled = std::memcmp(&before, &state.geometry, sizeof before) == 0;
  }
}

}  // namespace soltraza::propagation
