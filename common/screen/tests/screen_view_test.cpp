// What a display's view of the screen finds changed: the rows that show
// something else since its last look, whatever was written meanwhile.
#include "common/screen/screen_view.h"

#include <gtest/gtest.h>

#include "common/screen/graphics.h"

namespace soltraza::screen {
namespace {

// Checks what ScreenView::look reports between two looks at the same Screen. Each case draws a
// known picture, lets a new view look once, makes its write and compares the second look's rows
// and state; a third look must find nothing. Expected rows are written as numbers from 1 and kept
// as bits from 0, so rows_of({25}) sets bit 24.
RowBits rows_of(std::initializer_list<int> numbers) {
  RowBits bits;
  for (const int n : numbers) bits.set(static_cast<std::size_t>(n - 1));
  return bits;
}

TEST(ScreenView, FindsTheRowsThatShowSomethingElse) {
  struct Case {
    const char* what;
    Mode mode;
    void (*write)(Screen&);
    RowBits rows;
    // Set for a change that belongs to no row, such as the cursor being shown or another display
    // colour.
    bool state;
  };
  const Case cases[] = {
      {"nothing", Mode::text, [](Screen&) {}, {}, false},
      {"a character", Mode::text, [](Screen& s) { s.put_char(3, 5, 'B', 0x1F); }, rows_of({3}), false},
      {"a character drawn and put back",
       Mode::text,
       [](Screen& s) {
         s.put_char(3, 5, 'B', 0x1F);
         s.put_char(3, 5, 'A', 0x1F);
       },
       {},
       false},
      {"an attribute in the last row", Mode::text, [](Screen& s) { s.put_char(25, 80, ' ', 0x70); }, rows_of({25}),
       false},
      {"rows scrolled", Mode::text, [](Screen& s) { s.scroll_up(1, 24, 0x07); }, rows_of({1, 2, 3}), false},
      {"a pixel", Mode::graphics, [](Screen& s) { s.set_pixel(100, 57, true); }, rows_of({8}), false},
      {"a pixel lit and put out",
       Mode::graphics,
       [](Screen& s) {
         s.set_pixel(100, 57, true);
         s.set_pixel(100, 57, false);
       },
       {},
       false},
      {"a snapshot put twice by exclusive or",
       Mode::graphics,
       [](Screen& s) {
         Graphics g(s);
         // Taken before either put, and it holds part of the diagonal and the 'z', so the first
         // put does alter pixels; the second, at the same place, cancels it.
         const auto image = g.get_image(0, 0, 100, 60);
         g.put_image(8, 30, image, PutMode::exclusive_or);
         g.put_image(8, 30, image, PutMode::exclusive_or);
       },
       {},
       false},
      {"a box across rows", Mode::graphics, [](Screen& s) { Graphics(s).box(0, 30, 50, 47, 1); }, rows_of({4, 5, 6}),
       false},
      {"a character printed over the graphics", Mode::graphics, [](Screen& s) { s.put_char(10, 1, 'x', 0x07); },
       rows_of({10}), false},
      {"the hidden cursor moved", Mode::text, [](Screen& s) { s.set_cursor(9, 9); }, {}, false},
      {"the cursor shown", Mode::text, [](Screen& s) { s.set_cursor_visible(true); }, {}, true},
      {"the display colour", Mode::graphics, [](Screen& s) { s.set_display_colour(2); }, {}, true},
      {"the display colour changed and back",
       Mode::graphics,
       [](Screen& s) {
         s.set_display_colour(2);
         // Back to the colour the first look saw, so the two looks have nothing to tell apart.
         s.set_display_colour(15);
       },
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    s.set_mode(c.mode, 80);
    // With 'z' in row 2 and 'A' in row 3, scrolling up by one changes rows 1, 2 and 3: 'z' arrives
    // in row 1, 'A' replaces it in row 2, and row 3 goes blank.
    s.put_char(3, 5, 'A', 0x1F);
    s.put_char(2, 1, 'z', 0x07);
    // At x = 100 the diagonal is near y = 31, so the pixel (100, 57) of the cases is still unlit.
    if (c.mode == Mode::graphics) Graphics(s).line(0, 0, 639, 199, 1);
    ScreenView view;
    EXPECT_TRUE(view.look(s).any());  // the first look sees everything
    c.write(s);
    const auto changes = view.look(s);
    EXPECT_EQ(changes.rows, c.rows);
    EXPECT_EQ(changes.state, c.state);
    EXPECT_FALSE(view.look(s).any());  // and then nothing more
  }
}

TEST(ScreenView, AnotherModeOrWidthIsEveryRow) {
  Screen s;
  s.set_mode(Mode::text, 80);
  ScreenView view;
  // The result is dropped; the look is needed so that the next one has something to compare with.
  view.look(s);
  s.set_mode(Mode::text, 40);
  auto changes = view.look(s);
  EXPECT_TRUE(changes.state);
  EXPECT_TRUE(changes.rows.all());
  s.set_mode(Mode::graphics, 40);
  changes = view.look(s);
  EXPECT_TRUE(changes.rows.all());
  // The screen is not touched after the last look, so the full set of rows below can come only
  // from forgetting.
  view.forget();
  EXPECT_TRUE(view.look(s).rows.all());
}

}  // namespace
}  // namespace soltraza::screen
