// The frame of the graphics mode: the cursor of a line input is drawn as in
// the text modes, in the display colour. (The text modes, blinking and the
// display colour are checked with the window's frame.)
#include "common/render/frame.h"

#include <gtest/gtest.h>

#include <array>

namespace soltraza::render {
namespace {

using screen::Mode;
using screen::Screen;
using Frame = std::array<std::uint32_t, frame_pixels>;

std::uint32_t at(const Frame& f, int x, int y) { return f[static_cast<std::size_t>(y * frame_width + x)]; }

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

}  // namespace
}  // namespace soltraza::render
