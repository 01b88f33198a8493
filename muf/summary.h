#pragma once
// The station summary: the frame of the entry screen redrawn with what is
// already settled, before the path and the DX station are asked again.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

// Returns with the text screen drawn and the colours white on black.
void draw_station_summary(console::Console& con, MufSession& s);

}  // namespace soltraza::muf
