#pragma once
// The 8 x 8 code page 437 font of the graphics mode: 8 bytes a glyph, top row
// first, most significant bit leftmost.
#include <array>
#include <cstdint>
#include <span>

namespace soltraza::screen {
extern const std::array<std::uint8_t, 256 * 8> font8x8;

// The 8 pixel rows of the glyph of ch.
inline std::span<const std::uint8_t, 8> glyph(std::uint8_t ch) {
  return std::span<const std::uint8_t, 8>(font8x8.data() + static_cast<std::size_t>(ch) * 8, 8);
}

// Whether pixel dx (0 leftmost) of a glyph row is lit in a cell of
// cell_width pixels: 8, or 16 where each glyph pixel is drawn twice as wide.
constexpr bool glyph_bit(std::uint8_t glyph_row, int dx, int cell_width) {
  return (glyph_row >> (7 - dx * 8 / cell_width)) & 1;
}

// The 8 pixels of a glyph row from pixel first_dx on, as one byte of video
// memory (most significant bit leftmost), in a cell of cell_width pixels.
constexpr std::uint8_t glyph_byte(std::uint8_t glyph_row, int first_dx, int cell_width) {
  // The usual cell is the glyph row itself (text is printed a lot).
  if (cell_width == 8 && first_dx == 0) return glyph_row;
  std::uint8_t byte = 0;
  for (int dx = 0; dx < 8; ++dx)
    if (glyph_bit(glyph_row, first_dx + dx, cell_width)) byte = static_cast<std::uint8_t>(byte | (0x80 >> dx));
  return byte;
}
}  // namespace soltraza::screen
