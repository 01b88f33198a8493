#pragma once
// Screen dumps: the text dump of the headless display, the exact PBM of the
// graphics mode and a PNG for people.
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

// 640 x 400 (each row doubled), the foreground in the display colour. Text
// modes are drawn with the 8 x 8 font. Returns false when it cannot be written.
bool write_png(const screen::Screen& screen, const std::filesystem::path& path, bool double_rows = true);

// The same picture as a PNG in memory, each pixel of it scale x scale pixels
// (640 scale x 400 scale). indexed: the same pixels with a palette of the
// colours shown (at most 16), many times smaller and faster to make.
// Returns false when it cannot be made.
bool png_image(const screen::Screen& screen, std::string& bytes, int scale = 1, bool double_rows = true,
               bool indexed = false);

// Writes NAME.txt, and NAME.pbm and NAME.png in the graphics mode, into dir.
void write_dump(const screen::Screen& screen, long beeps, const std::filesystem::path& dir, const std::string& name);

// RGB pixels of the screen as shown (text modes drawn with the font, 40
// columns twice as wide): 640 x 200, 0xRRGGBB each. blink_on selects the
// phase of blinking text.
void render_rgb(const screen::Screen& screen, bool blink_on, std::uint32_t* pixels);

}  // namespace soltraza::display
