#pragma once
// The prediction of one circuit: from the two stations, the date, the solar
// activity and the path, everything the screens of muf show (and what a
// command-line front end prints): the hourly MUF, FOT and LUF, the chart
// tables by local hour, the distance, bearing and hops of the path, the sun
// for the date and the sunrise and sunset at both stations.
//
// Given (CircuitInputs)
//   lat_local_deg, lon_local_deg   the operator's station, degrees, north and
//   lat_dx_deg, lon_dx_deg         west positive (east longitudes negative)
//   month                          1..12, a real number as entered (rounded
//                                  where it indexes a table)
//   day                            1..31
//   wolf                           Wolf (sunspot) number R
//   path                           short or long great circle
// Returned (CircuitPrediction)
//   circuit       the working circuit: stations whose latitudes or longitudes
//                 have the same size are moved a little apart
//   hours         MUF, FOT, LUF in MHz by hour index 0..24 of the model
//   chart         MUF, FOT, LUF in MHz by chart column 0..24 (local hours of
//                 the operator), FOT and MUF raised to the LUF
//   local_hour_shift, dx_hour_shift   the first GMT and DX labels of the chart, 0..23
//   distance_km, azimuth_deg, f_hops  of the path as the screens show them
//   sun           day number, declination (degrees), equation of time (minutes)
//   sun_local, sun_dx   sunrise and sunset, UTC, with whether the sun rises
//                 and sets there at all on that day
// Notes
//   Single precision in the order of the method; nothing throws: a step
//   that fails under the error rule keeps the value it had. That value comes
//   from the carry, the working values the previous prediction of the same
//   run left ({} for a first one, which is what a front end without a run
//   passes); only a failed step (polar night at a control point, a station
//   without sunrise) can make two predictions of one circuit differ.
#include <array>

#include "propagation/great_circle.h"
#include "propagation/hour_model.h"
#include "propagation/path_geometry.h"
#include "propagation/sun_times.h"

namespace soltraza::propagation {

struct CircuitInputs {
  float lat_local_deg = 0.0f;
  float lon_local_deg = 0.0f;
  float lat_dx_deg = 0.0f;
  float lon_dx_deg = 0.0f;
  float month = 1.0f;
  float day = 1.0f;
  float wolf = 0.0f;
  Path path = Path::short_path;
};

// The chart tables, indexed by chart column 0..24 (entries above stay 0):
// column i holds hour index S + i (past index 24 on from index 1), S the chart
// hour shift; FOT and MUF never below the LUF of their column. MHz.
struct ChartTables {
  std::array<float, 49> muf{};
  std::array<float, 49> fot{};
  std::array<float, 49> luf{};
};

// Sunrise and sunset of one station, and whether the sun rises and sets there
// on the day (when it does not, the times are those of the carry).
struct StationSun {
  SunTimes times;
  bool rises_and_sets = false;
};

// What a prediction leaves for the next one of the same run.
struct CircuitCarry {
  ModelState model;
  SunPosition sun;
  SunTimes sun_local;
  SunTimes sun_dx;
};

struct CircuitPrediction {
  Circuit circuit;
  CircuitShifts shifts;
  ModelState model;  // path geometry (radians) and the working values of the hour steps
  HourTables hours;
  ChartTables chart;
  int local_hour_shift = 0;  // L: the GMT label of chart column i is hour L + i
  int dx_hour_shift = 0;     // X: the first label of the DX row
  long distance_km = 0;
  long azimuth_deg = 0;
  long f_hops = 0;
  SunPosition sun;
  StationSun sun_local;
  StationSun sun_dx;

  // The working values for the next prediction of the run.
  CircuitCarry carry() const { return {model, sun, sun_local.times, sun_dx.times}; }
};

CircuitPrediction predict_circuit(const CircuitInputs& inputs, const CircuitCarry& carry = {});

// ---- The steps of the prediction, for the screens that show one of them ----

// The hour step shown in chart column i (0..24) for the chart hour shift S:
// S + i, wrapping past hour index 24 to index 1 (index 24 is midnight again,
// so it stands in place of index 0).
int chart_hour_step(int chart_hour_shift, int column);

// Chart tables of the hour tables for the chart hour shift S (0..24).
ChartTables chart_tables(const HourTables& hours, int chart_hour_shift);

// Local hour shift L of the operator's longitude (west positive):
// floor(floor(lon) / 15 + 0.5), plus 24 when negative; 0..23.
int local_hour_shift(float lon_local_deg);

// DX hour shift X, the first label of the DX row, for the local hour shift
// and the DX longitude (west positive); 0..23.
int dx_hour_shift(int local_shift, float lon_dx_deg);

// Great-circle distance of the path, km: floor(d * 6370).
long distance_km(const PathGeometry& geometry);

// F-hops shown: the smallest k >= 1 with floor(distance / k) <= 3500.
long f_hops(long dist_km);

// Azimuth at the local station in whole degrees: floor(azimuth / pi * 180 + 0.5).
long azimuth_deg(const PathGeometry& geometry);

// Day number of the date for the sun times: days before the rounded month
// plus the day; a month that does not round to 1..12 gives 0.
float sun_day_number(float month, float day);

}  // namespace soltraza::propagation
