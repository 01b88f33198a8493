#pragma once
// The 8 x 8 code page 437 font of the graphics mode: 8 bytes a glyph, top row
// first, most significant bit leftmost.
#include <array>
#include <cstdint>

namespace soltraza::screen {
extern const std::array<std::uint8_t, 256 * 8> font8x8;
}
