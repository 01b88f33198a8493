#pragma once
// Decodes a PNG of any kind to 0xRRGGBB pixels for the render tests, and
// tells what kind of PNG it was.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace soltraza::render::testing {

struct DecodedPng {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  bool palette = false;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The image, or an empty one when the bytes are no readable PNG.
inline DecodedPng decode_png(const std::string& bytes) {
  DecodedPng out;
  if (bytes.size() < 24) return out;
  out.bit_depth = static_cast<std::uint8_t>(bytes[24]);
  out.palette = static_cast<std::uint8_t>(bytes[25]) == 3;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.push_back(static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
  return out;
}

}  // namespace soltraza::render::testing
