// What counts as a change of the screen: a write that leaves every cell and
// pixel as it was is none, so a display has nothing to show for it.
#include <gtest/gtest.h>

#include "common/screen/screen.h"

namespace soltraza::screen {
namespace {

// Takes two values of a Screen, its generation and its fingerprint, as the signs of a change. The
// first two tests give each case a fresh Screen, note both values, make the case's write and
// compare: a repeated write must leave both alone, a differing one must move both. The third test
// overwrites saved cells, restores them and compares the fingerprint.
TEST(ScreenChanges, TheSameWriteAgainIsNoChange) {
  struct Case {
    const char* what;
    Mode mode;
    void (*write)(Screen&);
  };
  const Case cases[] = {
      {"a character and its attribute", Mode::text, [](Screen& s) { s.put_char(3, 5, 'A', 0x1F); }},
      {"a character drawn in the graphics mode", Mode::graphics, [](Screen& s) { s.put_char(3, 5, 'A', 0x07); }},
      {"rows cleared", Mode::text, [](Screen& s) { s.clear_rows(2, 4, 0x07); }},
      {"rows cleared in the graphics mode", Mode::graphics, [](Screen& s) { s.clear_rows(2, 4, 0x07); }},
      {"a pixel", Mode::graphics, [](Screen& s) { s.set_pixel(10, 10, true); }},
      {"the hidden cursor moved", Mode::text, [](Screen& s) { s.set_cursor(7, 9); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.set_mode(c.mode, 80);
    c.write(s);
    // Noted after the first write, which may itself change the fresh screen; only the repetition
    // is judged.
    const auto generation = s.generation();
    const auto fingerprint = s.fingerprint();
    c.write(s);
    EXPECT_EQ(s.generation(), generation);
    EXPECT_EQ(s.fingerprint(), fingerprint);
  }
}

TEST(ScreenChanges, WhatShowsDifferentlyIsAChange) {
  struct Case {
    const char* what;
    Mode mode;
    void (*write)(Screen&);
  };
  const Case cases[] = {
      {"another character", Mode::text, [](Screen& s) { s.put_char(3, 5, 'B', 0x1F); }},
      {"another attribute", Mode::text, [](Screen& s) { s.put_char(3, 5, 'A', 0x1E); }},
      {"another character in the graphics mode", Mode::graphics, [](Screen& s) { s.put_char(3, 5, 'B', 0x07); }},
      {"a pixel", Mode::graphics, [](Screen& s) { s.set_pixel(11, 10, true); }},
      {"the shown cursor moved", Mode::text,
       [](Screen& s) {
         // A hidden cursor's move counts as no change in the test above, so the cursor is shown
         // before it moves.
         s.set_cursor_visible(true);
         s.set_cursor(7, 10);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.set_mode(c.mode, 80);
    // The attribute follows the mode so that a character case differs from this cell in one thing
    // only: 'B' with the same attribute, or 'A' with 0x1E in place of 0x1F.
    s.put_char(3, 5, 'A', c.mode == Mode::text ? 0x1F : 0x07);
    s.set_pixel(10, 10, true);
    s.set_cursor(7, 9);
    const auto generation = s.generation();
    const auto fingerprint = s.fingerprint();
    c.write(s);
    EXPECT_NE(s.generation(), generation);
    EXPECT_NE(s.fingerprint(), fingerprint);
  }
}

// A stretch of a row kept and put back: the cells as they were, in both modes.
TEST(ScreenChanges, SavedCellsGoBackAsTheyWere) {
  for (const Mode mode : {Mode::text, Mode::graphics}) {
    SCOPED_TRACE(mode == Mode::text ? "text" : "graphics");
    Screen s;
    s.set_mode(mode, 80);
    s.put_char(8, 13, 0xBA, 0x1F);  // a frame's side
    s.put_char(8, 14, 'x', 0x0F);
    const auto fingerprint = s.fingerprint();
    // Row 8, columns 1 to 15: the same stretch the loop below overwrites, with both written cells,
    // 13 and 14, inside it.
    const SavedCells under = s.save_cells(8, 1, 15);
    for (int c = 1; c <= 15; ++c) s.put_char(8, c, '?', 0x07);
    s.restore_cells(under);
    EXPECT_EQ(s.fingerprint(), fingerprint);
    // The character code must come back as well, in the graphics mode too.
    EXPECT_EQ(s.char_at(8, 13), 0xBA);
  }
}

}  // namespace
}  // namespace soltraza::screen
