// The graphics screen in text cells, read back through a terminal emulator:
// the map's shadings each their own and the lines under them still drawn,
// the legend of the orbica map, the three curves of the muf chart, and a
// picture in a large terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/display/terminal_render.h"
#include "common/display/tests/terminal_emulator.h"
#include "common/display/tests/terminal_oracle.h"
#include "common/screen/graphics.h"
#include "common/screen/screen.h"
#include "common/testing/headless_run.h"
#include "common/text/cp437.h"

namespace soltraza::display {
namespace {

using screen::Mode;
using screen::Screen;
using testing::EmulatedTerminal;

// A cell as a person sees it: its character, colours and reversal.
std::string seen(const EmulatedTerminal& t, int r, int c) {
  const auto cell = t.cell(r, c);
  std::string s;
  text::append_utf8(s, cell.ch);
  std::ostringstream look;
  look << std::hex << "/" << cell.shown_foreground << "/" << cell.shown_background << (cell.reverse ? "/r" : "");
  return s + look.str();
}
std::string seen_cells(const EmulatedTerminal& t, int r, int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) s += seen(t, r, c) + " ";
  return s;
}

EmulatedTerminal& shown(EmulatedTerminal& t, const Screen& s, ColourStyle style, TerminalSize size = {80, 25}) {
  TerminalRenderer renderer(style);
  std::string out;
  renderer.render(frame_of(s, CellSymbols::braille, size), size, out);
  t.feed(out);
  return t;
}

// Cells of 8 x 8 pixels filled the way the map program shades the map: its
// tiles are the glyphs printed and taken as pixels (no characters
// remembered), put down with OR (the full block with XOR, inverting).
void shade(Screen& s, int first_row, int last_row, int first_col, int last_col, std::uint8_t glyph) {
  for (int r = first_row; r <= last_row; ++r)
    for (int c = first_col; c <= last_col; ++c) s.put_char(r, c, glyph, 0x07);
  s.forget_graphics_chars();
}

TEST(TerminalGraphics, EachShadingIsItsOwnAndTheLinesUnderItStayDrawn) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  shade(s, 3, 8, 11, 20, 0xB0);  // light shade: 20 m
  shade(s, 3, 8, 21, 30, 0xB1);  // medium shade: 15 m
  shade(s, 3, 8, 31, 40, 0xDB);  // full block: 10 m
  shade(s, 3, 8, 41, 50, ':');   // colons: 40 m
  // A coastline across all of them and beyond (row 5, its fourth pixel
  // row), inverting the full block as the map's XOR does.
  for (int x = 40; x < 480; ++x) s.set_pixel(x, 35, x >= 240 && x < 320 ? !s.pixel(x, 35) : true);
  for (const ColourStyle style : {ColourStyle::rgb, ColourStyle::palette256, ColourStyle::palette16,
                                  ColourStyle::linux16, ColourStyle::monochrome}) {
    SCOPED_TRACE(static_cast<int>(style));
    EmulatedTerminal t(25, 80);
    t.set_palette(testing::vga_terminal_palette);
    shown(t, s, style);
    const std::string blank = seen(t, 15, 15);
    const std::string land = seen(t, 5, 8);  // the coastline alone
    std::set<std::string> shadings{blank, land};
    for (const int c : {15, 25, 35, 45}) {
      SCOPED_TRACE("column " + std::to_string(c));
      // The same in the whole field, different from the other fields.
      EXPECT_EQ(seen(t, 3, c), seen(t, 7, c + 1));
      EXPECT_TRUE(shadings.insert(seen(t, 3, c)).second) << seen(t, 3, c);
      // The coastline shows through: a cell of its own, not the field's.
      EXPECT_NE(seen(t, 5, c), seen(t, 3, c));
      EXPECT_NE(t.cell(5, c).ch, t.cell(3, c).ch);
    }
  }
}

// A screen from the dumps of a headless run: the pixels of NAME.pbm and the
// characters of NAME.txt remembered where they were printed.
Screen screen_of_dump(const ::soltraza::testing::HeadlessSession& session, const std::string& name, int colour) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  s.set_display_colour(colour);
  const std::string pbm = session.dump_file(name + ".pbm");
  const std::string header = "P4\n640 200\n";
  EXPECT_EQ(pbm.substr(0, header.size()), header);
  auto memory = s.memory();
  for (int y = 0; y < 200; ++y)
    for (int b = 0; b < 80; ++b)
      memory[static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + b)] =
          static_cast<std::uint8_t>(pbm[header.size() + static_cast<std::size_t>(y * 80 + b)]);
  s.touch();
  const auto dump = session.dump(name);
  for (int r = 1; r <= 25; ++r) {
    std::u32string row;
    for (std::size_t i = 0; i < dump.row(r).size();) row += text::next_utf8(dump.row(r), i);
    for (int c = 1; c <= static_cast<int>(row.size()) && c <= 80; ++c) {
      const char32_t ch = row[static_cast<std::size_t>(c - 1)];
      if (ch == U' ') continue;
      if (const auto code = text::unicode_to_cp437(ch)) s.remember_graphics_char(r, c, *code);
    }
  }
  return s;
}

const std::filesystem::path orbica = std::filesystem::path(SOLTRAZA_BIN_DIR) / "orbica";

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TerminalGraphics, TheLegendTilesOfTheOrbicaMapAreEachTheirOwn) {
  if (!std::filesystem::exists(orbica)) GTEST_SKIP() << "orbica is not built";
  ::soltraza::testing::HeadlessSession session("orbica");
  session.put_file("QTH.DAT", "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
  session.put_file("WOLF", "F150,12-21-1994\r\n");
  session.put_file("mapab.pic", file_text(std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data" / "mapab.pic"));
  ASSERT_EQ(session.run("\n12\n21\n10\n1\nF150\n<wait 60><dump map>"), 0) << session.error_output();
  ASSERT_EQ(session.dump("map").at(22, 8, 2), "10");
  const Screen s = screen_of_dump(session, "map", 7);
  for (const ColourStyle style : {ColourStyle::rgb, ColourStyle::palette16, ColourStyle::monochrome}) {
    SCOPED_TRACE(static_cast<int>(style));
    EmulatedTerminal t(25, 80);
    t.set_palette(testing::vga_terminal_palette);
    shown(t, s, style);
    // The tiles of 25 x 10 pixels from x = 50, 82, 114 and 150 at y = 166:
    // the cells of rows 21 and 22 under them.
    auto tile_at = [&](int first_col, int rows_from) {
      return seen_cells(t, rows_from, first_col, first_col + 3) + "| " +
             seen_cells(t, rows_from + 1, first_col, first_col + 3);
    };
    std::set<std::string> tiles{tile_at(40, 10)};  // a blank part of the screen
    for (const int x : {50, 82, 114, 150}) {
      const std::string tile = tile_at(x / 8 + 1, 21);
      SCOPED_TRACE(tile);
      EXPECT_TRUE(tiles.insert(tile).second);
    }
    // The labels are text where they were printed.
    for (const auto& [col, label] :
         std::vector<std::pair<int, std::u32string>>{{8, U"10"}, {12, U"15"}, {16, U"20"}, {19, U":40:"}})
      for (std::size_t i = 0; i < label.size(); ++i) EXPECT_EQ(t.cell(22, col + static_cast<int>(i)).ch, label[i]);
  }
}

// The pictures of muf hold no shading: the circuit map of F1 (the map of
// MAPA.MUF with the great circle and the grey line) and the title's globe
// show no cell in a background colour of its own, at any size, but where
// three quarters of its pixels are lit or more (the strokes of the big
// name: a full block with lines through it, light as the PC shows it).
TEST(TerminalGraphics, NoShadingWhereThePixelsHoldNone) {
  const auto muf = std::filesystem::path(SOLTRAZA_BIN_DIR) / "muf";
  if (!std::filesystem::exists(muf)) GTEST_SKIP() << "muf is not built";
  ::soltraza::testing::HeadlessSession session("muf");
  const auto data = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";
  for (const char* name : {"MUF.PRE", "MUF.hlp", "MAPA.MUF", "LATLONG"}) session.put_file(name, file_text(data / name));
  session.put_file("QTH.DAT", "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
  session.put_file("WOLF", "F150,12-21-1994\r\n");
  ASSERT_EQ(session.run("<dump title>x\n12\n15\n\n1\nK\n\n<idle 3><F1><idle 3><dump panel>"), 0)
      << session.error_output();
  for (const char* name : {"title", "panel"})
    for (const ColourStyle style : {ColourStyle::palette256, ColourStyle::palette16})
      for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{200, 60}}) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(size.columns));
        ASSERT_EQ(session.dump(name).mode(), "graphics");
        const Screen s = screen_of_dump(session, name, 7);
        EmulatedTerminal t(size.rows, size.columns);
        t.set_palette(testing::vga_terminal_palette);
        TerminalRenderer renderer(style);
        std::string out;
        renderer.render(frame_of(s, {CellSymbols::braille, true}, size), size, out);
        t.feed(out);
        const int top = (size.rows - 25) / 2, left = (size.columns - 80) / 2;
        auto solid = [&](int r, int c) {
          int lit = 0;
          for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx) lit += s.pixel((c - 1) * 8 + dx, (r - 1) * 8 + dy);
          return lit >= 48;
        };
        std::string shaded;
        for (int r = 1; r <= size.rows; ++r)
          for (int c = 1; c <= size.columns; ++c) {
            const int sr = r - top, sc = c - left;
            const bool on_screen = sr >= 1 && sr <= 25 && sc >= 1 && sc <= 80;
            if (t.cell(r, c).shown_background != 0 && !(on_screen && solid(sr, sc)))
              shaded += " " + std::to_string(r) + "," + std::to_string(c);
          }
        EXPECT_EQ(shaded, "");
      }
}

TEST(TerminalGraphics, TheChartsThreeCurvesLookDifferent) {
  // The chart's curves: LUF dashed two on two off, FOT solid, MUF in dashes
  // of eight, each drawn hour by hour (24 pixels) from x = 2; level, and
  // rising one pixel in four.
  Screen s;
  s.set_mode(Mode::graphics, 80);
  screen::Graphics g(s);
  const std::optional<std::uint16_t> styles[] = {std::uint16_t{0xCCCC}, std::nullopt, std::uint16_t{0xFF00}};
  for (int k = 0; k < 3; ++k)
    for (int hour = 0; hour < 12; ++hour) {
      const int x = 2 + 24 * hour;
      g.line(x, 20 + 24 * k + 4, x + 24, 20 + 24 * k + 4, 1, styles[k]);
      g.line(x + 300, 26 + 24 * k + hour / 2, x + 324, 26 + 24 * k + (hour + 1) / 2, 1, styles[k]);
    }
  EmulatedTerminal t(25, 80);
  shown(t, s, ColourStyle::palette16);
  std::set<std::string> level, rising;
  for (int k = 0; k < 3; ++k) {
    const int row = (20 + 24 * k + 4) / 8 + 1;
    EXPECT_TRUE(level.insert(t.row(row, 36)).second) << t.row(row, 36);
    std::string r;
    for (int rr = row; rr <= row + 1; ++rr) r += t.row(rr, 80).substr(t.row(rr, 37).size()) + "|";
    EXPECT_TRUE(rising.insert(r).second) << r;
  }
}

TEST(TerminalGraphics, ACurveThroughPrintedRulesShowsAndLettersUnderAFrameLineStayReadable) {
  // The chart's rules are rows of printed dashes, and blanks are printed
  // about its labels; the curves are drawn over both afterwards. Row 5
  // holds "-----" from column 10, row 6 blanks, row 8 "A0".
  Screen s;
  s.set_mode(Mode::graphics, 80);
  for (int c = 10; c <= 14; ++c) {
    s.put_char(5, c, '-', 0x07);
    s.put_char(6, c, ' ', 0x07);
  }
  s.put_char(8, 10, 'A', 0x07);
  s.put_char(8, 11, '0', 0x07);
  screen::Graphics g(s);
  g.line(84, 30, 84, 52, 1, std::nullopt);  // down through column 11 of rows 5 and 6
  g.line(75, 54, 75, 66, 1, std::nullopt);  // a frame line through the A
  g.line(84, 54, 84, 66, 1, std::nullopt);  // and through the 0
  EmulatedTerminal t(25, 80);
  shown(t, s, ColourStyle::palette16);
  const auto braille = [](char32_t ch) { return ch > U'\u2800' && ch <= U'\u28FF'; };
  EXPECT_TRUE(braille(t.cell(5, 11).ch)) << seen(t, 5, 11);
  EXPECT_TRUE(braille(t.cell(6, 11).ch)) << seen(t, 6, 11);
  EXPECT_EQ(t.cell(5, 10).ch, U'-');
  EXPECT_EQ(t.cell(5, 12).ch, U'-');
  EXPECT_EQ(t.cell(6, 12).ch, U' ');
  EXPECT_EQ(t.cell(8, 10).ch, U'A');
  EXPECT_EQ(t.cell(8, 11).ch, U'0');
}

TEST(TerminalGraphics, ALargeTerminalShowsOneCellACharacterInItsMiddle) {
  Screen s;
  s.set_mode(Mode::graphics, 80);
  s.put_char(1, 1, 'A', 0x07);
  s.put_char(1, 2, 'B', 0x07);
  for (int x = 0; x < 640; ++x) s.set_pixel(x, 199, true);  // the bottom pixel row
  for (int y = 0; y < 200; ++y) s.set_pixel(639, y, true);  // the right pixel column
  EmulatedTerminal t(60, 200);
  shown(t, s, ColourStyle::palette16, {200, 60});
  // 80 x 25 cells from row 18, column 61: the text not spread apart.
  EXPECT_EQ(t.row(18, 63), std::string(60, ' ') + "AB ");
  EXPECT_EQ(t.row(17, 200), std::string(200, ' '));
  EXPECT_EQ(t.row(43, 200), std::string(200, ' '));
  EXPECT_EQ(t.cell(42, 70).ch, U'\u28C0');
  EXPECT_EQ(t.cell(30, 140).ch, U'\u28B8');
  EXPECT_EQ(t.cell(30, 141).ch, U' ');
}

}  // namespace
}  // namespace soltraza::display
