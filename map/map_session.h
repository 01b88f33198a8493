#pragma once
// The values of one run of the map program: the entries of the start-up
// (MapSession), what each map leaves for the next, and what the drawing
// leaves on the screen for the command loop.
#include <array>
#include <filesystem>
#include <string>

#include "common/console/console.h"
#include "propagation/map_prediction.h"

namespace soltraza::orbica {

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
  propagation::Path path = propagation::Path::short_path;  // the long path for an answer of 2
  std::string solar_entry;
  bool flux_given = false;
  float wolf = 0.0f;  // R, at least 1 once entered
};

// The four shading patterns in the order they are captured.
enum class Pattern { light_shade = 0, medium_shade = 1, full_block = 2, colons = 3 };

// A pattern tile: the big one (26 x 11) and the small one for the map edges (11 x 11).
struct Tile {
  console::Snapshot big;
  console::Snapshot small;
};

// Everything of one run: a restart (key R) starts a fresh one.
struct MapRun {
  MapSession session;
  // What each map leaves for the next: the cell model's working values,
  // the clock setting of the boundary and the values a failed step keeps.
  propagation::MapCarry carry;
  // The folder of the world map (mapab.pic): the program's current folder.
  std::filesystem::path files_folder = ".";
  std::array<Tile, 4> tiles{};
  int station_x = 0, station_y = 0;  // XS, YS
  int sun_x = 0, sun_y = 0;          // xs, ys
  int blink_phase = 0;               // T, 0 or 1: the colour of the sun marker's rays
};

// Key R: the program starts again from its first step.
struct Restart {};
// Key Esc: the program ends.
struct EndProgram {};

}  // namespace soltraza::orbica
