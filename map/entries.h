#pragma once
// The start-up of the map program and its six entries.
#include "common/console/console.h"
#include "map/map_session.h"

namespace soltraza::orbica {

// From the first step: the EMU setting, the title box, the entry frame, the
// station, the date and hour, the path and the solar activity. The EMU
// setting (text_screen_mode) is kept when the file cannot be read.
void start_and_entries(console::Console& con, MapSession& session);

// Key W: the solar activity alone again, on a fresh screen in the text
// screen mode; the other entries keep their values.
void reenter_solar_activity(console::Console& con, MapSession& session);

}  // namespace soltraza::orbica
