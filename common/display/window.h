#pragma once
// The window display (SDL2): the exact pixels of every mode.
#include <cstdlib>
#include <memory>
#include <string>

#include "common/console/display.h"
#include "common/display/environment.h"

namespace soltraza::display {

// True when the session has a graphical display ($DISPLAY or $WAYLAND_DISPLAY).
inline bool graphical_display_present() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// A window display, or nullptr where no window can be opened (no SDL2 in
// the build, no graphical display). Closing the window ends the program
// (ProgramEnd with status 0); F12 saves the screen as a PNG in the current
// directory; Alt+Enter switches between the window and the whole screen.
// A key poll that finds no key waits 1 ms on the whole: the waits of four
// such polls are taken as one sleep, so a program waiting at a menu wakes
// 250 times a second.
std::unique_ptr<console::Display> make_window_display(const Settings& settings, const std::string& title);

}  // namespace soltraza::display
