#include "common/display/window_frame.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/screen/font8x8.h"

namespace soltraza::display {

namespace {
// The PC's frame rate, and the frames of one blink period.
constexpr long long frames_per_second = 60;
constexpr long long text_blink_frames = 32;
constexpr long long cursor_blink_frames = 16;
// The cursor covers the two bottom lines of its cell.
constexpr int cursor_first_line = 6;

std::uint8_t glyph_row(std::uint8_t ch, int line) {
  return screen::font8x8[static_cast<std::size_t>(ch) * 8 + static_cast<std::size_t>(line)];
}

bool cursor_shown(const screen::Screen& s, BlinkPhase phase, int row, int col) {
  return s.cursor_visible() && phase.cursor_on && row == s.cursor_row() && col == s.cursor_col();
}

void render_text(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels) {
  const int cell_width = s.columns() == 40 ? 16 : 8;
  const int widen = cell_width / 8;
  for (int row = 1; row <= screen::rows; ++row)
    for (int col = 1; col <= s.columns(); ++col) {
      const std::uint8_t ch = s.char_at(row, col);
      const std::uint8_t attribute = s.attribute_at(row, col);
      const std::uint32_t fg = screen::pc_colour_rgb(attribute & 15);
      const std::uint32_t bg = screen::pc_colour_rgb((attribute >> 4) & 7);
      const bool glyph_shown = !(attribute & 0x80) || phase.text_on;
      const bool cursor = cursor_shown(s, phase, row, col);
      for (int line = 0; line < 8; ++line) {
        std::uint8_t bits = glyph_shown ? glyph_row(ch, line) : 0;
        if (cursor && line >= cursor_first_line) bits = 0xFF;
        std::uint32_t* out = &pixels[static_cast<std::size_t>(((row - 1) * 8 + line) * frame_width +
                                                               (col - 1) * cell_width)];
        for (int dx = 0; dx < cell_width; ++dx) out[dx] = ((bits >> (7 - dx / widen)) & 1) ? fg : bg;
      }
    }
}

void render_graphics(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels) {
  const std::uint32_t fg = s.display_colour() == 0 ? 0x000000 : screen::pc_colour_rgb(s.display_colour());
  const auto memory = s.memory();
  for (int y = 0; y < frame_height; ++y) {
    const std::uint8_t* bytes = &memory[static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80)];
    std::uint32_t* out = &pixels[static_cast<std::size_t>(y * frame_width)];
    for (int x = 0; x < frame_width; ++x) out[x] = ((bytes[x / 8] >> (7 - x % 8)) & 1) ? fg : 0x000000;
  }
  if (!cursor_shown(s, phase, s.cursor_row(), s.cursor_col())) return;
  const int cell_width = s.columns() == 40 ? 16 : 8;
  if (s.cursor_row() < 1 || s.cursor_row() > screen::rows || s.cursor_col() < 1 || s.cursor_col() > s.columns())
    return;
  for (int line = cursor_first_line; line < 8; ++line) {
    std::uint32_t* out = &pixels[static_cast<std::size_t>(((s.cursor_row() - 1) * 8 + line) * frame_width +
                                                           (s.cursor_col() - 1) * cell_width)];
    std::fill_n(out, cell_width, fg);
  }
}
}  // namespace

BlinkPhase blink_phase_at(std::chrono::nanoseconds since_start) {
  const long long frame = since_start.count() * frames_per_second / 1'000'000'000;
  return {frame % text_blink_frames < text_blink_frames / 2, frame % cursor_blink_frames < cursor_blink_frames / 2};
}

bool screen_blinks(const screen::Screen& s) {
  if (s.cursor_visible()) return true;
  if (s.mode() == screen::Mode::graphics) return false;
  for (int row = 1; row <= screen::rows; ++row)
    for (int col = 1; col <= s.columns(); ++col)
      if (s.attribute_at(row, col) & 0x80) return true;
  return false;
}

void render_frame(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels) {
  if (s.mode() == screen::Mode::graphics)
    render_graphics(s, phase, pixels);
  else
    render_text(s, phase, pixels);
}

FrameScale frame_scale(int window_width, int window_height) {
  const int most_x = window_width / frame_width;
  const int most_y = window_height / frame_height;
  if (most_x < 1 || most_y < 2) return {1, std::clamp(most_y, 1, 2)};
  for (int x = most_x; x > 1; --x) {
    const int y = std::min(most_y, static_cast<int>(std::lround(2.4 * x)));
    if (y >= 2 * x) return {x, y};
  }
  return {1, 2};
}

std::vector<FrameRect> changed_rects(std::span<const std::uint32_t, frame_pixels> before,
                                     std::span<const std::uint32_t, frame_pixels> after) {
  std::vector<FrameRect> rects;
  for (int band = 0; band < frame_height / 8; ++band) {
    int first = frame_width, last = -1;
    for (int y = band * 8; y < band * 8 + 8; ++y) {
      const auto row = static_cast<std::size_t>(y * frame_width);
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
    if (last >= first) rects.push_back({first, band * 8, last - first + 1, 8});
  }
  return rects;
}

void scale_rect(std::span<const std::uint32_t, frame_pixels> frame, FrameRect rect, FrameScale scale,
                std::uint32_t* window_pixels, int window_width, int window_height, int pitch_pixels, int left,
                int top, std::uint32_t extra_bits) {
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int dy = 0; dy < scale.y; ++dy) {
      const int wy = top + y * scale.y + dy;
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

bool write_frame_png(std::span<const std::uint32_t, frame_pixels> pixels, const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(frame_width * 3));
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, frame_width, frame_height * 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame_height * 2; ++y) {
    for (int x = 0; x < frame_width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>((y / 2) * frame_width + x)];
      row[static_cast<std::size_t>(x * 3)] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

}  // namespace soltraza::display
