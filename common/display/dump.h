#pragma once
// Screen dumps: the text dump of the headless display, the exact PBM of the
// graphics mode and a PNG for people (the render stage's picture of the
// screen, 640 x 400).
#include <filesystem>
#include <string>

#include "common/screen/screen.h"

namespace soltraza::display {

// Line 1 "mode=text80|text40|graphics cursor=ROW,COL beeps=N"; then the 25
// rows as UTF-8, exactly 80 or 40 characters each; then, in the text modes,
// an empty line and the 25 rows of attribute bytes as two hex digits a cell.
std::string text_dump(const screen::Screen& screen, long beeps);

// Binary P4, 640 x 200, 1 = foreground pixel.
std::string pbm_image(const screen::Screen& screen);

// Writes NAME.txt, and NAME.pbm and NAME.png in the graphics mode, into dir.
// The PNG shows the screen as the window does with blinking text and the
// cursor in their on phase: one bit a pixel, each row twice.
void write_dump(const screen::Screen& screen, long beeps, const std::filesystem::path& dir, const std::string& name);

}  // namespace soltraza::display
