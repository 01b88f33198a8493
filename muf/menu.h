#pragma once
// The result lines over the band chart, the option line and the key loop of
// the chart.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

// Where the program goes when the key loop of the chart is left.
enum class MenuExit {
  quit,       // Q: the program ends
  restart,    // R: every value cleared, the entry screen again
  recompute,  // M, L, C, I: the map and a new computation
};

// The three result lines and the option line; then the sunrise and sunset
// marks with the chart snapshot, and the key loop.
MenuExit show_results(console::Console& con, MufSession& s);

// The key loop of the chart; left only by Q, R, M, L, C and I.
MenuExit menu_loop(console::Console& con, MufSession& s);

// The resets shared by the keys M, L, C and I.
void new_computation_reset(console::Console& con, MufSession& s);

}  // namespace soltraza::muf
