#pragma once
// What the window shows, without the window: the 640 x 200 frame of the
// screen in the PC's colours, the blink phases of the PC, the whole-number
// scale of a window, and the PNG of a frame. SDL stays in window_sdl.cpp.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "common/screen/screen.h"

namespace soltraza::display {

constexpr int frame_width = screen::graphics_width;
constexpr int frame_height = screen::graphics_height;
constexpr std::size_t frame_pixels = static_cast<std::size_t>(frame_width * frame_height);

// The two blinks of a PC text screen: blinking characters show for 16 of
// every 32 frames, the cursor for 8 of every 16 (60 frames a second).
struct BlinkPhase {
  bool text_on = true;
  bool cursor_on = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};
BlinkPhase blink_phase_at(std::chrono::nanoseconds since_start);

// True when the picture of the screen depends on the blink phase (a
// blinking cell, or a visible cursor).
bool screen_blinks(const screen::Screen& screen);

// The frame, 0xRRGGBB per pixel. Text modes: each cell 8 x 8 (16 x 8 at 40
// columns, each glyph pixel twice as wide) in its foreground and background
// colours; the cursor is the two bottom lines of its cell in the foreground
// colour. Graphics mode: foreground pixels in the display colour (black
// when it is 0), the cursor the same two lines in the display colour.
void render_frame(const screen::Screen& screen, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels);

// Whole-number scale of the frame in a window: the horizontal and the
// vertical factor, the vertical one as near 12/5 of the horizontal one as
// the window lets it be (the 4:3 picture of a PC monitor), never less than
// twice it while a factor of 1 x 2 fits.
struct FrameScale {
  int x = 1;
  int y = 2;
  friend bool operator==(const FrameScale&, const FrameScale&) = default;
};
FrameScale frame_scale(int window_width, int window_height);

// A rectangle of the frame, in frame pixels.
struct FrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// What differs between two frames: for each band of 8 pixel rows (a text
// row) that changed, the columns from the first to the last changed pixel.
std::vector<FrameRect> changed_rects(std::span<const std::uint32_t, frame_pixels> before,
                                     std::span<const std::uint32_t, frame_pixels> after);

// Copies a rectangle of the frame into the 32-bit pixels of a window (pitch
// in pixels), each frame pixel as scale.x by scale.y window pixels, the
// frame's top left corner at (left, top); extra_bits are set in every pixel
// (the alpha of a window that has one). Parts off the window are left out.
void scale_rect(std::span<const std::uint32_t, frame_pixels> frame, FrameRect rect, FrameScale scale,
                std::uint32_t* window_pixels, int window_width, int window_height, int pitch_pixels, int left,
                int top, std::uint32_t extra_bits);

// Writes the frame as an RGB PNG of 640 x 400 (each row twice, the shape
// of the monitor picture). Returns false when it cannot be written.
bool write_frame_png(std::span<const std::uint32_t, frame_pixels> pixels, const std::filesystem::path& path);

}  // namespace soltraza::display
