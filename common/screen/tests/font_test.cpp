// The 8 x 8 code page 437 font: every code has its own glyph.
#include "common/screen/font8x8.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace soltraza::screen {
namespace {

// The length is passed along because a glyph may hold zero bytes, which would otherwise end the
// string early.
std::string glyph(int code) {
  return std::string(reinterpret_cast<const char*>(&font8x8[static_cast<std::size_t>(code) * 8]), 8);
}

TEST(Font8x8, EveryCodeButTheBlanksHasAGlyphOfItsOwn) {
  std::map<std::string, int> seen;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // These three codes share the empty glyph, so they are checked for it and then kept out of the
    // map.
    const bool blank = code == 0 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(glyph(code) == std::string(8, '\0'), blank);
    if (blank) continue;
    // emplace leaves an existing entry alone, so on a clash it->second is the earlier code with
    // the same glyph.
    const auto [it, fresh] = seen.emplace(glyph(code), code);
    EXPECT_TRUE(fresh) << "same glyph as code " << it->second;
  }
}

TEST(Font8x8, BlocksAndShadesOfTheMaps) {
  struct Case {
    int code;
    std::string rows;
  };
  const std::vector<Case> cases = {
      {0xDB, std::string(8, '\xFF')},
      {0xB1, "\x55\xAA\x55\xAA\x55\xAA\x55\xAA"},
      {0xB0, "\x22\x88\x22\x88\x22\x88\x22\x88"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(glyph(c.code), c.rows);
  }
}

}  // namespace
}  // namespace soltraza::screen
