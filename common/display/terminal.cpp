// Placeholder: the terminal display is being written.
#include "common/display/terminal.h"

namespace soltraza::display {
std::unique_ptr<console::Display> make_terminal_display(const Settings&) {
  throw EnvironmentError("the terminal display is not available yet; use SOLTRAZA_DISPLAY=headless");
}
}  // namespace soltraza::display
