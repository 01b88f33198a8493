#pragma once
// The runner of every program: the display chosen by SOLTRAZA_DISPLAY, the
// screen and the console, and a clean end however the program stops.
#include <functional>
#include <string>

#include "common/console/console.h"

namespace soltraza::display {

// Runs the program's procedure and returns the process status: 0 at its
// end, 2 for a malformed SOLTRAZA_* variable or key script.
int run_program(const std::string& program_name, const std::function<void(console::Console&)>& procedure);

}  // namespace soltraza::display
