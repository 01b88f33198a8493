// make_icons TITLE_PICTURE ICON_DIR: draws the suite's icon, the globe of
// the title picture, in the sizes of the hicolor theme, as
// ICON_DIR/NxN/apps/soltraza.png.
//
// The globe is found as the lit pixels of the picture's left half; it is an
// ellipse of the PC screen (5/12 as high as wide in pixels), round on the
// monitor, so each icon samples it into a square. The disc is the PC's blue,
// the lines of the picture its light cyan, transparent around.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/screen/image_file.h"
#include "common/screen/screen.h"

namespace {
namespace fs = std::filesystem;
using soltraza::screen::Screen;

constexpr std::array icon_sizes{16, 22, 24, 32, 48, 64, 128, 256};
constexpr std::array<double, 3> disc_rgb{0x00, 0x00, 0xAA};  // PC blue
constexpr std::array<double, 3> line_rgb{0x55, 0xFF, 0xFF};  // PC light cyan

struct Box {
  int left, top, right, bottom;  // inclusive pixel bounds
};

// The bounds of the globe: the lit pixels of the left half, inside the
// double frame of the picture.
Box globe_bounds(const Screen& s) {
  Box b{640, 200, -1, -1};
  for (int y = 4; y < 196; ++y)
    for (int x = 8; x < 320; ++x)
      if (s.pixel(x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  if (b.right < 0) throw std::runtime_error("no globe in the left half of the picture");
  return b;
}

// The share of lit pixels in the rectangle [x0, x1) x [y0, y1) of the
// picture, counting the pixels it cuts by the part it covers.
double lit_share(const Screen& s, double x0, double y0, double x1, double y1) {
  double lit = 0.0;
  for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y) {
    const double h = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
    for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
      const double w = std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x));
      if (s.pixel(x, y)) lit += w * h;
    }
  }
  return lit / ((x1 - x0) * (y1 - y0));
}

// RGBA rows of the icon of size n.
std::vector<std::uint8_t> draw_icon(const Screen& s, const Box& globe, int n) {
  const double width = globe.right - globe.left + 1, height = globe.bottom - globe.top + 1;
  const double step_x = width / n, step_y = height / n;
  // A line one picture pixel wide covers a small share of a small icon's
  // pixel: lines are brightened so that they stay visible.
  const double gain = std::max(1.0, std::sqrt(step_x));
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n * n * 4));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // The share of the pixel inside the disc, from 4 x 4 samples.
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const double u = (i + (sx + 0.5) / 4) / n * 2 - 1, v = (j + (sy + 0.5) / 4) / n * 2 - 1;
          if (u * u + v * v <= 1.0) ++inside;
        }
      const double disc = inside / 16.0;
      const double x0 = globe.left + i * step_x, y0 = globe.top + j * step_y;
      const double line = std::min(1.0, gain * lit_share(s, x0, y0, x0 + step_x, y0 + step_y));
      const double alpha = std::max(disc, line);
      auto* p = &rgba[static_cast<std::size_t>((j * n + i) * 4)];
      for (int c = 0; c < 3; ++c) {
        // The colour over the disc, as a share of what is opaque.
        const double colour = alpha > 0 ? (disc_rgb[c] * disc * (1 - line) + line_rgb[c] * line) / alpha : 0;
        p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(colour, 0.0, 255.0)));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  return rgba;
}

void write_png(const fs::path& path, int n, const std::vector<std::uint8_t>& rgba) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(n), static_cast<png_uint_32>(n), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int j = 0; j < n; ++j) png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<std::size_t>(j * n * 4)]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icons TITLE_PICTURE ICON_DIR\n");
    return 2;
  }
  try {
    const fs::path picture = argv[1];
    Screen s;
    s.set_mode(soltraza::screen::Mode::graphics, 80);
    soltraza::screen::load_image_file(s, picture.parent_path(), picture.filename().string());
    const Box globe = globe_bounds(s);
    for (const int n : icon_sizes) {
      const fs::path dir = fs::path(argv[2]) / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
      fs::create_directories(dir);
      write_png(dir / "soltraza.png", n, draw_icon(s, globe, n));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
