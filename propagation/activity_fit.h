#pragma once
// The solar activity that makes the circuit model agree with observed MUFs:
// the Wolf number for which the model's MUF at the observed hours (before it
// is cut to whole MHz) best matches what was observed, and how far it can be
// trusted. The hours are UTC as the chart and prevision's table show them:
// the UTC hour L + i in chart column i, which holds the hour step S + i of
// the model (L the local hour shift, S the chart hour shift of the circuit).
//
// Given
//   circuit        the circuit's inputs (its Wolf number is not used)
//   observations   hours UTC 0..23 and the MUF observed at each, MHz
// Returned (ActivityFit)
//   wolf           the Wolf number of the best match: with one observation
//                  the one whose MUF equals it, with several the least
//                  squares over all of them
//   rms_mhz        root mean square of model MUF less observed at that R
//   points         per observation: the model's MUF at the best R, and
//                  whether any R of the model's range comes within
//                  reach_tolerance_mhz of the observation
//   reliable_*     the Wolf numbers whose root mean square stays within
//                  reliable_margin_mhz of the best one's: outside them the
//                  observations clearly disagree; a wide range means the MUF
//                  of those hours hardly depends on the activity
// Notes
//   The search runs over the model's range of Wolf numbers, wolf_min to
//   wolf_max: on a grid first (the model's MUF need not grow steadily with
//   R), then to a hundredth of a unit around the best grid point.
#include <vector>

#include "propagation/circuit_prediction.h"

namespace soltraza::propagation {

// The Wolf numbers the search covers: 1 (muf refuses R below it) to 400
// (beyond any observed daily sunspot number of the last cycles).
inline constexpr float fit_wolf_min = 1.0f;
inline constexpr float fit_wolf_max = 400.0f;
// An observation within this of the model's MUF is matched.
inline constexpr float reach_tolerance_mhz = 0.1f;
// The reliable range: root mean square within this of the best.
inline constexpr float reliable_margin_mhz = 0.5f;

struct MufObservation {
  int hour_utc = 0;  // 0..23
  float muf_mhz = 0.0f;
};

struct FittedPoint {
  MufObservation observed;
  float model_muf_mhz = 0.0f;  // at the fitted Wolf number
  bool reachable = false;      // some R of the range comes within reach_tolerance_mhz
  float lowest_mhz = 0.0f;     // the model's MUF at that hour over the range
  float highest_mhz = 0.0f;
};

struct ActivityFit {
  float wolf = 0.0f;
  float rms_mhz = 0.0f;
  std::vector<FittedPoint> points;
  float reliable_wolf_min = 0.0f;
  float reliable_wolf_max = 0.0f;

  bool all_reachable() const;
};

// The model's MUF at a UTC hour (0..23) for the circuit with Wolf number R,
// before it is cut to whole MHz, MHz.
float model_muf_mhz(const CircuitInputs& circuit, float wolf, int hour_utc);

// The fit. Observations must not be empty and their hours must be 0..23
// (std::invalid_argument otherwise).
ActivityFit fit_activity(const CircuitInputs& circuit, const std::vector<MufObservation>& observations);

}  // namespace soltraza::propagation
