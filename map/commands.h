#pragma once
// The command loop of the map: the prompt, the keys, the automatic hour
// advance, the running clock and the blinking marks.
#include "common/console/console.h"
#include "map/map_session.h"

namespace soltraza::orbica {

// What the loop leaves to: a new drawing, or the solar activity again
// before it. Key R throws Restart, Esc throws EndProgram.
enum class MapCommand { redraw, reenter_activity };

// Pause of each pass of the loop after its marks are drawn: the sun marker
// blinks about three times a second and a key still acts at once.
inline constexpr long loop_pause_ms = 150;

// The prompt under the finished map: the keys, the other path's first.
void command_prompt(console::Console& con, const MapSession& s);

// Prints the prompt for the path and polls until a key (or the clock)
// calls for something else.
MapCommand command_loop(console::Console& con, MapRun& run);

}  // namespace soltraza::orbica
