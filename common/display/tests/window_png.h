/*
 * Decodes a PNG through libpng into one flat vector of colours, row after row from the top, for
 * tests that compare a written picture pixel by pixel. Failure is told by a width and height of 0,
 * so callers check the size before they read a pixel.
 */
#pragma once
// Reads a PNG back as RGB for the window tests (palette images expanded).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace soltraza::display::testing {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The image, or an empty one when the file is no readable 8-bit RGB or
// palette PNG.
inline RgbImage read_rgb_png(const std::filesystem::path& path) {
  RgbImage image;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  // libpng reports errors by jumping back here. A new image is returned because one partly filled
  // after setjmp has no dependable value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return RgbImage{};
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (!palette && (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
  }
  // The update must come before the first row is read: it makes libpng deliver expanded rows of
  // three bytes a pixel, the size the row buffer is given.
  if (palette) {
    png_set_palette_to_rgb(png);
    png_read_update_info(png, info);
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  row.resize(static_cast<std::size_t>(image.width * 3));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < image.width; ++x) {
      const auto* p = &row[static_cast<std::size_t>(x * 3)];
      image.pixels.push_back(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace soltraza::display::testing
