// Placeholder until the font generator writes the real glyphs.
#include "common/screen/font8x8.h"
namespace soltraza::screen {
const std::array<std::uint8_t, 256 * 8> font8x8{};
}
