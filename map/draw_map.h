#pragma once
// The MUF map: the world map, the sun and the day/night boundary, the
// station, the legend, the panel and the 300 cells shaded by band.
#include "common/console/console.h"
#include "map/map_session.h"

namespace soltraza::orbica {

// The band class (MHz) of a cell's value: 28, 21, 14, 7, or 0 for a cell
// left untouched (below 4 MHz).
int muf_class(float value_mhz);

// The time the cell model reads its day and night by, for the hour (UTC) and
// the station longitude (west positive): hour - 2 lon / 15, within 0..24.
float model_local_time(float hour_utc, float lon_station_deg);

// Where the tile of a cell goes: its top left corner, and whether it is the
// small tile of the two map edges (180 W and 180 E) or the big one.
struct TilePlace {
  int x = 0;
  int y = 0;
  bool small = false;
};
TilePlace tile_place(float lat_deg, float lon_deg);

// The whole drawing, from any screen state. May move the hour past 24 into
// the next day and a day past the month's end into the next month; leaves
// the station and sun marker positions in the run.
void draw_map(console::Console& con, MapRun& run);

}  // namespace soltraza::orbica
