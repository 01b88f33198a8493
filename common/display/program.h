#pragma once
// The runner of every program: the display chosen by SOLTRAZA_DISPLAY, the
// screen and the console, and a clean end however the program stops.
#include <functional>
#include <string>

#include "common/console/console.h"
#include "common/display/command_line.h"

namespace soltraza::display {

// Answers --help and --version from the command line (argc and argv of
// main), or refuses any other argument; with none, runs the program's
// procedure. Returns the process status: 0 at its end, 2 for an argument, a
// malformed SOLTRAZA_* variable or key script.
int run_program(const ProgramInfo& program, const std::function<void(console::Console&)>& procedure, int argc,
                char** argv);

}  // namespace soltraza::display
