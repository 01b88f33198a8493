#pragma once
// The values of one run of muf: what the operator entered, the DX station,
// the circuit and its hour tables, the chart tables and the state of the
// screens that show them. One MufSession lives for the whole run; the
// restart key clears it to {} (every text empty, every number 0).
//
// Texts are code page 437 bytes. Coordinates in degrees, latitude north
// positive, longitude west positive (east negative).
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "propagation/circuit_prediction.h"
#include "propagation/great_circle.h"
#include "propagation/hour_model.h"
#include "propagation/model_math.h"
#include "propagation/path_geometry.h"
#include "propagation/sun_times.h"
#include "stations/station_files.h"

namespace soltraza::muf {

// The circuit model that the screens show.
using propagation::acs;
using propagation::Circuit;
using propagation::CircuitShifts;
using propagation::hour_model;
using propagation::HourTables;
using propagation::ModelState;
using propagation::Path;
using propagation::pi;
using propagation::prepare_circuit;
using propagation::SunTimes;
// The two paths, as the screens compare the session's with them.
inline constexpr Path short_path = Path::short_path;
inline constexpr Path long_path = Path::long_path;
// The operator's own station as QTH.DAT holds it (first record).
using stations::StoredStation;

// Previous point of one chart curve: the column and the value it was drawn at.
struct CurvePen {
  int column = 0;
  float value_mhz = 0.0f;
};

// The values of a run, in the records of the screens that use them. Every
// number starts at 0 and every text empty; the restart key clears them all.

// What the entry screen asks: the local station, the date, the solar
// activity and the path, and the texts every later screen prints.
struct EntryValues {
  std::string local_call;
  std::string local_locality;  // set only when the stored station is taken
  float lat_local_deg = 0.0f;  // working value (the circuit may nudge it)
  float lon_local_deg = 0.0f;
  bool stored_station = false;  // the typed call sign was the stored one, or empty
  StoredStation stored;         // QTH.DAT as last read
  float month = 0.0f;           // 1..12 (real, as entered)
  std::string month_name;       // " ENERO" ... " DICIEMBRE"
  float day = 0.0f;             // 1..31
  float day_copy = 0.0f;        // kept for the map panel and the hourly table
  float month_copy = 0.0f;
  std::string activity_text;  // the answer to the Wolf question, or WOLF field 1
  bool flux_entered = false;  // the activity text was taken as a solar flux
  float typed_flux = 0.0f;
  float wolf = 0.0f;           // Wolf number R, > 0 once entered
  float solar_flux = 0.0f;     // whole number derived from R
  std::string activity_class;  // " MUY BAJA" ... "MUY ALTA Posibles Bloqueos"
  std::optional<Path> path;    // none until it is entered (no screen names a path)
  std::string path_text;       // " Paso CORTO " or " Paso LARGO "
  std::string sunset_symbol;   // character 1
  std::string sunrise_symbol;  // character 2
  std::string short_rule;      // 52 x character 205
  std::string credits_text;    // shown by the key v
  long poll_counter = 0;       // key polls of the title and help waits
  bool emu_on = false;         // EMU holds "ON" or "on": text screens in the graphics mode
};

// The DX station as the search found it or the operator typed it.
struct DxStation {
  std::string dx_name;      // prefix of the accepted record, the typed label, or "ZZZ"
  std::string dx_locality;  // name field of the accepted record; empty when typed
  float lat_dx_deg = 0.0f;  // working value (the circuit may nudge it)
  float lon_dx_deg = 0.0f;
  float lat_dx_found_deg = 0.0f;  // as accepted or typed, for display
  float lon_dx_found_deg = 0.0f;
  std::string search_text;  // the typed prefix after upper-casing
};

// What the computation of the circuit gives (take_prediction).
struct CircuitResults {
  CircuitShifts shifts;  // zone, chart hour shift, Greenwich-band flag
  ModelState model;      // path geometry and the working values of the hour steps
  HourTables hours;      // MUF, FOT, LUF by hour index 0..24
  int hour_step = 0;     // h of the progress line (reset before a computation)
  SunTimes sun_local;
  SunTimes sun_dx;
  bool sun_local_rises_and_sets = false;  // on the entered day; else the times are earlier ones
  bool sun_dx_rises_and_sets = false;
};

// The band chart, its time cursor and its snapshot.
struct ChartScreen {
  // Chart tables by chart column 0..24 (the local hour of the operator);
  // FOT and MUF raised to the LUF where they were below it.
  std::array<float, 49> chart_muf{};
  std::array<float, 49> chart_fot{};
  std::array<float, 49> chart_luf{};
  int local_hour_shift = 0;   // L, 0..23: the GMT label of column i is hour L + i
  int dx_hour_shift = 0;      // X, 0..23: the first DX label
  float cursor_hour = 0.0f;   // c, from the clock
  float current_hour = 0.0f;  // copy of c for the hourly table
  CurvePen pen_luf, pen_fot, pen_muf;
  console::Snapshot chart_snapshot;  // (0,0)-(639,199) with the sun marks and its text
  bool chart_snapshot_taken = false;
  console::Snapshot cursor_backing;  // what stands under the time cursor
  int cursor_x = -1;                 // where the cursor was drawn, -1 none
  int sun_first_pass = 0;            // 3 once the month table of the sun marks is read
  std::array<int, 12> month_table{};
};

// The circuit and grey-line map and its panel.
struct MapScreen {
  console::Snapshot map_snapshot;  // with the text printed on the finished map
  bool map_loaded = false;
  bool trace_pass = false;           // false while the path is traced, true for the terminator
  float lat_local_whole_deg = 0.0f;  // station coordinates in whole degrees
  float lon_local_whole_deg = 0.0f;
  float lat_dx_whole_deg = 0.0f;
  float lon_dx_whole_deg = 0.0f;
  propagation::GreatCircle path_circle;
  propagation::GreatCircle terminator_circle;
  propagation::PathEnds path_ends;
  propagation::TraceState trace;
  propagation::SunPosition sun;  // declination for the entered date
  float subsolar_lon_deg = 0.0f;
  float clock_minutes = 0.0f;  // minutes of the terminator's clock time
};

// One run of muf: all the records. A screen reads the records it names.
struct MufSession : EntryValues, DxStation, CircuitResults, ChartScreen, MapScreen {};

// ---- Result figures shown on every screen ---------------------------------

// Great-circle distance of the circuit, km: floor(d * 6370).
inline long distance_km(const CircuitResults& s) { return propagation::distance_km(s.model.geometry); }

// F-hops shown: the smallest k >= 1 with floor(distance / k) <= 3500.
using propagation::f_hops;

// Azimuth in whole degrees: floor(azimuth / pi * 180 + 0.5).
inline long azimuth_deg(const CircuitResults& s) { return propagation::azimuth_deg(s.model.geometry); }

// The question of the computation, from the values of the run.
propagation::CircuitInputs circuit_inputs(const MufSession& s);

// Takes a prediction into the values of the run: the working coordinates
// (the stations moved apart), the hour shifts, the model's working values,
// the hour tables and the sun times. The chart tables come from the hour
// tables when the chart is drawn.
void take_prediction(MufSession& s, const propagation::CircuitPrediction& p);

// What the previous computation of the run left for this one.
propagation::CircuitCarry circuit_carry(const MufSession& s);

}  // namespace soltraza::muf
