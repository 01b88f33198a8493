// The frame of the graphics mode: the cursor of a line input is drawn as in
// the text modes, in the display colour. (The text modes, blinking and the
// display colour are checked with the window's frame.)
#include "common/render/frame.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <vector>

namespace soltraza::render {
namespace {

using screen::Mode;
using screen::Screen;
using Frame = std::array<std::uint32_t, frame_pixels>;

std::uint32_t at(const Frame& f, int x, int y) { return f[static_cast<std::size_t>(y * frame_width + x)]; }

// The rows of a set, 1-based.
std::vector<int> rows_of(const RowSet& set) {
  std::vector<int> rows;
  for (int row = 1; row <= screen::rows; ++row)
    if (set.test(static_cast<std::size_t>(row - 1))) rows.push_back(row);
  return rows;
}

TEST(RenderFrame, GraphicsCursorIsTheTwoBottomLinesOfItsCellInTheDisplayColour) {
  struct Case {
    int columns;
    int colour;
    std::uint32_t shown;
    int first_x, last_x;  // row 3, column 5
  };
  for (const Case c : {Case{80, 7, 0xAAAAAA, 32, 39}, Case{40, 14, 0xFFFF55, 64, 79}, Case{80, 0, 0x000000, 32, 39}}) {
    SCOPED_TRACE(c.columns);
    SCOPED_TRACE(c.colour);
    Screen s;
    s.set_mode(Mode::graphics, c.columns);
    s.set_display_colour(c.colour);
    s.set_cursor(3, 5);
    s.set_cursor_visible(true);
    for (const bool cursor_on : {true, false}) {
      SCOPED_TRACE(cursor_on);
      Frame f{};
      f.fill(0x123456);
      render_frame(s, BlinkPhase{true, cursor_on}, f);
      for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) {
          const bool cursor = cursor_on && (y == 22 || y == 23) && x >= c.first_x && x <= c.last_x;
          ASSERT_EQ(at(f, x, y), cursor ? c.shown : 0x000000u) << x << "," << y;
        }
    }
  }
}

TEST(RenderFrame, AHiddenCursorOrOneOffTheGridIsNotDrawn) {
  Screen s;
  s.set_mode(Mode::graphics, 40);
  s.set_display_colour(15);
  s.set_cursor(3, 41);
  s.set_cursor_visible(true);
  EXPECT_FALSE(shown_cursor(s, {}));
  s.set_cursor(3, 40);
  ASSERT_TRUE(shown_cursor(s, {}));
  EXPECT_FALSE(shown_cursor(s, BlinkPhase{true, false}));
  s.set_cursor_visible(false);
  EXPECT_FALSE(shown_cursor(s, {}));
}

TEST(RenderFrame, RowsAloneAreDrawnAsTheWholeFrameDrawsThemAndTheRestIsLeft) {
  Screen s;
  s.set_mode(Mode::text, 80);
  s.clear_rows(1, 25, 0x1F);     // white on blue
  s.put_char(2, 1, 0xDB, 0x4E);  // a full block, yellow on red
  s.set_cursor(3, 2);
  s.set_cursor_visible(true);
  Frame f{};
  f.fill(0x123456);
  render_rows(s, BlinkPhase{}, f, 2, 3);
  EXPECT_EQ(at(f, 0, 7), 0x123456u);   // row 1 left as it was
  EXPECT_EQ(at(f, 0, 8), 0xFFFF55u);   // row 2: the block in yellow
  EXPECT_EQ(at(f, 8, 8), 0x0000AAu);   // beside it the blue background
  EXPECT_EQ(at(f, 8, 22), 0xFFFFFFu);  // row 3: the cursor in white
  EXPECT_EQ(at(f, 8, 21), 0x0000AAu);  // above it the blue
  EXPECT_EQ(at(f, 0, 24), 0x123456u);  // row 4 left as it was
  // Rows beyond the screen are no rows.
  render_rows(s, BlinkPhase{}, f, 25, 30);
  EXPECT_EQ(at(f, 0, 199), 0x0000AAu);
}

TEST(RenderFrame, TheRowsABlinkTurnsAreTheCursorsAndThoseOfBlinkingCells) {
  struct Case {
    const char* why;
    Mode mode;
    int blinking_row;  // 0: none
    bool cursor;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"text, cursor and blinking cells", Mode::text, 14, true, {11, 14}},
      {"text, blinking cells alone", Mode::text, 14, false, {14}},
      {"text, the cursor alone", Mode::text, 0, true, {11}},
      {"text, nothing blinks", Mode::text, 0, false, {}},
      {"graphics, the cursor", Mode::graphics, 0, true, {11}},
      {"graphics, no cursor", Mode::graphics, 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s;
    s.set_mode(c.mode, 80);
    if (c.blinking_row != 0) s.put_char(c.blinking_row, 30, 'A', 0x9E);
    s.set_cursor(11, 5);
    s.set_cursor_visible(c.cursor);
    EXPECT_EQ(rows_of(turned_rows(s, {true, true}, {false, false})), c.rows);
  }
}

// A screen cleared in a blinking colour (the personalisation's yellow on
// white) blinks nowhere: a blank, or a glyph in its own background colour,
// looks the same in both phases, so a turn of the blink has nothing to draw.
TEST(RenderFrame, CellsThatLookTheSameInBothPhasesAreNoBlink) {
  struct Case {
    const char* why;
    std::uint8_t ch;
    std::uint8_t attribute;
    bool blinks;
  };
  const Case cases[] = {
      {"a blinking letter", 'A', 0x9E, true},
      {"a blinking full block", 0xDB, 0xF0, true},
      {"a blinking blank", ' ', 0xFE, false},
      {"a blinking NUL", 0x00, 0x9E, false},
      {"a blinking letter in its background colour", 'A', 0x91, false},
      {"a letter that does not blink", 'A', 0x1E, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s;
    s.set_mode(Mode::text, 80);
    for (int row = 1; row <= screen::rows; ++row)
      for (int col = 1; col <= 80; ++col) s.put_char(row, col, ' ', 0xFE);
    s.put_char(9, 30, c.ch, c.attribute);
    EXPECT_EQ(cell_blinks_visibly(s, 9, 30), c.blinks);
    EXPECT_EQ(screen_blinks(s), c.blinks);
    EXPECT_EQ(rows_of(turned_rows(s, {false, true}, {true, true})),
              c.blinks ? std::vector<int>{9} : std::vector<int>{});
  }
}

// Of a turn, only the rows of what turned: the cursor's row when only the
// cursor turned (every 8 frames), the blinking cells' too when the text did,
// and none between them.
TEST(RenderFrame, ATurnRedrawsTheRowsOfWhatTurned) {
  Screen s;
  s.set_mode(Mode::text, 80);
  s.put_char(19, 30, 'A', 0x9E);
  s.set_cursor(6, 48);
  s.set_cursor_visible(true);
  struct Case {
    const char* why;
    BlinkPhase from, to;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"the cursor alone", {true, true}, {true, false}, {6}},
      {"the text alone", {true, false}, {false, false}, {19}},
      {"both", {false, false}, {true, true}, {6, 19}},
      {"neither", {true, true}, {true, true}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(rows_of(turned_rows(s, c.from, c.to)), c.rows);
  }
}

// A frame kept up to date by rendering only the rows RenderedRows names is
// the frame rendered whole, through random runs of what the programs do:
// cells printed (blinking among them), pixels set, the cursor moved, shown
// and hidden, the blink turning, the display colour and the mode changed.
// A single cell printed away from the cursor is one row.
TEST(RenderFrame, OnlyTheChangedRowsRenderedGiveTheWholeFrame) {
  std::mt19937 random(7);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Screen s;
    BlinkPhase phase;
    RenderedRows rendered;
    Frame kept{}, whole{};
    for (int step = 0; step < 60; ++step) {
      switch (pick(0, 9)) {
        case 0:
          if (pick(0, 3) == 0) s.set_mode(pick(0, 1) ? Mode::graphics : Mode::text, pick(0, 1) ? 80 : 40);
          break;
        case 1: s.set_cursor(pick(1, 25), pick(1, s.columns())); break;
        case 2: s.set_cursor_visible(pick(0, 1) == 1); break;
        case 3: phase = {pick(0, 1) == 1, pick(0, 1) == 1}; break;
        case 4:
          if (pick(0, 5) == 0) s.set_display_colour(pick(0, 15));
          break;
        case 5:
          for (int n = pick(1, 30); n > 0; --n) s.set_pixel(pick(0, 639), pick(0, 199), pick(0, 1) == 1);
          break;
        default:
          s.put_char(pick(1, 25), pick(1, s.columns()), static_cast<std::uint8_t>(pick(0, 255)),
                     static_cast<std::uint8_t>(pick(0, 255)));
      }
      const RowSet rows = rendered.changed(s, phase);
      for (int row = 1; row <= screen::rows; ++row)
        if (rows.test(static_cast<std::size_t>(row - 1))) render_rows(s, phase, kept, row, row);
      rendered.rendered(s, phase);
      render_frame(s, phase, whole);
      ASSERT_TRUE(kept == whole) << "step " << step;
    }
  }
  Screen s;
  s.set_mode(Mode::text, 80);
  RenderedRows rendered;
  EXPECT_TRUE(rendered.changed(s, {}).all());
  rendered.rendered(s, {});
  EXPECT_TRUE(rendered.changed(s, {}).none());
  s.put_char(12, 40, 'Q', 0x1E);
  EXPECT_EQ(rendered.changed(s, {}), RowSet().set(11));
  s.set_mode(Mode::graphics, 80);
  EXPECT_TRUE(rendered.changed(s, {}).all());
}

}  // namespace
}  // namespace soltraza::render
