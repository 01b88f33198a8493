#pragma once
// What the window does with the frame of the screen, without the window:
// the whole-number scale of a window, the rectangles that changed and their
// copy into the window's pixels. SDL stays in window_sdl.cpp.
#include <cstdint>
#include <span>
#include <vector>

#include "common/render/frame.h"
#include "common/render/png.h"

namespace soltraza::display {

// The frame itself comes from the render stage, the same picture the dumps
// and the terminal's pictures encode.
using render::blink_phase_at;
using render::BlinkPhase;
using render::frame_height;
using render::frame_pixels;
using render::frame_width;
using render::render_frame;
using render::screen_blinks;
using render::write_frame_png;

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
// row) that changed, the columns from the first to the last changed pixel;
// only the bands first_band to last_band (0-based) are looked at.
constexpr int frame_bands = frame_height / 8;
std::vector<FrameRect> changed_rects(std::span<const std::uint32_t, frame_pixels> before,
                                     std::span<const std::uint32_t, frame_pixels> after,
                                     render::RowSet bands = render::RowSet().set());

// Copies a rectangle of the frame into the 32-bit pixels of a window (pitch
// in pixels), each frame pixel as scale.x by scale.y window pixels, the
// frame's top left corner at (left, top); extra_bits are set in every pixel
// (the alpha of a window that has one). Parts off the window are left out.
void scale_rect(std::span<const std::uint32_t, frame_pixels> frame, FrameRect rect, FrameScale scale,
                std::uint32_t* window_pixels, int window_width, int window_height, int pitch_pixels, int left, int top,
                std::uint32_t extra_bits);

}  // namespace soltraza::display
