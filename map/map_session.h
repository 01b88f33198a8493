#pragma once
// The values of one run of the map program: the entries of the start-up
// (MapSession), and what the drawing leaves for the command loop.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
  float wolf = 0.0f;     // R, at least 1 once entered
  float flux_sfu = 0.0f;  // SF, from R at each drawing
};

// The four shading patterns in the order they are captured.
enum class Pattern { light_shade = 0, medium_shade = 1, full_block = 2, colons = 3 };

// A pattern tile: the big one (26 x 11) and the small one for the map edges (11 x 11).
struct Tile {
  std::vector<std::uint8_t> big;
  std::vector<std::uint8_t> small;
};

// Everything of one run: a restart (key R) starts a fresh one.
struct MapRun {
  MapSession session;
  propagation::CellMufState model;
  std::array<Tile, 4> tiles{};
  propagation::SunPosition sun;
  propagation::GreatCircle terminator;
  propagation::TraceState trace;
  float terminator_minutes = 0.0f;  // 0, or 0.01 once an hour of 0, 12 or 24 was drawn
  float sun_lon_deg = 0.0f;         // subsolar longitude, west positive
  int station_x = 0, station_y = 0;  // XS, YS
  int sun_x = 0, sun_y = 0;          // xs, ys
  float local_time_h = 0.0f;        // the time given to the cell model
  int blink_phase = 0;              // T, 0 or 1: the colour of the sun marker's rays
};

// Key R: the program starts again from its first step.
struct Restart {};
// Key Esc: the program ends.
struct EndProgram {};

}  // namespace soltraza::orbica
