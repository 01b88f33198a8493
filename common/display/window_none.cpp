// Built when the window display is not available.
#include "common/display/window.h"

namespace soltraza::display {
std::unique_ptr<console::Display> make_window_display(const Settings&, const std::string&) { return nullptr; }
}  // namespace soltraza::display
