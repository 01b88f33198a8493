#pragma once
// The window display (SDL2): the exact pixels of every mode.
#include <memory>
#include <string>

#include "common/console/display.h"
#include "common/display/environment.h"

namespace soltraza::display {

// A window display, or nullptr where no window can be opened (no SDL2 in
// the build, no graphical display).
std::unique_ptr<console::Display> make_window_display(const Settings& settings, const std::string& title);

}  // namespace soltraza::display
