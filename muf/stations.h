#pragma once
// The DX dialogue of the entry screen: the station found in LATLONG
// (stations/call_search.h) or typed by hand.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

// The DX dialogue: prefix search with its confirmation, or coordinates by
// hand; "NO" redraws the station summary and asks again. Returns with the DX
// values settled and the screen cleared.
void find_dx_station(Console& con, MufSession& s);

}  // namespace soltraza::muf
