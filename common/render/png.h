#pragma once
// The one PNG encoder of the suite: the screen as shown, as a palette image
// of the colours it has (the graphics mode in one bit a pixel), for the
// headless dumps, the window's F12, the terminal's pictures and the command
// line's pictures.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/render/frame.h"
#include "common/screen/screen.h"

namespace soltraza::render {

// The size of a picture of the screen: every screen pixel scale pixels wide
// and scale high, twice that high with double_rows (640 x 400 at scale 1,
// the shape of the monitor picture).
struct PngLayout {
  int scale = 1;
  bool double_rows = true;
};

// The PNG of the screen as render_frame draws it in the phase (by default
// blinking text and the cursor showing): the graphics mode as a 1-bit
// palette image (black and the display colour), the text modes as a palette
// image of the PC colours they show (at most 16: four bits a pixel, fewer
// for fewer colours). Empty when the layout is no whole-number scale of at
// least 1 or the picture cannot be made.
std::string screen_png(const screen::Screen& screen, PngLayout layout = {}, BlinkPhase phase = {});

// Writes screen_png to a file; false when it cannot be made or written.
bool write_screen_png(const screen::Screen& screen, const std::filesystem::path& path, PngLayout layout = {},
                      BlinkPhase phase = {});

// Pixel rows first_y to first_y + rows - 1 of the graphics screen, 640
// pixels wide and one pixel row each, as a 1-bit palette image of black
// and the display colour; no cursor is drawn. Empty off the screen.
std::string graphics_rows_png(const screen::Screen& screen, int first_y, int rows);

// A frame (0xRRGGBB pixels) as a PNG in the layout: a palette image when it
// has at most 256 colours (1, 2, 4 or 8 bits a pixel, as few as hold them),
// else 8-bit RGB.
std::string frame_png(std::span<const std::uint32_t, frame_pixels> frame, PngLayout layout = {});
bool write_frame_png(std::span<const std::uint32_t, frame_pixels> frame, const std::filesystem::path& path,
                     PngLayout layout = {});

// A picture of any size (width x height pixels of 0xRRGGBB, row by row),
// every pixel scale x scale, encoded as frame_png does.
std::string image_png(std::span<const std::uint32_t> pixels, int width, int height, int scale = 1);

}  // namespace soltraza::render
