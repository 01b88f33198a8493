#pragma once
// Hourly MUF, FOT and LUF of a circuit: the layer model at both control
// points for the hour steps 0 to 24 of the chosen day.
//
// Single precision in the order of the method. Nothing here throws: each
// statement that can fail is its own step under the error rule and leaves
// what it would have set as it was (the working values live in ModelState).
#include <array>
#include <functional>

#include "propagation/model_math.h"
#include "propagation/path_geometry.h"

namespace soltraza::propagation {

// The three hour tables, indexed by hour step; entries 0..24 are written,
// the others stay 0.
struct HourTables {
  std::array<float, 49> luf{};  // max(1.8, floor(l_max + 0.5) * 0.8), MHz
  std::array<float, 49> fot{};  // floor(m_min * 0.6688964 - 3.5742476), MHz
  std::array<float, 49> muf{};  // floor(m_min * 0.78740156 - 2.6062992), MHz
  // The MUF before it is cut to whole MHz, m_min * 0.78740156 - 2.6062992:
  // what an observed MUF is matched with.
  std::array<float, 49> muf_unfloored{};
};

// Working values of one hour step, shared by both control points.
struct HourWork {
  float m_min = 0.0f;  // smallest MUF of the two points, MHz (starts at 100)
  float l_max = 0.0f;  // largest LUF of the two points, MHz (starts at 0)
  float t = 0.0f;      // the hour, plus 24 when the sunrise (or sunset) is later
  float ph = 0.0f;     // day or night phase, radians (0 after a night)
  float u = 0.0f;      // rise exponent, then the sine of the sun's height
  float p = 0.0f;      // layer term P
  float q = 0.0f;      // phase angle Q
  float m = 0.0f;      // MUF of the point
  float l = 0.0f;      // LUF of the point
  float chi = 0.0f;    // zenith angle of a low sun, degrees, less 76
  float hf = 0.0f;     // absorption factor
};

// Everything the model keeps for the run: a restart clears it to {}.
struct ModelState {
  PathGeometry geometry;
  HourWork work;
};

// Day or night at a control point at the hour h: between sunrise and
// sunset, or outside sunset..sunrise when the daylight runs across midnight.
// The sunrise hour itself counts as night when the daylight does not run
// across midnight.
bool is_day(const ControlPoint& p, float h);

// One hour step h (0..24): path_geometry, both control points at the hour h,
// and the three table entries of h. Throws Fault only for h outside the
// tables (0..48), before anything changes.
void hour_step(ModelState& state, const Circuit& circuit, int h, HourTables& tables);

// The 25 hour steps h = 0..24 in order. before_step(h), when given, runs
// before each step (the progress line); whatever it throws ends the loop.
void hour_model(ModelState& state, const Circuit& circuit, HourTables& tables,
                const std::function<void(int h)>& before_step = {});

}  // namespace soltraza::propagation
