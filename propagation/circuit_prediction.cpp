#include "propagation/circuit_prediction.h"

#include <cmath>
#include <cstddef>

#include "common/text/number_text.h"
#include "propagation/model_math.h"

namespace soltraza::propagation {

int chart_hour_step(int chart_hour_shift, int column) {
  // Column i is hour index S + i, wrapping past index 24 to index 1, so that
  // for S > 0 index 24 stands in place of index 0.
  return chart_hour_shift + column <= 24 ? chart_hour_shift + column : chart_hour_shift + column - 24;
}

ChartTables chart_tables(const HourTables& hours, int chart_hour_shift) {
  ChartTables chart;
  for (int i = 0; i <= 24; ++i) {
    const int step = chart_hour_step(chart_hour_shift, i);
    if (step < 0 || step >= static_cast<int>(hours.muf.size())) continue;
    const auto k = static_cast<std::size_t>(step);
    const auto c = static_cast<std::size_t>(i);
    chart.luf[c] = hours.luf[k];
    // FOT and MUF never below the LUF.
    chart.fot[c] = hours.fot[k] < chart.luf[c] ? chart.luf[c] : hours.fot[k];
    chart.muf[c] = hours.muf[k] < chart.luf[c] ? chart.luf[c] : hours.muf[k];
  }
  return chart;
}

namespace {
// An hour shift plus 24 when negative, 0..23: for shifts from -24 to 23 the
// same as adding 24 once.
int within_a_day(int shift) { return (shift % 24 + 24) % 24; }
}  // namespace

int local_hour_shift(float lon_local_deg) {
  // (Past one day either way, as for a longitude off the globe, the hours
  // of a day all the same.)
  return within_a_day(whole_int(std::floor(std::floor(lon_local_deg) / 15.0f + 0.5f)));
}

int dx_hour_shift(int local_shift, float lon_dx_deg) {
  const float l = static_cast<float>(local_shift);
  int shift = within_a_day(whole_int(std::floor(l - std::floor(lon_dx_deg) / 15.0f - 23.5f)));
  if (lon_dx_deg > 0.0f) shift = within_a_day(whole_int(std::floor(l - std::floor(lon_dx_deg) / 15.0f + 0.5f)));
  return shift;
}

long distance_km(const PathGeometry& geometry) { return whole_int(std::floor(geometry.dist_rad * earth_radius_km)); }

long f_hops(long dist_km) {
  long k = 1;
  while (dist_km / k > longest_f_hop_km) ++k;  // whole-number division is the floor here
  return k;
}

long azimuth_deg(const PathGeometry& geometry) {
  return whole_int(std::floor(geometry.azimuth_rad / pi * 180.0f + 0.5f));
}

float sun_day_number(float month, float day) {
  const long m = text::round_whole(month);
  if (m < 1 || m > 12) return 0.0f;
  return static_cast<float>(days_before_month[static_cast<std::size_t>(m - 1)]) + day;
}

CircuitPrediction predict_circuit(const CircuitInputs& inputs, const CircuitCarry& carry) {
  CircuitPrediction p;
  // The working circuit: stations moved apart, the hour shifts.
  p.circuit.lat_local_deg = inputs.lat_local_deg;
  p.circuit.lon_local_deg = inputs.lon_local_deg;
  p.circuit.lat_dx_deg = inputs.lat_dx_deg;
  p.circuit.lon_dx_deg = inputs.lon_dx_deg;
  p.circuit.path = inputs.path;
  p.circuit.month = inputs.month;
  p.circuit.day = inputs.day;
  p.circuit.wolf = inputs.wolf;
  p.shifts = prepare_circuit(p.circuit);

  // The hour tables of the 25 hour steps.
  p.model = carry.model;
  hour_model(p.model, p.circuit, p.hours);

  // The chart tables and the label shifts of the chart.
  p.chart = chart_tables(p.hours, p.shifts.chart_hour_shift);
  run_step([&] { p.local_hour_shift = local_hour_shift(p.circuit.lon_local_deg); });
  run_step([&] { p.dx_hour_shift = dx_hour_shift(p.local_hour_shift, p.circuit.lon_dx_deg); });

  // Distance, bearing and hops as shown.
  run_step([&] { p.distance_km = distance_km(p.model.geometry); });
  run_step([&] { p.azimuth_deg = azimuth_deg(p.model.geometry); });
  p.f_hops = f_hops(p.distance_km);

  // The sun for the date, and sunrise and sunset at both stations.
  p.sun = carry.sun;
  sun_position(p.sun, inputs.month, inputs.day);
  const float n = sun_day_number(inputs.month, inputs.day);
  p.sun_local.times = carry.sun_local;
  p.sun_local.rises_and_sets =
      station_sun_times(n, p.sun.declination_deg, p.circuit.lat_local_deg, p.circuit.lon_local_deg, p.sun_local.times);
  p.sun_dx.times = carry.sun_dx;
  p.sun_dx.rises_and_sets =
      station_sun_times(n, p.sun.declination_deg, p.circuit.lat_dx_deg, p.circuit.lon_dx_deg, p.sun_dx.times);
  return p;
}

}  // namespace soltraza::propagation
