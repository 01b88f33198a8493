#pragma once
// The prediction of one MUF map: from the operator's station, the date, the
// hour, the solar activity and the path, everything the map program draws
// (and what a command-line front end prints): the date after its carry, the
// solar flux, the sun and the day/night boundary, and the 300 cells of the
// grid with the value of each and its band.
//
// Given (MapInputs)
//   lat_station_deg, lon_station_deg   the station, degrees, north and west
//                                      positive (east longitudes negative)
//   month, day                         as entered: a real month 1..12, a day
//                                      1..31 (a carried hour may make it 32)
//   hour_utc                           0..24, a real number of hours
//   wolf                               Wolf (sunspot) number R
//   path                               short or long great circle
// Returned (MapPrediction)
//   month, day, hour_utc   the date the map is of: hour 24 is hour 0 of the
//                          next day, and a day past the month's end the
//                          first days of the next month (never past December)
//   flux_sfu               solar flux of R, whole
//   local_time_h           HL, the hour the cell model reads day and night by
//   sun                    day number, declination (degrees) and equation of
//                          time (minutes) of the day before the month's carry
//   sun_lon_deg            subsolar longitude, degrees west positive: with
//                          the declination, the subsolar point
//   terminator             the plane of the day/night boundary
//   terminator_points      the boundary traced as screen points, 180 W to
//                          180 E (121 of them; fewer when a point fails)
//   cells                  the 300 cells in the grid's order: rows from the
//                          south, each from 180 W eastwards
// Notes
//   Single precision in the order of the method; nothing throws: a step
//   that fails under the error rule keeps the value it had, which comes from
//   the carry, what the previous map of the same run left ({} for a first
//   map, which is what a front end without a run passes). The carry also
//   holds the clock setting of the boundary (0.01 minutes once an hour of 0,
//   12 or 24 was drawn) and the working values of the cell model, which a
//   control point in polar night reads from the cell before.
#include <array>
#include <vector>

#include "propagation/cell_muf.h"
#include "propagation/great_circle.h"
#include "propagation/model_math.h"

namespace soltraza::propagation {

struct MapInputs {
  float lat_station_deg = 0.0f;
  float lon_station_deg = 0.0f;
  float month = 1.0f;
  float day = 1.0f;
  float hour_utc = 0.0f;
  float wolf = 0.0f;
  Path path = Path::short_path;
};

// The grid of map cells: 12 latitude rows from -89.99 to 75.01 degrees, 25
// longitudes from 180 (west) to -180 (east), in steps of 15 degrees.
inline constexpr int map_grid_rows = 12;
inline constexpr int map_grid_columns = 25;
inline constexpr int map_cell_count = map_grid_rows * map_grid_columns;

// One cell of the map: its centre (degrees, north and west positive), its
// value from the cell model (MHz, 0 when no band is open) and its band class
// (28, 21, 14, 7, or 0 for a cell left untouched).
struct MapCell {
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;
  float value_mhz = 0.0f;
  int band = 0;
};

// What a map leaves for the next one of the same run.
struct MapCarry {
  CellMufState model;
  float terminator_minutes = 0.0f;  // 0, or 0.01 once an hour of 0, 12 or 24 was drawn
  TraceState trace;
  // The values a failed step keeps.
  float flux_sfu = 0.0f;
  float local_time_h = 0.0f;
  SunPosition sun;
  float sun_lon_deg = 0.0f;
  GreatCircle terminator;
};

struct MapPrediction {
  float month = 0.0f;
  float day = 0.0f;
  float hour_utc = 0.0f;
  float flux_sfu = 0.0f;
  float local_time_h = 0.0f;
  SunPosition sun;
  float sun_lon_deg = 0.0f;
  GreatCircle terminator;
  std::vector<ScreenPoint> terminator_points;
  std::array<MapCell, map_cell_count> cells{};
  // The working values for the next map of the run.
  CellMufState model;
  float terminator_minutes = 0.0f;
  TraceState trace;

  MapCarry carry() const {
    return {model, terminator_minutes, trace, flux_sfu, local_time_h, sun, sun_lon_deg, terminator};
  }
};

MapPrediction predict_map(const MapInputs& inputs, const MapCarry& carry = {});

// ---- The steps of the prediction, for the screens that show one of them ----

// A day past the month's end carried into the next month (never past
// December): when the day number, days before the month (rounded) plus the
// day, is past the next month's first day, the month goes up by one and the
// day becomes the day within it. A month that does not round to 1..12 is a
// Fault, before anything changes.
void carry_month(float& month, float& day);

// The time the cell model reads its day and night by, for the hour (UTC) and
// the station longitude (west positive): hour - 2 lon / 15, within 0..24.
// Not finite: a Fault.
float model_local_time(float hour_utc, float lon_station_deg);

// The question of the cell at lat_deg, lon_deg for the map of these inputs,
// on the date after its carry and at the model's time.
CellQuery cell_query(const MapInputs& inputs, float month, float day, float local_time_h, float lat_deg, float lon_deg);

// The band class (MHz) of a cell's value: 28, 21, 14, 7, or 0 for a cell
// left untouched (below 4 MHz).
int muf_class(float value_mhz);

}  // namespace soltraza::propagation
