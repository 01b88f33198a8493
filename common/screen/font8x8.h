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
}  // namespace soltraza::screen
