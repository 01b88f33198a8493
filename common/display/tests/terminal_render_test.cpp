// What the terminal display writes, read back through a terminal emulator:
// the cells drawn by changes alone are the cells of a full redraw; colours,
// blink, the cursor, all 256 glyphs, the graphics mode and the notice of a
// terminal too small.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "common/display/terminal_render.h"
#include "common/display/tests/terminal_emulator.h"
#include "common/display/tests/terminal_oracle.h"
#include "common/screen/font8x8.h"
#include "common/screen/graphics.h"
#include "common/screen/screen.h"
#include "common/text/cp437.h"

namespace soltraza::display {
namespace {

using screen::Mode;
using screen::Screen;
using testing::EmulatedTerminal;
using testing::pc_rgb;

// Every cell of the two emulators alike, or the first that differs.
std::string first_difference(const EmulatedTerminal& a, const EmulatedTerminal& b) {
  for (int r = 1; r <= a.rows(); ++r)
    for (int c = 1; c <= a.columns(); ++c) {
      const auto x = a.cell(r, c);
      const auto y = b.cell(r, c);
      if (x.ch != y.ch || x.foreground != y.foreground || x.background != y.background || x.blink != y.blink ||
          x.reverse != y.reverse)
        return "row " + std::to_string(r) + " column " + std::to_string(c);
    }
  if (a.cursor_visible() != b.cursor_visible()) return "cursor visibility";
  if (a.cursor_visible() && (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col()))
    return "cursor position";
  return {};
}

std::string full_redraw(const Screen& s, TerminalSize size) {
  TerminalRenderer fresh;
  std::string out;
  fresh.render(frame_of(s, CellSymbols::braille, size), size, out);
  return out;
}

// A random change of the kind programs make: cells with colours, blinking
// cells, a cleared row, a scroll, the cursor, a mode, pixels and characters
// of the graphics mode.
void random_change(Screen& s, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int what = pick(0, 99);
  if (what < 3) {
    const int m = pick(0, 2);
    s.set_mode(m == 2 ? Mode::graphics : Mode::text, m == 1 ? 40 : 80);
  } else if (what < 8) {
    s.clear_rows(pick(1, 25), 25, screen::make_attribute(pick(0, 15), pick(0, 7), false));
  } else if (what < 11) {
    s.scroll_up(1, 24, 0x07);
  } else if (what < 16) {
    s.set_cursor(pick(1, 25), pick(1, s.columns()));
    s.set_cursor_visible(pick(0, 1) == 1);
  } else if (what < 20 && s.mode() == Mode::graphics) {
    s.set_display_colour(pick(0, 15));
  } else if (what < 60 && s.mode() == Mode::graphics) {
    const int x0 = pick(0, 639), y0 = pick(0, 199), n = pick(1, 60);
    for (int k = 0; k < n; ++k) s.set_pixel(x0 + k, y0 + k / 3, pick(0, 3) != 0);
  } else {
    const int row = pick(1, 25), col = pick(1, s.columns()), n = pick(1, 12);
    const auto a = screen::make_attribute(pick(0, 15), pick(0, 7), pick(0, 5) == 0);
    for (int k = 0; k < n; ++k) s.put_char(row, col + k, static_cast<std::uint8_t>(pick(0, 255)), a);
  }
}

TEST(TerminalRender, ChangedCellsDrawWhatAFullRedrawDraws) {
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{100, 30}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    std::mt19937 rng(1994);
    Screen s;
    TerminalRenderer renderer;
    // The incremental side makes the graphics cells again only about the
    // changes, as the display does.
    GraphicsCells cache;
    EmulatedTerminal incremental(size.rows, size.columns);
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int changes = std::uniform_int_distribution<int>(1, 6)(rng);
      for (int k = 0; k < changes; ++k) random_change(s, rng);
      std::string out;
      renderer.render(frame_of(s, CellSymbols::braille, size, 0, &cache), size, out);
      incremental.feed(out);
      EmulatedTerminal full(size.rows, size.columns);
      full.feed(full_redraw(s, size));
      ASSERT_EQ(first_difference(incremental, full), "");
    }
  }
}

TEST(TerminalRender, TheCellsBesideAChangeAreMadeAgain) {
  // A cell is read from the pixels about it too: a full block is a full
  // shading only where its lit pixels go on past the cell, so a change in
  // the row below changes the cell above it.
  Screen s;
  s.set_mode(Mode::graphics, 80);
  for (int r = 3; r <= 4; ++r)
    for (int c = 1; c <= 10; ++c) s.put_char(r, c, 0xDB, 0x07);  // full blocks
  s.forget_graphics_chars();
  GraphicsCells cache;
  const auto before = frame_of(s, {CellSymbols::braille, true}, {80, 25}, 0, &cache);
  EXPECT_EQ(before.at(3, 10).look.shading, Shading::full);
  struct Change {
    int x, y;
    bool lit;
  };
  for (const Change change : {Change{75, 25, false}, Change{40, 30, false}, Change{90, 20, true}}) {
    SCOPED_TRACE(std::to_string(change.x) + "," + std::to_string(change.y));
    s.set_pixel(change.x, change.y, change.lit);
    const auto cached = frame_of(s, {CellSymbols::braille, true}, {80, 25}, 0, &cache);
    const auto fresh = frame_of(s, {CellSymbols::braille, true});
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) ASSERT_TRUE(cached.at(r, c) == fresh.at(r, c)) << "row " << r << " column " << c;
  }
  // The row below cleared under column 10: no full block goes on below it.
  for (int x = 72; x < 80; ++x) s.set_pixel(x, 24, false);
  const auto cached = frame_of(s, {CellSymbols::braille, true}, {80, 25}, 0, &cache);
  EXPECT_TRUE(cached.at(3, 10) == frame_of(s, {CellSymbols::braille, true}).at(3, 10));
  EXPECT_NE(cached.at(3, 10).look.shading, Shading::full);
  EXPECT_EQ(cached.at(3, 9).look.shading, Shading::full);
}

// The world map picture as orbica loads it (its bytes written straight
// into video memory, the rows said written), and a tile of 26 x 11 pixels
// of one of its patterns put on it as orbica puts them (the full block
// inverting what is under it).
void load_map_picture(Screen& s, int first_y = 0, int last_y = 199) {
  std::ifstream in(std::string(SOLTRAZA_SOURCE_DIR) + "/data/mapab.pic", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(image.size(), 7u + 16000u);
  auto memory = s.memory();
  for (int y = first_y; y <= last_y; ++y)
    for (std::size_t b = 0; b < screen::graphics_row_bytes; ++b) {
      const auto at = screen::pixel_row_offset(y) + b;
      memory[at] = static_cast<std::uint8_t>(image[7 + at]);
    }
  s.touch_pixel_rows(first_y, last_y);
}

void put_tile(Screen& s, int x0, int y0, std::uint8_t glyph) {
  for (int dy = 0; dy < 11; ++dy)
    for (int dx = 0; dx < 26; ++dx) {
      const bool bit = (screen::glyph(glyph)[static_cast<std::size_t>(dy % 8)] >> (7 - dx % 8)) & 1;
      const int x = x0 + dx, y = y0 + dy;
      if (bit) s.set_pixel(x, y, glyph == 219 ? !s.pixel(x, y) : true);
    }
}

// The cells a piece of output writes: those that no longer show the mark
// the terminal was filled with before it (the cursor put back where the
// output expects it).
std::vector<std::pair<int, int>> cells_written(const EmulatedTerminal& shown, TerminalSize size,
                                               const std::string& out) {
  EmulatedTerminal marked(size.rows, size.columns);
  marked.feed("\x1b[?7l\x1b[0m");
  for (int r = 1; r <= size.rows; ++r)
    marked.feed("\x1b[" + std::to_string(r) + ";1H" + std::string(static_cast<std::size_t>(size.columns), '#'));
  marked.feed("\x1b[" + std::to_string(shown.cursor_row()) + ";" + std::to_string(shown.cursor_col()) + "H");
  marked.feed(out);
  std::vector<std::pair<int, int>> written;
  for (int r = 1; r <= size.rows; ++r)
    for (int c = 1; c <= size.columns; ++c)
      if (marked.cell(r, c).ch != U'#') written.emplace_back(r, c);
  return written;
}

TEST(TerminalRender, AMapChangedInAFewRowsShowsWhatAFreshDisplayDraws) {
  struct Case {
    TerminalSize size;
    GraphicsStyle style;
    ColourStyle colours;
  };
  const Case cases[] = {{{80, 25}, {CellSymbols::braille, true}, ColourStyle::palette256},
                        {{80, 24}, {CellSymbols::braille, true}, ColourStyle::palette16},
                        {{100, 30}, {CellSymbols::braille, false}, ColourStyle::monochrome}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
    Screen s;
    s.set_mode(Mode::graphics, 80);
    s.set_display_colour(7);
    load_map_picture(s);
    screen::Graphics g(s);
    GraphicsCells cache;
    TerminalRenderer renderer(c.colours);
    EmulatedTerminal incremental(c.size.rows, c.size.columns);
    int left_out_row = 0;
    auto draw = [&] {
      const TerminalFrame frame = frame_of(s, c.style, c.size, left_out_row, &cache);
      left_out_row = frame.left_out_row;
      std::string out;
      renderer.render(frame, c.size, out);
      return out;
    };
    // What a display started now draws of the whole screen.
    auto fresh = [&] {
      TerminalRenderer renderer_now(c.colours);
      std::string out;
      renderer_now.render(frame_of(s, c.style, c.size, left_out_row), c.size, out);
      EmulatedTerminal terminal(c.size.rows, c.size.columns);
      terminal.feed(out);
      return first_difference(incremental, terminal);
    };
    incremental.feed(draw());
    // The tiles south to north, a row of them at a time (two or three rows
    // of cells), the progress line printed with each.
    const std::uint8_t glyphs[4] = {':', 176, 177, 219};
    for (int row = 11; row >= 0; --row) {
      SCOPED_TRACE("tiles " + std::to_string(row));
      for (int col = 0; col < 25; ++col) put_tile(s, 7 + col * 25, 7 + row * 32 / 3, glyphs[(row + col / 3) % 4]);
      const std::string progress = "Lat " + std::to_string(row * 15);
      for (std::size_t i = 0; i < progress.size(); ++i)
        s.put_char(24, 7 + static_cast<int>(i), static_cast<std::uint8_t>(progress[i]), 0x07);
      incremental.feed(draw());
      // (A fresh display reads every cell: only now and then.)
      if (row % 4 == 0) {
        ASSERT_EQ(fresh(), "");
      }
    }
    // A band of the picture loaded again over the tiles, then a station's
    // circles.
    load_map_picture(s, 60, 75);
    incremental.feed(draw());
    g.circle(318, 66, 6, 1);
    g.circle(318, 66, 12, 1);
    incremental.feed(draw());
    ASSERT_EQ(fresh(), "");
    // The sun's rays turned on and off: only the cells about it are
    // written (its pixels are in the rows of cells 15 and 16, columns 50 to
    // 52, and a cell is read with the pixels just about it).
    const int top = c.size.rows == 24 && left_out_row < 15 ? -1 : 0;
    const int shift_rows = (c.size.rows - (c.size.rows == 24 ? 24 : 25)) / 2;
    const int shift_columns = (c.size.columns - 80) / 2;
    for (int phase : {0, 1}) {
      SCOPED_TRACE("sun " + std::to_string(phase));
      g.circle(402, 118, 4, phase);
      g.line(412, 118, 392, 118, phase);
      g.line(402, 123, 402, 113, phase);
      g.line(409, 122, 395, 114, phase);
      g.line(395, 122, 409, 114, phase);
      const std::string out = draw();
      const auto written = cells_written(incremental, c.size, out);
      incremental.feed(out);
      ASSERT_EQ(fresh(), "");
      EXPECT_FALSE(written.empty());
      for (const auto& [r, col] : written) {
        EXPECT_GE(r, 14 + top + shift_rows);
        EXPECT_LE(r, 17 + top + shift_rows);
        EXPECT_GE(col, 49 + shift_columns);
        EXPECT_LE(col, 53 + shift_columns);
      }
    }
  }
}

TEST(TerminalRender, NothingIsSentWhenNothingChanged) {
  Screen s;
  s.put_char(3, 12, 'C', 0x0F);
  TerminalRenderer renderer;
  std::string out;
  renderer.render(frame_of(s), {80, 25}, out);
  EXPECT_FALSE(out.empty());
  out.clear();
  renderer.render(frame_of(s), {80, 25}, out);
  EXPECT_EQ(out, "");
  // One cell changed: a few bytes, not a screen.
  s.put_char(3, 13, 'D', 0x0F);
  renderer.render(frame_of(s), {80, 25}, out);
  EXPECT_LT(out.size(), 40u) << out;
}

TEST(TerminalRender, ColoursBlinkAndCursorOfTheTextModes) {
  Screen s;
  s.put_char(1, 1, 'A', screen::make_attribute(15, 1, false));
  s.put_char(1, 2, 'B', screen::make_attribute(6, 7, true));
  s.put_char(25, 80, 'Z', screen::make_attribute(12, 4, false));
  s.set_cursor(21, 75);
  s.set_cursor_visible(true);
  EmulatedTerminal t(25, 80);
  t.set_palette(testing::vga_terminal_palette);
  t.feed(full_redraw(s, {80, 25}));
  const auto a = t.cell(1, 1), b = t.cell(1, 2), z = t.cell(25, 80), blank = t.cell(10, 10);
  EXPECT_EQ(a.ch, U'A');
  EXPECT_EQ(a.shown_foreground, pc_rgb(15));
  EXPECT_EQ(a.shown_background, pc_rgb(1));
  EXPECT_FALSE(a.blink);
  EXPECT_EQ(b.shown_foreground, pc_rgb(6));
  EXPECT_EQ(b.shown_background, pc_rgb(7));
  EXPECT_TRUE(b.blink);
  EXPECT_EQ(z.ch, U'Z');
  EXPECT_EQ(z.shown_foreground, pc_rgb(12));
  EXPECT_EQ(z.shown_background, pc_rgb(4));
  EXPECT_EQ(blank.shown_foreground, pc_rgb(7));
  EXPECT_EQ(blank.shown_background, pc_rgb(0));
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.cursor_row(), 21);
  EXPECT_EQ(t.cursor_col(), 75);
}

TEST(TerminalRender, TwentyFourBitColoursAreThePcsOwn) {
  Screen s;
  s.put_char(1, 1, 'B', screen::make_attribute(6, 1, false));  // brown on blue
  s.put_char(1, 2, 'Y', screen::make_attribute(14, 7, true));
  TerminalRenderer renderer(ColourStyle::rgb);
  std::string out;
  renderer.render(frame_of(s), {80, 25}, out);
  EmulatedTerminal t(25, 80);
  t.feed(out);
  EXPECT_EQ(t.cell(1, 1).foreground_rgb, 0xAA5500);
  EXPECT_EQ(t.cell(1, 1).background_rgb, 0x0000AA);
  EXPECT_EQ(t.cell(1, 2).foreground_rgb, 0xFFFF55);
  EXPECT_EQ(t.cell(1, 2).background_rgb, 0xAAAAAA);
  EXPECT_TRUE(t.cell(1, 2).blink);
}

TEST(TerminalRender, EveryCodeShowsItsGlyphAndNoneControlsTheTerminal) {
  Screen s;
  for (int code = 0; code < 256; ++code)
    s.put_char(1 + code / 64, 1 + code % 64, static_cast<std::uint8_t>(code), 0x07);
  s.put_char(10, 1, 'x', 0x07);
  EmulatedTerminal t(25, 80);
  t.feed(full_redraw(s, {80, 25}));
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const char32_t expected = code == 0 ? U' ' : text::cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(t.cell(1 + code / 64, 1 + code % 64).ch, expected);
  }
  EXPECT_EQ(t.cell(10, 1).ch, U'x');
}

TEST(TerminalRender, FortyColumnsAreFortyTerminalColumnsInTheMiddleOnBlack) {
  Screen s;
  s.set_mode(Mode::text, 40);
  s.put_char(1, 1, 'L', 0x17);
  s.put_char(1, 40, 'R', 0x17);
  EmulatedTerminal t(25, 80);
  t.set_palette(testing::vga_terminal_palette);
  t.feed(full_redraw(s, {80, 25}));
  EXPECT_EQ(t.cell(1, 21).ch, U'L');
  EXPECT_EQ(t.cell(1, 60).ch, U'R');
  EXPECT_EQ(t.cell(1, 61).ch, U' ');
  // Everything about the screen in the PC's black, also on a light
  // terminal: no cell left in the terminal's own background.
  for (int r = 1; r <= 25; ++r)
    for (const int c : {1, 20, 61, 80}) {
      EXPECT_NE(t.cell(r, c).background, -1) << r << "," << c;
      EXPECT_EQ(t.cell(r, c).shown_background, 0u) << r << "," << c;
    }
}

TEST(TerminalRender, GraphicsCellsAreBlocksOrBraille) {
  struct Case {
    const char* what;
    std::uint8_t rows[8];
    char32_t ch;
  };
  const Case cases[] = {
      {"empty", {0, 0, 0, 0, 0, 0, 0, 0}, U' '},
      {"full", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, U'█'},
      {"upper half", {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}, U'▀'},
      {"lower half", {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, U'▄'},
      {"left half", {0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0}, U'▌'},
      {"lower right quarter", {0, 0, 0, 0, 0x0f, 0x0f, 0x0f, 0x0f}, U'▗'},
      {"one pixel at the top left", {0x80, 0, 0, 0, 0, 0, 0, 0}, U'\u2801'},
      {"one pixel at the bottom right", {0, 0, 0, 0, 0, 0, 0, 0x01}, U'\u2880'},
      {"a horizontal line", {0, 0, 0, 0xff, 0, 0, 0, 0}, U'\u2812'},
      {"a vertical line", {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, U'\u28B8'},
      {"a diagonal", {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, U'\u28A3'},
      {"a half-tone", {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}, U'\u28FF'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<std::uint32_t>(graphics_cell_char(c.rows)), static_cast<std::uint32_t>(c.ch));
  }
}

TEST(TerminalRender, GraphicsCellsOfTheLinuxConsoleAreHalfBlocks) {
  struct Case {
    const char* what;
    std::uint8_t rows[8];
    char32_t ch;
  };
  const Case cases[] = {
      {"empty", {0, 0, 0, 0, 0, 0, 0, 0}, U' '},
      {"one pixel at the top", {0, 0x10, 0, 0, 0, 0, 0, 0}, U'▀'},
      {"one pixel at the bottom", {0, 0, 0, 0, 0, 0, 0, 0x01}, U'▄'},
      {"a vertical line", {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, U'█'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<std::uint32_t>(graphics_cell_char(c.rows, CellSymbols::pc_blocks)),
              static_cast<std::uint32_t>(c.ch));
    // Each of them is a glyph of code page 437.
    EXPECT_TRUE(text::unicode_to_cp437(c.ch).has_value());
  }
}

TEST(TerminalRender, GraphicsModeShowsPrintedTextAndDrawings) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  s.put_char(2, 5, 'M', 0x07);
  s.put_char(2, 6, 'U', 0x07);
  s.put_char(2, 7, 'F', 0x07);
  for (int x = 0; x < 640; ++x) s.set_pixel(x, 100, true);        // row 13, the fifth pixel row of its cells
  for (int x = 0; x < 640; ++x) s.set_pixel(x, 105, x % 3 == 0);  // row 14, a dotted line
  // A printed cell inverted by the drawing shows its character in reverse.
  s.put_char(5, 1, 'X', 0x07);
  for (int x = 0; x < 8; ++x)
    for (int y = 32; y < 40; ++y) s.set_pixel(x, y, !s.pixel(x, y));
  EmulatedTerminal t(25, 80);
  t.set_palette(testing::vga_terminal_palette);
  t.feed(full_redraw(s, {80, 25}));
  EXPECT_EQ(t.row(2, 8), "    MUF ");
  EXPECT_EQ(t.cell(2, 5).shown_foreground, pc_rgb(15));
  // The line is drawn, not read as a printed box line.
  EXPECT_EQ(t.cell(13, 1).ch, U'\u2824');
  EXPECT_EQ(t.cell(13, 80).ch, U'\u2824');
  EXPECT_EQ(t.cell(14, 2).ch, U'\u2809');  // a dotted line of single pixels: braille
  EXPECT_EQ(t.cell(5, 1).ch, U'X');
  EXPECT_TRUE(t.cell(5, 1).reverse);
  EXPECT_FALSE(t.cell(2, 5).reverse);

  // Colour 0 hides the drawing; another colour shows it in that colour.
  s.set_display_colour(0);
  EmulatedTerminal hidden(25, 80);
  hidden.feed(full_redraw(s, {80, 25}));
  EXPECT_EQ(hidden.row(2, 8), std::string(8, ' '));
  EXPECT_EQ(hidden.cell(13, 1).ch, U' ');
  s.set_display_colour(14);
  EmulatedTerminal yellow(25, 80);
  yellow.set_palette(testing::vga_terminal_palette);
  yellow.feed(full_redraw(s, {80, 25}));
  EXPECT_EQ(yellow.cell(13, 1).shown_foreground, pc_rgb(14));

  // At 40 columns a character covers two terminal cells: it shows in the first.
  Screen wide;
  wide.set_mode(Mode::graphics, 40);
  wide.put_char(1, 2, 'A', 0x07);
  EmulatedTerminal w(25, 80);
  w.feed(full_redraw(wide, {80, 25}));
  EXPECT_EQ(w.row(1, 5), "  A  ");
}

// A character a terminal cell of a picture may show: a blank, a block, a
// shade or braille.
bool drawing_symbol(char32_t ch) {
  return ch == U' ' || (ch >= 0x2580 && ch <= 0x259F) || (ch >= 0x2800 && ch <= 0x28FF) || ch == U'\u00B7' ||
         ch == U'\u2219';
}

TEST(TerminalRender, WordsDrawnInAPictureOnTheCharacterGridAreText) {
  // Letters drawn into a picture in the cells (as a picture file brings
  // them: no characters remembered), the same letters inverted, and signs
  // alone and letters off the grid.
  Screen s;
  s.set_mode(Mode::graphics, 80);
  const std::string word = "HOLA, 1994 _-|";
  for (std::size_t i = 0; i < word.size(); ++i) {
    s.put_char(7, 11 + static_cast<int>(i), static_cast<std::uint8_t>(word[i]), 0x07);
    s.put_char(8, 11 + static_cast<int>(i), static_cast<std::uint8_t>(word[i]), 0x07);
  }
  for (int x = 80; x < 80 + 8 * static_cast<int>(word.size()); ++x)
    for (int y = 56; y < 64; ++y) s.set_pixel(x, y, !s.pixel(x, y));
  s.put_char(12, 30, 'X', 0x07);  // a letter alone
  s.put_char(14, 30, 'S', 0x07);
  s.put_char(14, 31, 'I', 0x07);
  s.forget_graphics_chars();
  // "SI" moved two pixels down: off the grid.
  for (int y = 113; y >= 104; --y)
    for (int x = 232; x < 248; ++x) s.set_pixel(x, y, y >= 106 && s.pixel(x, y - 2));
  s.put_char(20, 3, 'Q', 0x07);  // printed after: text
  EmulatedTerminal t(25, 80);
  t.feed(full_redraw(s, {80, 25}));
  EXPECT_EQ(t.row(7, 80).substr(10, 10), "HOLA, 1994");
  EXPECT_EQ(t.cell(20, 3).ch, U'Q');
  // No text anywhere else; the drawings are not lost: their cells are not blank.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if ((r == 7 && c >= 11 && c <= 20) || (r == 20 && c == 3)) continue;
      EXPECT_TRUE(drawing_symbol(t.cell(r, c).ch))
          << "row " << r << " column " << c << ": U+" << std::hex << static_cast<std::uint32_t>(t.cell(r, c).ch);
    }
  for (int c = 11; c <= 14; ++c) EXPECT_NE(t.cell(8, c).ch, U' ') << c;
  EXPECT_NE(t.cell(12, 30).ch, U' ');
  EXPECT_NE(t.cell(14, 30).ch, U' ');
}

TEST(TerminalRender, ATerminalTooSmallShowsOneLine) {
  Screen s;
  s.put_char(1, 1, 'A', 0x07);
  TerminalRenderer renderer;
  std::string out;
  renderer.render(frame_of(s), {60, 20}, out);
  EmulatedTerminal small(20, 60);
  small.feed(out);
  const std::string notice = small_terminal_notice({80, 24}, {60, 20});
  EXPECT_EQ(small.row(1, static_cast<int>(notice.size())), notice);
  EXPECT_EQ(small.row(2, 60), std::string(60, ' '));
  EXPECT_FALSE(small.cursor_visible());
  // Grown to 80 x 25: the screen in full.
  out.clear();
  renderer.render(frame_of(s), {80, 25}, out);
  EmulatedTerminal grown(25, 80);
  grown.feed(out);
  EXPECT_EQ(grown.cell(1, 1).ch, U'A');
  EXPECT_EQ(grown.row(2, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace soltraza::display
