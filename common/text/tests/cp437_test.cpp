/*
 * Checks code page 437 conversion both ways, by single code and by UTF-8 string, then a character
 * outside the page and a sequence cut short.
 */
#include <gtest/gtest.h>

#include "common/text/cp437.h"

namespace soltraza::text {
namespace {

TEST(CodePage437, EveryGlyphRoundTrips) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code)));
    // An empty result ends the test here, before the next line dereferences it.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, code);
  }
}

TEST(CodePage437, CharactersOfTheSuite) {
  struct Case {
    int code;
    const char* utf8;
  } cases[] = {{1, "☺"},   {2, "☻"},   {164, "ñ"}, {165, "Ñ"}, {160, "á"}, {130, "é"}, {161, "í"},
               {162, "ó"}, {163, "ú"}, {167, "º"}, {168, "¿"}, {241, "±"}, {176, "░"}, {177, "▒"},
               {219, "█"}, {205, "═"}, {186, "║"}, {201, "╔"}, {179, "│"}, {202, "╩"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_to_cp437(c.utf8), std::string(1, static_cast<char>(c.code)));
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(c.code))), c.utf8);
  }
  // Ñ is 165, hex A5; the escape stops at O, no hex digit.
  EXPECT_EQ(cp("AÑO €"), "A\xA5O ");  // a character the page lacks is dropped
}

TEST(CodePage437, BrokenUtf8GivesReplacement) {
  std::size_t pos = 0;
  // C3 opens a two-byte sequence; the position still moves past it, from 0 to 1.
  EXPECT_EQ(next_utf8("\xC3", pos), U'\uFFFD');
  EXPECT_EQ(pos, 1u);
}

}  // namespace
}  // namespace soltraza::text
