// The PNG of the screen: decoded back, its pixels are the screen's in the
// PC's colours, each row twice; the graphics mode in one bit a pixel.
#include "common/render/png.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "common/render/tests/png_reader.h"
#include "common/screen/font8x8.h"

namespace soltraza::render {
namespace {

using screen::Mode;
using screen::Screen;
using testing::decode_png;

// These values are packed as 0xRRGGBB, the form decode_png returns, so decoded pixels can be
// compared with them directly.
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t light_grey = 0xAAAAAA;
constexpr std::uint32_t yellow = 0xFFFF55;
constexpr std::uint32_t blue = 0x0000AA;
constexpr std::uint32_t red = 0xAA0000;

TEST(ScreenPng, GraphicsScreenIsOneBitInTheDisplayColourWithEveryRowTwice) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  // The points take in the first and last pixel of the screen and both sides of a byte boundary:
  // at one bit a pixel, x 7 is the last bit of a row's first byte and x 8 the first bit of the
  // second.
  const std::set<std::pair<int, int>> lit{{0, 0}, {639, 199}, {321, 67}, {7, 1}, {8, 2}};
  for (const auto& [x, y] : lit) s.set_pixel(x, y, true);
  struct Case {
    int colour;
    std::uint32_t shown;
  };
  // In colour 0 the lit points are black on black, yet the picture must still be a one-bit palette
  // image.
  for (const Case c : {Case{7, light_grey}, Case{14, yellow}, Case{0, black}}) {
    SCOPED_TRACE(c.colour);
    s.set_display_colour(c.colour);
    const auto png = decode_png(screen_png(s));
    // The size is asserted before the loops because at() indexes without a bounds check, and an
    // unreadable PNG decodes to width 0 and no pixels.
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 400);
    EXPECT_TRUE(png.palette);
    EXPECT_EQ(png.bit_depth, 1);
    // Halving y leads from a picture row back to its screen row: rows 134 and 135 both show screen
    // row 67.
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(png.at(x, y), lit.contains({x, y / 2}) ? c.shown : black) << x << "," << y;
  }
}

TEST(ScreenPng, TheCursorOfALineInputShowsAsTwoLinesOfItsCell) {
  // Row 3, column 5: pixel rows 22 and 23 of the screen (44 to 47 in the
  // picture), 8 pixels from x 32 at 80 columns, 16 from x 64 at 40.
  struct Case {
    int columns;
    int first_x, last_x;
  };
  for (const Case c : {Case{80, 32, 39}, Case{40, 64, 79}}) {
    SCOPED_TRACE(c.columns);
    Screen s;
    s.set_mode(Mode::graphics, c.columns);
    s.set_display_colour(7);
    s.set_cursor(3, 5);
    s.set_cursor_visible(true);
    // With the cursor phase off the same screen must come out wholly black, though the cursor is
    // still set visible.
    for (const bool cursor_on : {true, false}) {
      SCOPED_TRACE(cursor_on);
      const auto png = decode_png(screen_png(s, {}, BlinkPhase{true, cursor_on}));
      ASSERT_EQ(png.height, 400);
      EXPECT_EQ(png.bit_depth, 1);
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
          const bool cursor = cursor_on && y >= 44 && y <= 47 && x >= c.first_x && x <= c.last_x;
          ASSERT_EQ(png.at(x, y), cursor ? light_grey : black) << x << "," << y;
        }
    }
  }
}

TEST(ScreenPng, TextScreenIsAPaletteImageOfItsColours) {
  Screen s;
  // A text cell takes 8 by 16 picture pixels here, so column 2 starts at x 8 and row 2 at y 16.
  s.put_char(1, 1, 0xDB, screen::make_attribute(14, 1, false));  // full block, yellow on blue
  s.put_char(1, 2, ' ', screen::make_attribute(7, 4, false));    // red background
  s.put_char(2, 1, 0xDB, screen::make_attribute(14, 1, true));   // blinking
  const auto png = decode_png(screen_png(s));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 400);
  // Yellow, blue, red and the black of the other cells: two bits a pixel.
  EXPECT_TRUE(png.palette);
  EXPECT_EQ(png.bit_depth, 2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(png.at(x, y), yellow) << x << "," << y;
      ASSERT_EQ(png.at(8 + x, y), red) << x << "," << y;
      ASSERT_EQ(png.at(x, 16 + y), yellow) << x << "," << y;
    }
  // x 16 is the first pixel of column 3, where nothing was printed.
  EXPECT_EQ(png.at(16, 0), black);
  // In the off phase the blinking block shows only its background.
  const auto off = decode_png(screen_png(s, {}, BlinkPhase{false, true}));
  // y 20 falls in row 2, the blinking cell; y 3 falls in row 1, whose steady block must not change
  // with the phase.
  EXPECT_EQ(off.at(3, 20), blue);
  EXPECT_EQ(off.at(3, 3), yellow);
}

TEST(ScreenPng, AWholeNumberScaleMakesEveryPixelABlock) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  s.set_display_colour(15);
  s.set_pixel(1, 1, true);
  s.set_pixel(638, 198, true);
  // The scale comes on top of the row doubling, so a screen pixel is 3 wide and 6 high: (1, 1)
  // covers x 3 to 5 and y 6 to 11.
  const auto png = decode_png(screen_png(s, {.scale = 3}));
  ASSERT_EQ(png.width, 1920);
  ASSERT_EQ(png.height, 1200);
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1920; ++x) {
      const bool lit = (x / 3 == 1 && y / 6 == 1) || (x / 3 == 638 && y / 6 == 198);
      ASSERT_EQ(png.at(x, y), lit ? 0xFFFFFFu : black) << x << "," << y;
    }
  // Without doubling, a pixel at scale 2 is 2 by 2: (1, 1) covers x and y 2 to 3, so y 4 is
  // already the next, unlit row.
  const auto single = decode_png(screen_png(s, {.scale = 2, .double_rows = false}));
  EXPECT_EQ(single.width, 1280);
  EXPECT_EQ(single.height, 400);
  EXPECT_EQ(single.at(2, 2), 0xFFFFFFu);
  EXPECT_EQ(single.at(2, 4), black);
}

TEST(ScreenPng, NoPictureAtAScaleBelowOne) {
  Screen s;
  EXPECT_TRUE(screen_png(s, {.scale = 0}).empty());
  EXPECT_TRUE(screen_png(s, {.scale = -2}).empty());
}

TEST(ScreenPng, RowsOfTheGraphicsScreenOnTheirOwn) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  s.set_display_colour(14);
  s.set_pixel(5, 9, true);
  // Row 17 lies just past the eight rows asked for, 8 to 15, and must not show; row 9 comes out as
  // picture row 1, since these rows are not doubled.
  s.set_pixel(6, 17, true);
  // Character row 2 covers pixel rows 8 to 15, so a drawn cursor would fall inside the picture and
  // fail the comparison below.
  s.set_cursor(2, 1);
  s.set_cursor_visible(true);  // never drawn in these pictures
  const auto png = decode_png(graphics_rows_png(s, 8, 8));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 8);
  EXPECT_EQ(png.bit_depth, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(png.at(x, y), x == 5 && y == 1 ? yellow : black) << x << "," << y;
  // Rows 196 to 203 run past the last screen row, 199, and the result is empty instead of a
  // shortened picture.
  EXPECT_TRUE(graphics_rows_png(s, 196, 8).empty());
}

TEST(FramePng, AFrameOfFewColoursIsAPaletteImageOfThem) {
  // The frame starts all black, so with the three pixels set below it holds four colours, which
  // two bits can index.
  std::array<std::uint32_t, frame_pixels> frame{};
  frame[0] = red;
  frame[frame_width + 1] = yellow;
  frame[frame_pixels - 1] = blue;
  const auto png = decode_png(frame_png(frame));
  ASSERT_EQ(png.height, 400);
  EXPECT_TRUE(png.palette);
  EXPECT_EQ(png.bit_depth, 2);
  EXPECT_EQ(png.at(0, 0), red);
  EXPECT_EQ(png.at(0, 1), red);
  EXPECT_EQ(png.at(1, 2), yellow);
  EXPECT_EQ(png.at(1, 3), yellow);
  EXPECT_EQ(png.at(639, 399), blue);
  // Picture row 1 repeats frame row 0, so the yellow pixel of frame row 1 must not show before
  // picture row 2.
  EXPECT_EQ(png.at(1, 1), black);
}

}  // namespace
}  // namespace soltraza::render
