#pragma once
// The MUF map on the screen: the world map, the sun and the day/night
// boundary, the station, the legend, the panel and the 300 cells shaded by
// band, all of a map predicted beforehand (propagation/map_prediction.h).
#include "common/console/console.h"
#include "map/map_session.h"
#include "propagation/map_prediction.h"

namespace soltraza::orbica {

// The map of the session's entries.
propagation::MapInputs map_inputs(const MapSession& session);

// Where the tile of a cell goes: its top left corner, and whether it is the
// small tile of the two map edges (180 W and 180 E) or the big one.
struct TilePlace {
  int x = 0;
  int y = 0;
  bool small = false;
};
TilePlace tile_place(float lat_deg, float lon_deg);

// The whole drawing of the map, from any screen state, for the session's
// station, path and activity. Leaves the station and sun marker positions
// in the run for the command loop.
void draw_map(console::Console& con, MapRun& run, const propagation::MapPrediction& map);

// The next map of the run: predicted from the session and what the last map
// left, the session's date and hour moved on as the map carried them (hour
// 24 into the next day, a day past the month's end into the next month),
// then drawn.
void show_map(console::Console& con, MapRun& run);

}  // namespace soltraza::orbica
