/*
 * Does the pixel arithmetic between a 640 by 200 frame and a window, keeping no state between
 * calls. The factors from frame_scale and the rectangles from changed_rects both go to scale_rect,
 * which clips every write to the window.
 */
#include "common/display/window_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace soltraza::display {

FrameScale frame_scale(int window_width, int window_height) {
  const int most_x = window_width / frame_width;
  const int most_y = window_height / frame_height;
  // Below 640 x 400 not even 1 x 2 fits: the vertical factor may drop to 1, but neither reaches 0.
  if (most_x < 1 || most_y < 2) return {1, std::clamp(most_y, 1, 2)};
  // Width is given up until the height is at least twice it: 1920 x 1080 has room for 3 x 5, but 5
  // is under 6, so x falls to 2 and the result is 2 x 5.
  for (int x = most_x; x > 1; --x) {
    const int y = std::min(most_y, static_cast<int>(std::lround(2.4 * x)));
    if (y >= 2 * x) return {x, y};
  }
  return {1, 2};
}

std::vector<FrameRect> changed_rects(std::span<const std::uint32_t, frame_pixels> before,
                                     std::span<const std::uint32_t, frame_pixels> after, render::RowSet bands) {
  std::vector<FrameRect> rects;
  for (int band = 0; band < frame_bands; ++band) {
    if (!bands.test(static_cast<std::size_t>(band))) continue;
    int first = frame_width, last = -1;
    for (int y = band * 8; y < band * 8 + 8; ++y) {
      const auto row = static_cast<std::size_t>(y * frame_width);
      // Only columns outside the span found so far are compared, so later rows can only widen it.
      for (int x = 0; x < first; ++x)
        if (before[row + static_cast<std::size_t>(x)] != after[row + static_cast<std::size_t>(x)]) {
          first = x;
          break;
        }
      for (int x = frame_width - 1; x > last; --x)
        if (before[row + static_cast<std::size_t>(x)] != after[row + static_cast<std::size_t>(x)]) {
          last = x;
          break;
        }
    }
    // A band without differences still has last at -1 and adds nothing.
    if (last >= first) rects.push_back({first, band * 8, last - first + 1, 8});
  }
  return rects;
}

void scale_rect(std::span<const std::uint32_t, frame_pixels> frame, FrameRect rect, FrameScale scale,
                std::uint32_t* window_pixels, int window_width, int window_height, int pitch_pixels, int left, int top,
                std::uint32_t extra_bits) {
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int dy = 0; dy < scale.y; ++dy) {
      const int wy = top + y * scale.y + dy;
      // A negative top, from a scaled frame taller than the window, makes the first rows fall
      // outside.
      if (wy < 0 || wy >= window_height) continue;
      std::uint32_t* out = window_pixels + static_cast<std::ptrdiff_t>(wy) * pitch_pixels;
      for (int x = rect.x; x < rect.x + rect.width; ++x) {
        const std::uint32_t p = frame[static_cast<std::size_t>(y * frame_width + x)] | extra_bits;
        for (int dx = 0; dx < scale.x; ++dx) {
          const int wx = left + x * scale.x + dx;
          if (wx >= 0 && wx < window_width) out[wx] = p;
        }
      }
    }
}

}  // namespace soltraza::display
