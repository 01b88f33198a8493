#pragma once
// The program's last screen as plain text, for the terminal it was started
// from: its non-blank rows as UTF-8, each ended by a line feed, without the
// blanks at their ends (in the graphics mode, the characters printed there).
#include <string>

#include "common/screen/screen.h"

namespace soltraza::display {

std::string final_text(const screen::Screen& screen);

}  // namespace soltraza::display
