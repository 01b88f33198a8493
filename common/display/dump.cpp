#include "common/display/dump.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <vector>

#include "common/screen/font8x8.h"
#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
const char* mode_name(const screen::Screen& s) {
  if (s.mode() == screen::Mode::graphics) return "graphics";
  return s.columns() == 40 ? "text40" : "text80";
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

std::string text_dump(const screen::Screen& s, long beeps) {
  std::string out = std::string("mode=") + mode_name(s) + " cursor=" + std::to_string(s.cursor_row()) + "," +
                    std::to_string(s.cursor_col()) + " beeps=" + std::to_string(beeps) + "\n";
  for (int r = 1; r <= screen::rows; ++r) {
    for (int c = 1; c <= s.columns(); ++c) {
      const auto ch = s.mode() == screen::Mode::graphics ? s.graphics_char_at(r, c) : s.char_at(r, c);
      text::append_utf8(out, ch == 0 ? U' ' : text::cp437_to_unicode(ch));
    }
    out += '\n';
  }
  if (s.mode() == screen::Mode::text) {
    out += '\n';
    static constexpr char hex[] = "0123456789abcdef";
    for (int r = 1; r <= screen::rows; ++r) {
      for (int c = 1; c <= s.columns(); ++c) {
        const auto a = s.attribute_at(r, c);
        out += hex[a >> 4];
        out += hex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

std::string pbm_image(const screen::Screen& s) {
  std::string out = "P4\n640 200\n";
  for (int y = 0; y < screen::graphics_height; ++y) {
    const auto row = s.memory().subspan(static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80), 80);
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return out;
}

void render_rgb(const screen::Screen& s, bool blink_on, std::uint32_t* pixels) {
  using screen::graphics_height;
  using screen::graphics_width;
  if (s.mode() == screen::Mode::graphics) {
    const auto fg = screen::pc_colour_rgb(s.display_colour());
    const bool hidden = s.display_colour() == 0;
    for (int y = 0; y < graphics_height; ++y)
      for (int x = 0; x < graphics_width; ++x)
        pixels[y * graphics_width + x] = (!hidden && s.pixel(x, y)) ? fg : 0x000000;
    return;
  }
  const int cell_w = s.columns() == 40 ? 16 : 8;
  for (int r = 1; r <= screen::rows; ++r)
    for (int c = 1; c <= s.columns(); ++c) {
      const auto ch = s.char_at(r, c);
      const auto a = s.attribute_at(r, c);
      const auto fg = screen::pc_colour_rgb(a & 15);
      const auto bg = screen::pc_colour_rgb((a >> 4) & 7);
      const bool show_fg = !(a & 0x80) || blink_on;
      const bool cursor = s.cursor_visible() && blink_on && r == s.cursor_row() && c == s.cursor_col();
      for (int dy = 0; dy < 8; ++dy) {
        std::uint8_t bits = screen::font8x8[static_cast<std::size_t>(ch) * 8 + static_cast<std::size_t>(dy)];
        if (cursor && dy >= 6) bits = 0xFF;
        for (int dx = 0; dx < cell_w; ++dx) {
          const bool on = show_fg && ((bits >> (7 - dx * 8 / cell_w)) & 1);
          pixels[((r - 1) * 8 + dy) * graphics_width + (c - 1) * cell_w + dx] = on ? fg : bg;
        }
      }
    }
}

namespace {
void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void no_flush(png_structp) {}

// What a PNG is made of: its size and kind, and a function that fills row y.
struct PngPlan {
  int width = 0;
  int height = 0;
  int bit_depth = 8;
  bool indexed = false;
  std::vector<png_color> palette;
  std::size_t row_bytes = 0;
  std::function<void(int y, std::vector<png_byte>& row)> fill_row;
};

// The libpng part alone, so that nothing it jumps over on an error changes.
bool encode_png(const PngPlan& plan, std::string& bytes) {
  std::vector<png_byte> row(plan.row_bytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, append_png_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(plan.width), static_cast<png_uint_32>(plan.height),
               plan.bit_depth, plan.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (plan.indexed) {
    png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
    png_set_filter(png, 0, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  for (int y = 0; y < plan.height; ++y) {
    plan.fill_row(y, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool png_image(const screen::Screen& s, std::string& bytes, int scale, bool double_rows, bool indexed) {
  if (scale < 1) return false;
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(screen::graphics_width * screen::graphics_height));
  render_rgb(s, true, rgb.data());
  PngPlan plan;
  const int rows_per_line = (double_rows ? 2 : 1) * scale;
  plan.width = screen::graphics_width * scale;
  plan.height = screen::graphics_height * rows_per_line;
  plan.indexed = indexed;
  // The palette: the colours in the order met (the screen shows at most 16).
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> index(indexed ? rgb.size() : 0);
  for (std::size_t i = 0; i < index.size(); ++i) {
    std::size_t k = 0;
    while (k < colours.size() && colours[k] != rgb[i]) ++k;
    if (k == colours.size()) {
      if (colours.size() == 16) return false;
      colours.push_back(rgb[i]);
    }
    index[i] = static_cast<std::uint8_t>(k);
  }
  for (const std::uint32_t c : colours)
    plan.palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  plan.bit_depth = !indexed ? 8 : colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : 4;
  plan.row_bytes = indexed ? static_cast<std::size_t>((plan.width * plan.bit_depth + 7) / 8)
                           : static_cast<std::size_t>(plan.width * 3);
  const int width = plan.width, bit_depth = plan.bit_depth;
  plan.fill_row = [&](int y, std::vector<png_byte>& row) {
    const int sy = y / rows_per_line;
    if (indexed) {
      // Pixels packed most significant bits first, bit_depth bits each.
      std::fill(row.begin(), row.end(), png_byte{0});
      for (int x = 0; x < width; ++x) {
        const int k = index[static_cast<std::size_t>(sy * screen::graphics_width + x / scale)];
        const int bit = x * bit_depth;
        row[static_cast<std::size_t>(bit / 8)] |= static_cast<png_byte>(k << (8 - bit_depth - bit % 8));
      }
      return;
    }
    for (int x = 0; x < width; ++x) {
      const auto p = rgb[static_cast<std::size_t>(sy * screen::graphics_width + x / scale)];
      row[static_cast<std::size_t>(x * 3)] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<png_byte>(p);
    }
  };
  bytes.clear();
  return encode_png(plan, bytes);
}

bool write_png(const screen::Screen& s, const std::filesystem::path& path, bool double_rows) {
  std::string bytes;
  if (!png_image(s, bytes, 1, double_rows)) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

void write_dump(const screen::Screen& s, long beeps, const std::filesystem::path& dir, const std::string& name) {
  write_file(dir / (name + ".txt"), text_dump(s, beeps));
  if (s.mode() == screen::Mode::graphics) {
    write_file(dir / (name + ".pbm"), pbm_image(s));
    write_png(s, dir / (name + ".png"));
  }
}

}  // namespace soltraza::display
