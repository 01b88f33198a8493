#include "propagation/activity_fit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soltraza::propagation {

namespace {

// The grid of the first search, in Wolf numbers.
constexpr float grid_step = 0.5f;

// The hour step of the model at a UTC hour: the chart shows the UTC hour
// L + i in column i, and column i holds the step of the chart hour shift.
std::size_t step_at_utc(const CircuitPrediction& prediction, int hour_utc) {
  const int column = ((hour_utc - prediction.local_hour_shift) % 24 + 24) % 24;
  return static_cast<std::size_t>(chart_hour_step(prediction.shifts.chart_hour_shift, column));
}

// The model's MUF at each observed UTC hour for the Wolf number R.
std::vector<float> model_mufs(const CircuitInputs& circuit, float wolf, const std::vector<MufObservation>& observed) {
  CircuitInputs inputs = circuit;
  inputs.wolf = wolf;
  const CircuitPrediction prediction = predict_circuit(inputs);
  std::vector<float> mufs;
  mufs.reserve(observed.size());
  for (const MufObservation& o : observed) {
    mufs.push_back(prediction.hours.muf_unfloored[step_at_utc(prediction, o.hour_utc)]);
  }
  return mufs;
}

// Root mean square of model less observed.
double rms_of(const std::vector<float>& mufs, const std::vector<MufObservation>& observed) {
  double sum = 0.0;
  for (std::size_t i = 0; i < mufs.size(); ++i) {
    const double d = static_cast<double>(mufs[i]) - static_cast<double>(observed[i].muf_mhz);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(mufs.size()));
}

// The smallest root mean square between a and b around a grid minimum, by
// golden-section search, to a hundredth of a Wolf unit.
float golden_minimum(const CircuitInputs& circuit, const std::vector<MufObservation>& observed, float a, float b) {
  const float low_end = a, high_end = b;
  const auto rms = [&](float wolf) { return rms_of(model_mufs(circuit, wolf, observed), observed); };
  const float ratio = 0.618034f;
  float c = b - ratio * (b - a), d = a + ratio * (b - a);
  double fc = rms(c), fd = rms(d);
  while (b - a > 0.01f) {
    if (fc <= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - ratio * (b - a);
      fc = rms(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + ratio * (b - a);
      fd = rms(d);
    }
  }
  // At an end of the model's range the best may be the end itself.
  float best = fc <= fd ? c : d;
  double best_rms = std::min(fc, fd);
  for (float end : {low_end, high_end}) {
    if (const double f = rms(end); f < best_rms) {
      best = end;
      best_rms = f;
    }
  }
  return best;
}

// The edge of the reliable range between inside (within the bound) and
// outside (beyond it), by bisection.
float range_edge(const CircuitInputs& circuit, const std::vector<MufObservation>& observed, float inside, float outside,
                 double bound) {
  for (int i = 0; i < 20; ++i) {
    const float middle = 0.5f * (inside + outside);
    if (rms_of(model_mufs(circuit, middle, observed), observed) <= bound) {
      inside = middle;
    } else {
      outside = middle;
    }
  }
  return inside;
}

}  // namespace

bool ActivityFit::all_reachable() const {
  return std::all_of(points.begin(), points.end(), [](const FittedPoint& p) { return p.reachable; });
}

float model_muf_mhz(const CircuitInputs& circuit, float wolf, int hour_utc) {
  return model_mufs(circuit, wolf, {MufObservation{hour_utc, 0.0f}})[0];
}

ActivityFit fit_activity(const CircuitInputs& circuit, const std::vector<MufObservation>& observed) {
  if (observed.empty()) throw std::invalid_argument("no observation");
  for (const MufObservation& o : observed) {
    if (o.hour_utc < 0 || o.hour_utc > 23) throw std::invalid_argument("hour out of 0..23");
  }

  // The grid over the model's range: the model's MUF at each hour, and the
  // root mean square at each Wolf number.
  std::vector<float> grid;
  for (float wolf = fit_wolf_min; wolf < fit_wolf_max; wolf += grid_step) grid.push_back(wolf);
  grid.push_back(fit_wolf_max);
  std::vector<double> grid_rms(grid.size());
  ActivityFit fit;
  fit.points.resize(observed.size());
  for (std::size_t k = 0; k < grid.size(); ++k) {
    const std::vector<float> mufs = model_mufs(circuit, grid[k], observed);
    grid_rms[k] = rms_of(mufs, observed);
    for (std::size_t i = 0; i < observed.size(); ++i) {
      FittedPoint& p = fit.points[i];
      p.lowest_mhz = k == 0 ? mufs[i] : std::min(p.lowest_mhz, mufs[i]);
      p.highest_mhz = k == 0 ? mufs[i] : std::max(p.highest_mhz, mufs[i]);
    }
  }

  // Each observation is reachable when the model's MUF at its hour comes
  // within the tolerance somewhere in the range.
  for (std::size_t i = 0; i < observed.size(); ++i) {
    FittedPoint& p = fit.points[i];
    p.observed = observed[i];
    p.reachable = observed[i].muf_mhz >= p.lowest_mhz - reach_tolerance_mhz &&
                  observed[i].muf_mhz <= p.highest_mhz + reach_tolerance_mhz;
  }

  // The best grid point, refined between its neighbours.
  const auto best = static_cast<std::size_t>(std::min_element(grid_rms.begin(), grid_rms.end()) - grid_rms.begin());
  const float low = grid[best == 0 ? 0 : best - 1];
  const float high = grid[std::min(best + 1, grid.size() - 1)];
  fit.wolf = golden_minimum(circuit, observed, low, high);
  const std::vector<float> best_mufs = model_mufs(circuit, fit.wolf, observed);
  fit.rms_mhz = static_cast<float>(rms_of(best_mufs, observed));
  for (std::size_t i = 0; i < observed.size(); ++i) fit.points[i].model_muf_mhz = best_mufs[i];

  // The reliable range: on from the best point each way while the root mean
  // square stays within the margin, its edges found by bisection.
  const double bound = fit.rms_mhz + reliable_margin_mhz;
  std::size_t down = best, up = best;
  while (down > 0 && grid_rms[down - 1] <= bound) --down;
  while (up + 1 < grid.size() && grid_rms[up + 1] <= bound) ++up;
  fit.reliable_wolf_min = down == 0 ? grid.front() : range_edge(circuit, observed, grid[down], grid[down - 1], bound);
  fit.reliable_wolf_max =
      up + 1 == grid.size() ? grid.back() : range_edge(circuit, observed, grid[up], grid[up + 1], bound);
  fit.reliable_wolf_min = std::min(fit.reliable_wolf_min, fit.wolf);
  fit.reliable_wolf_max = std::max(fit.reliable_wolf_max, fit.wolf);
  return fit;
}

}  // namespace soltraza::propagation
