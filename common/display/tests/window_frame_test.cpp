// The frame the window shows: cells, colours, blinking, the cursor, the
// graphics colour, the whole-number scale and the PNG of F12.
#include "common/display/window_frame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/display/tests/window_png.h"
#include "common/screen/font8x8.h"

namespace soltraza::display {
namespace {

using screen::Mode;
using screen::pc_colour_rgb;
using screen::Screen;
using Frame = std::array<std::uint32_t, frame_pixels>;

// Pixels lie row after row, frame_width to a row. Nothing checks the range: x must stay below
// frame_width, or the pixel of a later row is read.
std::uint32_t at(const Frame& f, int x, int y) { return f[static_cast<std::size_t>(y * frame_width + x)]; }
bool glyph_bit(std::uint8_t ch, int line, int bit) {
  return (screen::font8x8[static_cast<std::size_t>(ch) * 8 + static_cast<std::size_t>(line)] >> (7 - bit)) & 1;
}

// Checks the cell of an 80- or 40-column text screen pixel by pixel.
void expect_cell(const Frame& f, int row, int col, int cell_width, std::uint8_t ch, std::uint32_t fg, std::uint32_t bg,
                 bool glyph_shown) {
  for (int line = 0; line < 8; ++line)
    for (int dx = 0; dx < cell_width; ++dx) {
      // Maps a pixel of the cell to one of the glyph's eight columns: in a cell 16 wide, pixels 0
      // and 1 both give column 0 and pixel 15 gives column 7, so each column must be drawn twice
      // as wide.
      const bool on = glyph_shown && glyph_bit(ch, line, dx * 8 / cell_width);
      // The assertion leaves this helper at the first wrong pixel; the calling test goes on to its
      // next cell.
      ASSERT_EQ(at(f, (col - 1) * cell_width + dx, (row - 1) * 8 + line), on ? fg : bg)
          << "line " << line << " pixel " << dx;
    }
}

TEST(WindowFrame, TextCellsInTheirColoursAt80And40Columns) {
  struct Case {
    int columns;
    int cell_width;
  };
  for (const Case c : {Case{80, 8}, Case{40, 16}}) {
    SCOPED_TRACE(c.columns);
    Screen s;
    s.set_mode(Mode::text, c.columns);
    // The first and the last cell of the screen, so that a wrong cell width or row offset shows at
    // the edges.
    s.put_char(1, 1, 'A', screen::make_attribute(14, 1, false));
    s.put_char(25, c.columns, 0xA4, screen::make_attribute(15, 4, false));  // ñ
    s.put_char(12, 7, 0xDB, screen::make_attribute(2, 0, false));
    Frame f{};
    render_frame(s, BlinkPhase{}, f);
    expect_cell(f, 1, 1, c.cell_width, 'A', pc_colour_rgb(14), pc_colour_rgb(1), true);
    expect_cell(f, 25, c.columns, c.cell_width, 0xA4, pc_colour_rgb(15), pc_colour_rgb(4), true);
    expect_cell(f, 12, 7, c.cell_width, 0xDB, pc_colour_rgb(2), 0x000000, true);
    // A cell nothing was written to: a blank in colour 7 on black.
    expect_cell(f, 2, 2, c.cell_width, ' ', pc_colour_rgb(7), 0x000000, true);
  }
}

TEST(WindowFrame, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase) {
  Screen s;
  // Bit 7 of the attribute is the blinking, bits 4 to 6 the background and the low four the text:
  // 0xEE is 14 on 6 with blinking, and 0x6E differs from it in that bit alone.
  s.put_char(24, 40, 'P', 0xEE);  // blinking yellow on brown
  s.put_char(24, 41, 'U', 0x6E);  // the same, steady
  for (const bool text_on : {true, false}) {
    SCOPED_TRACE(text_on);
    Frame f{};
    render_frame(s, BlinkPhase{text_on, true}, f);
    expect_cell(f, 24, 40, 8, 'P', pc_colour_rgb(14), pc_colour_rgb(6), text_on);
    expect_cell(f, 24, 41, 8, 'U', pc_colour_rgb(14), pc_colour_rgb(6), true);
  }
}

TEST(WindowFrame, CursorIsTheTwoBottomLinesOfItsCellInItsPhase) {
  Screen s;
  // A blank has no glyph pixels, so whatever shows in the text colour must be the cursor. 0x1F is
  // colour 15 on colour 1.
  s.put_char(3, 5, ' ', 0x1F);
  s.set_cursor(3, 5);
  s.set_cursor_visible(true);
  for (const bool cursor_on : {true, false}) {
    SCOPED_TRACE(cursor_on);
    Frame f{};
    render_frame(s, BlinkPhase{true, cursor_on}, f);
    for (int line = 0; line < 8; ++line)
      EXPECT_EQ(at(f, 4 * 8 + 3, 2 * 8 + line), cursor_on && line >= 6 ? pc_colour_rgb(15) : pc_colour_rgb(1)) << line;
  }
}

TEST(WindowFrame, GraphicsPixelsInTheDisplayColourAndHiddenAtColourZero) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  s.set_pixel(0, 0, true);
  s.set_pixel(639, 199, true);
  // A pixel away from the edges, whose left and upper neighbours are checked below to stay black.
  s.set_pixel(321, 67, true);
  struct Case {
    int colour;
    std::uint32_t shown;
  };
  for (const Case c :
       {Case{7, pc_colour_rgb(7)}, Case{15, pc_colour_rgb(15)}, Case{14, pc_colour_rgb(14)}, Case{0, 0x000000}}) {
    SCOPED_TRACE(c.colour);
    // The pixels are set once and just this colour changes, so it must be applied when the frame
    // is rendered. At 0 the lit pixels come out black like the rest.
    s.set_display_colour(c.colour);
    Frame f{};
    render_frame(s, BlinkPhase{}, f);
    EXPECT_EQ(at(f, 0, 0), c.shown);
    EXPECT_EQ(at(f, 639, 199), c.shown);
    EXPECT_EQ(at(f, 321, 67), c.shown);
    EXPECT_EQ(at(f, 320, 67), 0x000000u);
    EXPECT_EQ(at(f, 321, 66), 0x000000u);
  }
}

TEST(WindowFrame, BlinkPhasesAtThePcRates) {
  using std::chrono::milliseconds;
  struct Case {
    milliseconds since;
    BlinkPhase phase;
  };
  // 60 frames a second: the cursor turns every 8 frames, text every 16.
  const Case cases[] = {
      {milliseconds(0), {true, true}},    {milliseconds(130), {true, true}},     {milliseconds(134), {true, false}},
      {milliseconds(266), {true, false}}, {milliseconds(267), {false, true}},    {milliseconds(400), {false, false}},
      {milliseconds(534), {true, true}},  {milliseconds(60'000), {false, true}},
  };
  // Worked at 60 frames a second: 130 ms is 7.8 frames and 134 ms is 8.04, so the cursor turns
  // between them; 266 and 267 ms lie on either side of frame 16, where the text turns. One minute
  // is frame 3600: 450 cursor turns, an even number, leave it on, and 225 text turns leave the
  // text off.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since.count());
    EXPECT_EQ(blink_phase_at(c.since), c.phase);
  }
}

TEST(WindowFrame, OnlyBlinkingCellsOrAVisibleCursorMakeThePhaseMatter) {
  Screen s;
  EXPECT_FALSE(screen_blinks(s));
  s.put_char(10, 10, 'x', 0x87);
  EXPECT_TRUE(screen_blinks(s));
  s.set_mode(Mode::graphics, 80);
  // The blinking cell written in text mode must not count once the screen is in graphics mode.
  EXPECT_FALSE(screen_blinks(s));
  s.set_cursor_visible(true);
  EXPECT_TRUE(screen_blinks(s));
}

TEST(WindowFrame, WholeNumberScaleNearTheMonitorShape) {
  struct Case {
    int width, height;
    FrameScale scale;
  };
  // On a 4:3 monitor a pixel of the 640 x 200 picture is 2.4 times as high as wide, which 5 x 12
  // meets exactly. At 2560 x 1440 four across would fit, but seven is the most in height, and 7/3
  // is nearer to 2.4 than 7/4. At 640 x 399 one line is missing for a height of 2. The scale stays
  // at 1 x 1 even for a window smaller than the picture.
  const Case cases[] = {
      {1280, 1000, {2, 5}}, {1280, 1024, {2, 5}},  {1280, 800, {2, 4}}, {1920, 1080, {2, 5}},
      {2560, 1440, {3, 7}}, {3200, 2400, {5, 12}}, {640, 480, {1, 2}},  {1000, 700, {1, 2}},
      {640, 399, {1, 1}},   {300, 200, {1, 1}},    {600, 450, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(frame_scale(c.width, c.height), c.scale);
  }
}

TEST(WindowFrame, ChangesAreTheSpansOfTheTextRowsThatChanged) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels x, y
    std::vector<FrameRect> rects;
  };
  // A rectangle is x, y, width and height. Its height is a whole text row of 8 lines, and its
  // width runs from the leftmost to the rightmost change: x from 7 to 300 gives 294. Changes in
  // different rows stay separate rectangles.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 9}}, {{5, 8, 1, 8}}},
      {"one band", {{100, 16}, {7, 23}, {300, 20}}, {{7, 16, 294, 8}}},
      {"two bands", {{0, 0}, {639, 199}}, {{0, 0, 1, 8}, {639, 192, 1, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Frame before{}, after{};
    for (const auto& [x, y] : c.changed) after[static_cast<std::size_t>(y * frame_width + x)] = 0xFFFFFF;
    EXPECT_EQ(changed_rects(before, after), c.rects);
  }
}

TEST(WindowFrame, ChangesLookedForInSomeBandsAreThoseOfTheseBandsAlone) {
  Frame before{}, after{};
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 0}, {40, 17}, {50, 30}, {639, 199}})
    after[static_cast<std::size_t>(y * frame_width + x)] = 0xFFFFFF;
  const auto bands = [](std::initializer_list<int> numbers) {
    render::RowSet set;
    for (const int band : numbers) set.set(static_cast<std::size_t>(band));
    return set;
  };
  EXPECT_EQ(changed_rects(before, after, bands({2, 3})), (std::vector<FrameRect>{{40, 16, 1, 8}, {50, 24, 1, 8}}));
  EXPECT_EQ(changed_rects(before, after, bands({24})), (std::vector<FrameRect>{{639, 192, 1, 8}}));
  EXPECT_EQ(changed_rects(before, after, bands({5, 6, 20})), std::vector<FrameRect>{});
  // The bands between those of the set are not looked at.
  EXPECT_EQ(changed_rects(before, after, bands({0, 3})), (std::vector<FrameRect>{{3, 0, 1, 8}, {50, 24, 1, 8}}));
}

TEST(WindowFrame, RectanglesAreScaledIntoTheWindowByWholeNumbers) {
  Frame f{};
  f[static_cast<std::size_t>(9 * frame_width + 5)] = 0x123456;
  // The pitch, counted in pixels, is larger than the width, so code that steps by the width would
  // land in the wrong place. The scaled frame is 1280 x 1000, and half of what is left over gives
  // the offsets 10 and 5.
  constexpr int width = 1300, height = 1010, pitch = 1320;
  // Filled with 7, a value the scaling does not produce here, so that a write outside the
  // rectangle shows.
  std::vector<std::uint32_t> window(static_cast<std::size_t>(pitch * height), 7);
  // Scale 2 x 5, the frame at (10, 5): the rectangle covers x 18..23 and
  // y 45..54, pixel (5, 9) x 20..21 and y 50..54.
  scale_rect(f, FrameRect{4, 8, 3, 2}, FrameScale{2, 5}, window.data(), width, height, pitch, 10, 5, 0xFF000000);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool in_rect = x >= 18 && x < 24 && y >= 45 && y < 55;
      const bool the_pixel = x >= 20 && x < 22 && y >= 50 && y < 55;
      // The last argument is merged into each pixel written: 0x123456 becomes 0xFF123456 and black
      // becomes 0xFF000000.
      const std::uint32_t want = the_pixel ? 0xFF123456 : in_rect ? 0xFF000000 : 7;
      ASSERT_EQ(window[static_cast<std::size_t>(y * pitch + x)], want) << x << "," << y;
    }
}

TEST(WindowFrame, PictureFileHasEveryRowTwice) {
  Frame f{};
  // The multiplication scatters the values, so a shifted or swapped row would not match by chance.
  // The mask keeps the 24 bits that an RGB picture can hold.
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  // The process number keeps test runs at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("window-frame-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(write_frame_png(f, path));
  const auto image = testing::read_rgb_png(path);
  // Removed before the assertions, since a failed one leaves the test at once and would leave the
  // file behind.
  std::filesystem::remove(path);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(image.at(x, y), at(f, x, y / 2)) << x << "," << y;
}

}  // namespace
}  // namespace soltraza::display
