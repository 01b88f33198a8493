// The drawing primitives of the graphics mode against exact pixels.
#include "common/screen/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/fault.h"

namespace soltraza::screen {
namespace {

// Draws through graphics_ and reads the result back through screen_, so the expected pictures test
// what reaches video memory. GoogleTest builds a new fixture for each test, so no pixels or last
// point carry over between tests.
class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest() { screen_.set_mode(Mode::graphics, 80); }

  // The pixels of a rectangle as rows of '#' (foreground) and '.'.
  std::vector<std::string> picture(int x1, int y1, int x2, int y2) const {
    // Both corners are included, so (0,0)-(5,3) gives four strings of six characters. Coordinates
    // off the screen read as background and appear as '.'.
    std::vector<std::string> out;
    for (int y = y1; y <= y2; ++y) {
      std::string row;
      for (int x = x1; x <= x2; ++x) row += screen_.pixel(x, y) ? '#' : '.';
      out.push_back(row);
    }
    return out;
  }

  int foreground_pixels() const {
    // Each pixel's bool adds 0 or 1, so the sum over the whole screen is the number of set pixels.
    int n = 0;
    for (int y = 0; y < graphics_height; ++y)
      for (int x = 0; x < graphics_width; ++x) n += screen_.pixel(x, y);
    return n;
  }

  // Runs the statement and returns the number of the Fault it throws. Exceptions of other types
  // are not caught here and fail the test by themselves.
  ErrorNumber fault_of(const std::function<void()>& statement) {
    try {
      statement();
    } catch (const Fault& fault) {
      return fault.number();
    }
    // The failure is recorded here because the value returned next only satisfies the return type
    // and says nothing about the statement.
    ADD_FAILURE() << "no fault";
    return ErrorNumber{};
  }

  // Members are built in order of declaration, and graphics_ is constructed from screen_, so
  // screen_ must stay first.
  Screen screen_;
  Graphics graphics_{screen_};
};

TEST_F(GraphicsTest, LinesCoverBothEndsAndTheSamePointsEitherWay) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> expected;  // pixels of (0,0)-(5,3)
  };
  // The first two cases are one line given from either end and must set the same pixels, as must
  // the two steep ones between (0,3) and (1,0). The last two cases start or end off the screen:
  // from x = -3 to 2 only x 0 to 2 can show.
  const std::vector<Case> cases = {
      {0, 0, 3, 1, {"##....", "..##..", "......", "......"}},
      {3, 1, 0, 0, {"##....", "..##..", "......", "......"}},
      {2, 2, 2, 2, {"......", "......", "..#...", "......"}},
      {2, 0, 2, 3, {"..#...", "..#...", "..#...", "..#..."}},
      {0, 0, 3, 3, {"#.....", ".#....", "..#...", "...#.."}},
      {0, 3, 1, 0, {".#....", ".#....", "#.....", "#....."}},
      {1, 0, 0, 3, {".#....", ".#....", "#.....", "#....."}},
      {-3, 1, 2, 1, {"......", "###...", "......", "......"}},
      {5, -10, 5, 30, {".....#", ".....#", ".....#", ".....#"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    // Setting the mode again clears the pixels of the previous case, which would otherwise show up
    // in this picture.
    screen_.set_mode(Mode::graphics, 80);
    graphics_.line(c.x1, c.y1, c.x2, c.y2, 1);
    EXPECT_EQ(picture(0, 0, 5, 3), c.expected);
    // The last point is the second end as it was given, even when clipped: the line down to y = 30
    // leaves it at 30, and the reversed pair end at different points despite equal pixels.
    EXPECT_EQ(graphics_.last_x(), c.x2);
    EXPECT_EQ(graphics_.last_y(), c.y2);
  }
}

TEST_F(GraphicsTest, LineStylesRepeatEverySixteenPointsFromTheFirstEnd) {
  struct Case {
    int x1, x2;
    std::uint16_t style;
    std::string expected;  // row 0, x 0-19
  };
  // Bit 15 of the style belongs to the first end. With FF00h from 0 to 19, points 0-7 are on, 8-15
  // off, and the pattern starts again at 16. From 19 to 0 the same count runs leftwards: 19-12 on,
  // 11-4 off, 3-0 on.
  const std::vector<Case> cases = {
      {0, 19, 0xCCCC, "##..##..##..##..##.."}, {0, 19, 0xFF00, "########........####"},
      {19, 0, 0xFF00, "####........########"}, {0, 19, 0x8000, "#...............#..."},
      {0, 19, 0xFFFF, "####################"}, {0, 19, 0x0000, "...................."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << " to " << c.x2 << " style " << std::hex << c.style);
    screen_.set_mode(Mode::graphics, 80);
    graphics_.line(c.x1, 0, c.x2, 0, 3, c.style);
    EXPECT_EQ(picture(0, 0, 19, 0).front(), c.expected);
  }
}

TEST_F(GraphicsTest, StyledLineInTheBackgroundClearsOnlyItsOnBits) {
  graphics_.line(0, 0, 15, 0, 1);
  // CCCCh has its on bits at points 0, 1, 4, 5 and so on. Those are drawn in colour 0 and cleared,
  // while points under off bits are left alone rather than painted, so the first line survives
  // there.
  graphics_.line(0, 0, 15, 0, 0, 0xCCCC);
  EXPECT_EQ(picture(0, 0, 15, 0).front(), "..##..##..##..##");
}

TEST_F(GraphicsTest, LineToStartsAtTheLastPoint) {
  // pset leaves the last point at (1,1), so the first line_to covers x 1 to 4. move_to sets the
  // last point without drawing, and the next line_to then covers x 0 to 2 of row 3, its start
  // included.
  graphics_.pset(1, 1, 1);
  graphics_.line_to(4, 1, 1);
  graphics_.move_to(0, 3);
  graphics_.line_to(2, 3, 1);
  EXPECT_EQ(picture(0, 0, 5, 3), (std::vector<std::string>{"......", ".####.", "......", "###..."}));
}

TEST_F(GraphicsTest, BoxDrawsTheOutlineOnly) {
  // The same box by three choices of opposite corners: the picture must not depend on their order,
  // but the last point does, since it follows the second corner given.
  for (const auto& corners : std::vector<std::array<int, 4>>{{1, 1, 5, 4}, {5, 4, 1, 1}, {1, 4, 5, 1}}) {
    SCOPED_TRACE(::testing::Message() << corners[0] << "," << corners[1] << " - " << corners[2] << "," << corners[3]);
    screen_.set_mode(Mode::graphics, 80);
    graphics_.box(corners[0], corners[1], corners[2], corners[3], 1);
    EXPECT_EQ(picture(0, 0, 6, 5),
              (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
    EXPECT_EQ(graphics_.last_x(), corners[2]);
  }
}

TEST_F(GraphicsTest, CirclesAreFiveTwelfthsAsHighAsTheyAreWide) {
  struct Case {
    int radius;
    std::vector<std::string> expected;  // pixels of the circle's bounding square about (20, 20)
  };
  // The half height is the radius times 5/12, rounded: radius 3 gives 1.25, so one row above and
  // below the centre, and radius 4 gives 1.67, so two. Radius 1 gives 0.42 and flattens to a
  // single row of three pixels, and radius 0 is a single point.
  const std::vector<Case> cases = {
      {0, {"#"}},
      {1, {"...", "###", "..."}},
      {3, {".......", ".......", ".#####.", "#.....#", ".#####.", ".......", "......."}},
      {4,
       {".........", ".........", "...###...", ".##...##.", "#.......#", ".##...##.", "...###...", ".........",
        "........."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius);
    screen_.set_mode(Mode::graphics, 80);
    graphics_.circle(20, 20, c.radius, 1);
    EXPECT_EQ(picture(20 - c.radius, 20 - c.radius, 20 + c.radius, 20 + c.radius), c.expected);
    // A circle leaves the last point at its centre, not on its outline.
    EXPECT_EQ(graphics_.last_x(), 20);
    EXPECT_EQ(graphics_.last_y(), 20);
  }
}

TEST_F(GraphicsTest, RadiusTwelveSpansTwentyFourAcrossAndTenDown) {
  // Twelve times 5/12 is exactly 5, so no rounding is involved: the outline must reach from 318 -
  // 12 = 306 to 330 across and from 66 - 5 = 61 to 71 down.
  graphics_.circle(318, 66, 12, 1);
  // Each limit starts beyond the opposite side of the screen, so the first set pixel replaces all
  // four. If nothing were drawn, the checks below would fail on these starting values.
  int left = 640, right = -1, top = 200, bottom = -1;
  for (int y = 0; y < graphics_height; ++y)
    for (int x = 0; x < graphics_width; ++x)
      if (screen_.pixel(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 306);
  EXPECT_EQ(right, 330);
  EXPECT_EQ(top, 61);
  EXPECT_EQ(bottom, 71);
  EXPECT_FALSE(screen_.pixel(318, 66));
  // Closed: every column of the outline has its points above and below.
  for (int x = left; x <= right; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(screen_.pixel(x, 66 - 5) || screen_.pixel(x, 66 - 4) || screen_.pixel(x, 66 - 3) ||
                  screen_.pixel(x, 66 - 2) || screen_.pixel(x, 66 - 1) || screen_.pixel(x, 66),
              true);
  }
}

TEST_F(GraphicsTest, TheViewClipsDrawingInAbsoluteCoordinates) {
  graphics_.view(3, 1, 6, 2);
  // Coordinates still count from the screen's corner, not the view's: x 0 to 9 of row 1 is cut to
  // the view's columns 3 to 6 and not shifted by them.
  graphics_.line(0, 1, 9, 1, 1);
  graphics_.pset(8, 2, 1);
  // The outline of this circle reaches from x = -3 to 13 and passes outside the view on every
  // side, so it adds no pixel even though its centre is inside.
  graphics_.circle(5, 2, 8, 1);
  EXPECT_EQ(picture(0, 0, 9, 3), (std::vector<std::string>{"..........", "...####...", "..........", ".........."}));
  EXPECT_EQ(graphics_.last_x(), 5);  // a point outside still moves the pen
  graphics_.view_off();
  // The same point was dropped while the view was set, so its showing now proves that view_off
  // lifted the clipping.
  graphics_.pset(8, 2, 1);
  EXPECT_TRUE(screen_.pixel(8, 2));
}

TEST_F(GraphicsTest, ViewFillBorderAndClear) {
  graphics_.line(0, 0, 9, 6, 1);
  graphics_.line(0, 6, 9, 0, 1);
  EXPECT_EQ(picture(0, 0, 9, 6), (std::vector<std::string>{"#........#", ".##....##.", "...#..#...", "....##....",
                                                           "...#..#...", ".##....##.", "#........#"}));
  // The interior, x 3-6 and y 2-4, is filled, and the border goes one pixel outside it, on columns
  // 2 and 7 and rows 1 and 5. The crossed lines beyond the border stay.
  graphics_.view(3, 2, 6, 4, 1, 1);
  EXPECT_EQ(picture(0, 0, 9, 6), (std::vector<std::string>{"#........#", ".########.", "..######..", "..######..",
                                                           "..######..", ".########.", "#........#"}));
  // With a view set, only its interior is cleared, so the border and everything outside must
  // remain.
  graphics_.clear();
  EXPECT_EQ(picture(0, 0, 9, 6), (std::vector<std::string>{"#........#", ".########.", "..#....#..", "..#....#..",
                                                           "..#....#..", ".########.", "#........#"}));
  // Clearing puts the last point in the middle of the view, halves rounded down: (3 + 6) / 2 gives
  // 4 and (2 + 4) / 2 gives 3.
  EXPECT_EQ(graphics_.last_x(), 4);
  EXPECT_EQ(graphics_.last_y(), 3);
}

TEST_F(GraphicsTest, SnapshotLayoutHeaderAndPaddedRows) {
  // Four header bytes and 200 rows of 640 / 8 = 80 bytes make 16004.
  EXPECT_EQ(graphics_.get_image(0, 0, 639, 199).bytes.size(), 16004u);
  graphics_.pset(3, 2, 1);
  graphics_.pset(12, 2, 1);
  graphics_.pset(4, 4, 1);
  // The width 10 and height 3 come first, low byte before high. Ten pixels need two bytes a row: x
  // = 3 is the leftmost bit, 80h, and x = 12 is the tenth pixel, 40h of the second byte. The
  // middle row is empty, and x = 4 in the last row gives 40h.
  const std::vector<std::uint8_t> expected = {10, 0, 3, 0, 0x80, 0x40, 0x00, 0x00, 0x40, 0x00};
  EXPECT_EQ(graphics_.get_image(3, 2, 12, 4).bytes, expected);
  EXPECT_EQ(graphics_.get_image(12, 4, 3, 2).bytes, expected);
  // A width of 639 is padded to the same 80 bytes a row as 640.
  EXPECT_EQ(graphics_.get_image(638, 199, 0, 0).bytes.size(), 4u + 200u * 80u);
}

TEST_F(GraphicsTest, SnapshotsPutBackByExclusiveOrAndInclusiveOr) {
  graphics_.box(10, 10, 30, 20, 1);
  graphics_.circle(20, 15, 8, 1);
  const auto before = screen_.memory();
  // memory() is a view of the live screen, so the bytes must be copied out before the clear below
  // changes them.
  const std::vector<std::uint8_t> original(before.begin(), before.end());
  const auto snapshot = graphics_.get_image(5, 5, 40, 30);

  graphics_.clear();
  // The rectangle (5,5)-(40,30) encloses both figures, and exclusive or onto a blank screen just
  // copies, so the whole of video memory must match again.
  graphics_.put_image(5, 5, snapshot, PutMode::exclusive_or);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), screen_.memory().begin()));

  graphics_.put_image(5, 5, snapshot, PutMode::exclusive_or);
  EXPECT_EQ(foreground_pixels(), 0);

  // The line runs through the snapshot's area but its end at x = 5 lies outside the box, which
  // begins at 10. So (5,15) is clear in the snapshot and must survive both puts, while (10,10) is
  // set by the first and cleared by the second.
  graphics_.line(5, 15, 40, 15, 1);
  graphics_.put_image(5, 5, snapshot, PutMode::inclusive_or);
  EXPECT_TRUE(screen_.pixel(5, 15));
  EXPECT_TRUE(screen_.pixel(10, 10));
  graphics_.put_image(5, 5, snapshot, PutMode::exclusive_or);
  EXPECT_FALSE(screen_.pixel(10, 10));
  EXPECT_TRUE(screen_.pixel(5, 15));
}

// Snapshots at every offset within a byte, of every width across one to
// three bytes, near the screen's edges too: the bits are the screen's pixels
// in order, the padding clear, and a put changes exactly the pixels a pixel
// by pixel exclusive or (or inclusive or) of them changes, with padding bits
// set in the snapshot making no difference.
TEST_F(GraphicsTest, SnapshotsAtEveryBitOffsetMatchThePixelsOneByOne) {
  // A fixed seed gives the same noise on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition, and bit 16 is taken because the lowest bits of such a
  // generator repeat after very few steps.
  std::uint32_t noise = 12345;
  const auto next_bit = [&] {
    noise = noise * 1103515245u + 12345u;
    return (noise >> 16) & 1;
  };
  for (int y = 0; y < graphics_height; ++y)
    for (int x = 0; x < graphics_width; ++x) screen_.set_pixel(x, y, next_bit() != 0);
  // The first eight values cover each offset within a byte. Those from 615 on bring the right edge
  // into play, where the inner loop stops at the width that still fits: at 639 only width 1 is
  // tried.
  for (const int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 615, 620, 631, 632, 633, 639}) {
    for (int width = 1; width <= 24 && x + width <= graphics_width; ++width) {
      SCOPED_TRACE("x " + std::to_string(x) + " width " + std::to_string(width));
      // The three rows are either 196-198, near the bottom, or 1-3, near the top. Each set mixes
      // even and odd rows, so both halves of video memory are used.
      const int y = x % 3 == 0 ? 196 : 1;
      const int height = 3;
      Snapshot snapshot = graphics_.get_image(x, y, x + width - 1, y + height - 1);
      const int row_bytes = (width + 7) / 8;
      ASSERT_EQ(snapshot.bytes.size(), 4u + static_cast<std::size_t>(row_bytes * height));
      for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < row_bytes * 8; ++dx) {
          // Pixel dx is in byte dx / 8 of its row, counted from the top bit: dx = 9 is bit 6 of
          // the second byte.
          const bool bit = (snapshot.bytes[4 + static_cast<std::size_t>(dy * row_bytes + dx / 8)] >> (7 - dx % 8)) & 1;
          ASSERT_EQ(bit, dx < width && screen_.pixel(x + dx, y + dy)) << dx << "," << dy;
        }
      // Put back one pixel further on, padding bits set.
      for (int dy = 0; dy < height; ++dy)
        snapshot.bytes[4 + static_cast<std::size_t>(dy * row_bytes + row_bytes - 1)] |=
            static_cast<std::uint8_t>(0xFF >> (width % 8 == 0 ? 8 : width % 8));
      // Moving by one pixel makes the source and destination bit offsets differ, so the bits must
      // be shifted across bytes. A snapshot that already ends at the right edge moves left
      // instead, since moving right would be a fault.
      const int to_x = x + width < graphics_width ? x + 1 : x - 1;
      for (const PutMode mode : {PutMode::exclusive_or, PutMode::inclusive_or}) {
        // The prediction starts from the screen as it is now, because the second mode works on
        // what the first left behind. It spans full rows, so a stray write beside the target also
        // fails the comparison.
        std::vector<std::string> expected = picture(0, y, graphics_width - 1, y + height - 1);
        for (int dy = 0; dy < height; ++dy)
          for (int dx = 0; dx < width; ++dx) {
            // Clear bits change nothing in either mode. Only dx below width is visited, so the
            // padding bits set above never enter the prediction.
            if (!((snapshot.bytes[4 + static_cast<std::size_t>(dy * row_bytes + dx / 8)] >> (7 - dx % 8)) & 1))
              continue;
            char& p = expected[static_cast<std::size_t>(dy)][static_cast<std::size_t>(to_x + dx)];
            // Inclusive or always ends in '#', while exclusive or turns '.' into '#' and '#' into
            // '.'.
            p = mode == PutMode::inclusive_or || p == '.' ? '#' : '.';
          }
        graphics_.put_image(to_x, y, snapshot, mode);
        EXPECT_EQ(picture(0, y, graphics_width - 1, y + height - 1), expected);
      }
    }
  }
}

TEST_F(GraphicsTest, SnapshotsThatDoNotFitOrDoNotMatchTheirHeaderAreFaults) {
  // This is 26 by 11 pixels, so 4 + 11 * 4 = 48 bytes. At x = 615 it would need column 640 and at
  // y = 190 row 200, each one too many, and dropping one byte makes the last row incomplete.
  const auto snapshot = graphics_.get_image(0, 0, 25, 10);
  struct Case {
    const char* what;
    int x, y;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"past the right edge", 615, 0, snapshot.bytes},
      {"past the bottom", 0, 190, snapshot.bytes},
      {"left of the screen", -1, 0, snapshot.bytes},
      {"no header", 0, 0, {10, 0}},
      {"zero width", 0, 0, {0, 0, 3, 0}},
      {"rows missing", 0, 0, std::vector<std::uint8_t>(snapshot.bytes.begin(), snapshot.bytes.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fault_of([&] {
                graphics_.put_image(c.x, c.y, Snapshot{c.bytes, {}, 8}, PutMode::inclusive_or);
              }),
              ErrorNumber::illegal_function_call);
  }
  // The furthest position that fits, as 614 + 26 = 640 and 189 + 11 = 200. An exception here would
  // fail the test.
  graphics_.put_image(614, 189, snapshot, PutMode::inclusive_or);  // exactly in the corner
  // Unlike drawing, which is clipped, snapshots and views must lie wholly on the screen: column
  // 640 and row 200 are one past the last.
  EXPECT_EQ(fault_of([&] { graphics_.get_image(0, 0, 640, 10); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(fault_of([&] { graphics_.view(0, 0, 10, 200); }), ErrorNumber::illegal_function_call);
}

TEST_F(GraphicsTest, PrintedTextSetsTheWholeCellAndComesBackWithItsSnapshot) {
  // This diagonal crosses the first two cells, so the text printed next must replace it. The blank
  // in column 2 has to clear its whole cell and not just add nothing.
  graphics_.line(0, 0, 639, 199, 1);
  screen_.put_char(1, 1, 'A', 0x07);
  screen_.put_char(1, 2, ' ', 0x07);
  EXPECT_EQ(picture(0, 0, 15, 7), (std::vector<std::string>{
                                      "..###...........",
                                      ".##.##..........",
                                      "##...##.........",
                                      "#######.........",
                                      "##...##.........",
                                      "##...##.........",
                                      "##...##.........",
                                      "................",
                                  }));
  screen_.put_char(3, 5, 'Z', 0x07);
  const auto chart = graphics_.get_image(0, 0, 639, 199);
  const auto cells = graphics_.get_image(0, 0, 15, 7);
  // Going through the text mode clears the pixels and the remembered characters, so anything found
  // after the put came from the snapshot.
  screen_.set_mode(Mode::text, 80);
  screen_.set_mode(Mode::graphics, 80);
  graphics_.reset();
  graphics_.put_image(0, 0, chart, PutMode::exclusive_or);
  EXPECT_EQ(screen_.graphics_char_at(1, 1), 'A');
  EXPECT_EQ(screen_.graphics_char_at(3, 5), 'Z');
  // Put again: the glyphs are gone, and so are the characters.
  graphics_.put_image(0, 0, chart, PutMode::exclusive_or);
  EXPECT_EQ(screen_.graphics_char_at(1, 1), 0);
  EXPECT_EQ(screen_.graphics_char_at(3, 5), 0);
  // Off the cell grid the picture shows but no character is claimed; one
  // cell further on, the character moves with it.
  graphics_.put_image(3, 0, cells, PutMode::inclusive_or);
  // At x = 3 the glyph straddles two cells, so neither cell shows it whole.
  EXPECT_EQ(screen_.graphics_char_at(1, 1), 0);
  graphics_.clear();
  // At x = 8 the snapshot's first cell lands exactly on column 2, so its 'A' is remembered there.
  graphics_.put_image(8, 0, cells, PutMode::inclusive_or);
  EXPECT_EQ(screen_.graphics_char_at(1, 2), 'A');
}

TEST_F(GraphicsTest, ASnapshotCarriesTheTextOfItsCellsAlsoWhereALineCrossesThem) {
  screen_.put_char(6, 3, 'M', 0x07);
  screen_.put_char(6, 4, 'F', 0x07);
  // Text row 6 covers pixel rows 40 to 47, so row 44 runs through both cells.
  graphics_.line(0, 44, 639, 44, 1);  // through both glyphs
  const auto chart = graphics_.get_image(0, 0, 639, 199);
  // Characters are listed by the pixel position of their cell in the snapshot: column 3 is x = 16,
  // column 4 is x = 24 and row 6 is y = 40.
  EXPECT_EQ(chart.chars, (std::vector<Snapshot::PrintedChar>{{16, 40, 'M'}, {24, 40, 'F'}}));
  screen_.set_mode(Mode::text, 80);
  screen_.set_mode(Mode::graphics, 80);
  graphics_.reset();
  EXPECT_EQ(screen_.graphics_char_at(6, 3), 0);
  graphics_.put_image(0, 0, chart, PutMode::exclusive_or);
  // The crossed pixels no longer match the glyph, so the character can only come from the
  // snapshot's own list, not from recognising the picture.
  EXPECT_EQ(screen_.graphics_char_at(6, 3), 'M');
  EXPECT_EQ(screen_.graphics_char_at(6, 4), 'F');
}

TEST_F(GraphicsTest, ACellCoveredInPartKeepsItsCharacterACellCoveredWhollyLosesASpoiltOne) {
  screen_.put_char(6, 3, 'M', 0x07);
  // A cursor line across the cell: what stood under it is copied, the line
  // drawn, erased and the copy put back.
  const auto under = graphics_.get_image(19, 41, 19, 164);
  EXPECT_TRUE(under.chars.empty());
  graphics_.line(19, 41, 19, 164, 1);
  graphics_.line(19, 41, 19, 164, 0);
  // Erasing the line also cleared any glyph pixels in column 19, and inclusive or puts them back.
  // A put that covers only part of a cell must leave its character alone.
  graphics_.put_image(19, 41, under, PutMode::inclusive_or);
  EXPECT_EQ(screen_.graphics_char_at(6, 3), 'M');
  // A block of pixels over the whole cell spoils the glyph: the character goes.
  graphics_.line(16, 40, 23, 40, 1);
  // The block is exactly the cell of row 6, column 3. Putting it over itself by exclusive or
  // clears every pixel, so the glyph is gone and the character with it.
  const auto block = graphics_.get_image(16, 40, 23, 47);
  graphics_.put_image(16, 40, block, PutMode::exclusive_or);
  EXPECT_EQ(screen_.graphics_char_at(6, 3), 0);
}

TEST_F(GraphicsTest, AtFortyColumnsGlyphsAreTwiceAsWide) {
  screen_.set_mode(Mode::graphics, 40);
  screen_.put_char(1, 2, 'I', 0x07);
  // Cells are 16 pixels wide here, so column 2 begins at x = 16 and each font pixel is drawn as
  // two across, but still one down.
  EXPECT_EQ(picture(16, 0, 31, 7), (std::vector<std::string>{
                                       "....########....",
                                       "......####......",
                                       "......####......",
                                       "......####......",
                                       "......####......",
                                       "......####......",
                                       "....########....",
                                       "................",
                                   }));
  const auto cells = graphics_.get_image(0, 0, 47, 7);
  graphics_.clear();
  // The snapshot holds three cells with the 'I' in the second. Put 16 pixels on, that one lands in
  // column 3 and the empty first cell lands in column 2.
  graphics_.put_image(16, 0, cells, PutMode::exclusive_or);
  EXPECT_EQ(screen_.graphics_char_at(1, 3), 'I');
  EXPECT_EQ(screen_.graphics_char_at(1, 2), 0);
}

TEST_F(GraphicsTest, DrawingInATextModeAndCoordinatesBeyondSixteenBitsAreFaults) {
  // Coordinates must fit a signed 16-bit integer: 32768 and -32769 are each just outside, while
  // the line below uses both extremes and is accepted.
  EXPECT_EQ(fault_of([&] { graphics_.pset(32768, 0, 1); }), ErrorNumber::overflow);
  EXPECT_EQ(fault_of([&] { graphics_.line(0, 0, 0, -32769, 1); }), ErrorNumber::overflow);
  EXPECT_EQ(fault_of([&] { graphics_.circle(0, 0, -1, 1); }), ErrorNumber::illegal_function_call);
  graphics_.line(-32768, -32768, 32767, 32767, 1);  // clipped, diagonal through the screen
  EXPECT_TRUE(screen_.pixel(100, 100));
  // Reading a point off the screen gives -1 rather than a fault, which keeps it apart from 0 for
  // background and 1 for foreground.
  EXPECT_EQ(graphics_.point(-1, 0), -1);
  EXPECT_EQ(graphics_.point(199, 199), 1);
  EXPECT_EQ(graphics_.point(639, 199), 0);
  EXPECT_EQ(graphics_.point(1, 0), 0);
  // From here on the screen is in a text mode, where even valid coordinates are refused.
  screen_.set_mode(Mode::text, 80);
  EXPECT_EQ(fault_of([&] { graphics_.pset(0, 0, 1); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(fault_of([&] { graphics_.get_image(0, 0, 1, 1); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(fault_of([&] { (void)graphics_.point(0, 0); }), ErrorNumber::illegal_function_call);
}

TEST_F(GraphicsTest, DisplayColourKeepsItsLowFourBits) {
  // 16 is 10000b and keeps 0, and 23 is 10111b and keeps 7: larger values wrap, they are not
  // refused or limited to 15.
  for (const auto& [set, shown] : std::vector<std::pair<int, int>>{{0, 0}, {7, 7}, {15, 15}, {16, 0}, {23, 7}}) {
    SCOPED_TRACE(set);
    screen_.set_display_colour(set);
    EXPECT_EQ(screen_.display_colour(), shown);
  }
}

}  // namespace
}  // namespace soltraza::screen
