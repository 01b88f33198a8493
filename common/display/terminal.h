#pragma once
// The terminal display: any UTF-8 terminal, also over ssh.
#include <memory>
#include <string>

#include "common/console/display.h"
#include "common/display/environment.h"

namespace soltraza::display {

// Takes the terminal (raw keys, alternate screen); throws EnvironmentError
// when standard input or output is not a terminal.
std::unique_ptr<console::Display> make_terminal_display(const Settings& settings);

}  // namespace soltraza::display
