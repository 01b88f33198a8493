#pragma once
// The values of one run of the map program: the entries of the start-up
// (MapSession), and what the drawing leaves for the command loop.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "propagation/cell_muf.h"
#include "propagation/great_circle.h"

namespace soltraza::orbica {

inline constexpr float long_path = 2.0f;

// The entries of the start-up, read and changed by the drawing and the keys.
struct MapSession {
  int text_screen_mode = 0;  // 0 the 40 x 25 text mode, 2 text drawn in the graphics mode (EMU "ON")
  std::string station_label;
  float lat_station_deg = 0.0f;  // north positive
  float lon_station_deg = 0.0f;  // west positive, east negative
  float month = 0.0f;            // 1..12 as typed
  float day = 0.0f;              // 1..31 as typed (a carried hour may make it 32)
  float hour_utc = 0.0f;         // 0..24
  bool month_from_clock = false;
  bool day_from_clock = false;
  bool hour_from_clock = false;
  bool hour_shown_from_clock = false;
  float path = 0.0f;  // 2 long path, anything else short
  std::string solar_entry;
  bool flux_given = false;
  float wolf = 0.0f;      // R, at least 1 once entered
  float flux_sfu = 0.0f;  // SF, from R at each drawing
};

// The four shading patterns in the order they are captured.
enum class Pattern { light_shade = 0, medium_shade = 1, full_block = 2, colons = 3 };

// A pattern tile: the big one (26 x 11) and the small one for the map edges (11 x 11).
struct Tile {
  console::Snapshot big;
  console::Snapshot small;
};

// The grid of map cells: 12 latitude rows from -89.99 to 75.01 degrees, 25
// longitudes from 180 (west) to -180 (east), in steps of 15 degrees.
inline constexpr int map_grid_rows = 12;
inline constexpr int map_grid_columns = 25;

// One cell of the last drawing: its centre (degrees, north and west
// positive), its value from the cell model (MHz, 0 when no band is open) and
// its band class (28, 21, 14, 7, or 0 for a cell left untouched).
struct MapCell {
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;
  float value_mhz = 0.0f;
  int band = 0;
};

// Everything of one run: a restart (key R) starts a fresh one.
struct MapRun {
  MapSession session;
  propagation::CellMufState model;
  std::array<Tile, 4> tiles{};
  propagation::SunPosition sun;
  propagation::GreatCircle terminator;
  propagation::TraceState trace;
  float terminator_minutes = 0.0f;   // 0, or 0.01 once an hour of 0, 12 or 24 was drawn
  float sun_lon_deg = 0.0f;          // subsolar longitude, west positive
  int station_x = 0, station_y = 0;  // XS, YS
  int sun_x = 0, sun_y = 0;          // xs, ys
  float local_time_h = 0.0f;         // the time given to the cell model
  int blink_phase = 0;               // T, 0 or 1: the colour of the sun marker's rays
  // The cells of the last drawing in the order drawn: south to north, and
  // within a row from 180 W eastwards.
  std::array<MapCell, map_grid_rows * map_grid_columns> cells{};
};

// Key R: the program starts again from its first step.
struct Restart {};
// Key Esc: the program ends.
struct EndProgram {};

}  // namespace soltraza::orbica
