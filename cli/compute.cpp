/*
 * Runs the propagation model for one circuit and gathers its result into a CircuitReport.
 * fill_report does the work and compute_report wraps it with a fresh report; circuit_inputs leaves
 * the Wolf number unset, and fill_report adds it before the prediction. The model's chart is
 * ordered by the operator's local hour, and the rows come out ordered by UTC hour.
 */
#include "cli/compute.h"

#include <cmath>
#include <utility>

#include "propagation/wolf_file.h"

namespace soltraza::cli {

namespace {

// Minutes are cut, not rounded: 59.7 gives 59, so no carry into the hour is needed.
std::optional<ClockTime> clock_time(float hour, float minutes) {
  return ClockTime{static_cast<int>(hour), static_cast<int>(std::floor(minutes))};
}

SunRiseSet rise_set(const propagation::StationSun& sun) {
  if (!sun.rises_and_sets) return {};
  return {clock_time(sun.times.rise_hour, sun.times.rise_min), clock_time(sun.times.set_hour, sun.times.set_min)};
}

}  // namespace

propagation::CircuitInputs circuit_inputs(const Station& from, const Station& to, const Date& date, bool long_path) {
  propagation::CircuitInputs in;
  in.lat_local_deg = from.lat_deg;
  in.lon_local_deg = from.lon_deg;
  in.lat_dx_deg = to.lat_deg;
  in.lon_dx_deg = to.lon_deg;
  // The year is not passed on, so the same day and month of two years give the same inputs.
  in.month = static_cast<float>(date.month);
  in.day = static_cast<float>(date.day);
  in.path = long_path ? propagation::Path::long_path : propagation::Path::short_path;
  return in;
}

CircuitReport compute_report(Station from, Station to, const Date& date, const Activity& activity, bool long_path) {
  CircuitReport r;
  fill_report(r, std::move(from), std::move(to), date, activity, long_path);
  return r;
}

void fill_report(CircuitReport& r, Station from, Station to, const Date& date, const Activity& activity,
                 bool long_path) {
  // Built before from and to are moved into the report below.
  propagation::CircuitInputs in = circuit_inputs(from, to, date, long_path);
  in.wolf = activity.wolf;
  const propagation::CircuitPrediction p = propagation::predict_circuit(in);

  r.from = std::move(from);
  r.to = std::move(to);
  r.date = date;
  r.long_path = long_path;
  r.activity = activity;
  r.flux_sfu = propagation::flux_from_wolf(activity.wolf);
  r.distance_km = p.distance_km;
  r.azimuth_deg = p.azimuth_deg;
  r.hops = p.f_hops;
  r.sun_from = rise_set(p.sun_local);
  r.sun_to = rise_set(p.sun_dx);
  // Chart column i stands for the operator's local hour i, which is the UTC
  // hour L + i; the DX row labels it X + i (L and X are 0..23). The column
  // of UTC hour 0 first, then one on for each hour.
  const auto next_hour = [](int hour) { return hour == 23 ? 0 : hour + 1; };
  // With L = 21 and X = 5, UTC hour 0 is column 3 and DX hour 8; column 23 falls at UTC 20 and
  // column 0 at UTC 21. When L is 0, the % 24 turns 24 into column 0.
  int column = (24 - p.local_hour_shift) % 24;
  int dx_hour = (p.dx_hour_shift + column) % 24;
  for (int utc = 0; utc < 24; ++utc, column = next_hour(column), dx_hour = next_hour(dx_hour)) {
    HourRow& row = r.hours[static_cast<std::size_t>(utc)];
    row.utc = utc;
    row.local = column;
    row.local_dx = dx_hour;
    row.muf_mhz = p.chart.muf[static_cast<std::size_t>(column)];
    row.fot_mhz = p.chart.fot[static_cast<std::size_t>(column)];
    row.luf_mhz = p.chart.luf[static_cast<std::size_t>(column)];
  }
}

}  // namespace soltraza::cli
