// The PC's colours in every kind of terminal, read back through a terminal
// emulator with the terminal's own palette and compared with the PC's
// colours as the PC defines them.
#include <gtest/gtest.h>

#include "common/display/terminal_colours.h"
#include "common/display/terminal_render.h"
#include "common/display/tests/terminal_emulator.h"
#include "common/display/tests/terminal_oracle.h"
#include "common/screen/screen.h"

namespace soltraza::display {
namespace {

using screen::Screen;
using testing::EmulatedTerminal;
using testing::pc_rgb;

// Most tests here follow one path: characters with PC attributes go on a Screen, frame_of turns it
// into a frame, a TerminalRenderer for one colour style writes the bytes, and an EmulatedTerminal
// reads them back as cells. The emulator gets its palette before it is fed, because the colours it
// shows depend on it. The table below covers the step before that path, the choice of style from
// the environment: no_color beats a 256-colour name, colorterm beats a plain one, and an empty
// name means monochrome.
TEST(TerminalColours, TheKindOfColoursComesFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* colorterm;
    bool no_color;
    ColourStyle style;
  };
  const Case cases[] = {
      {"xterm", "", false, ColourStyle::palette16},          {"screen", "", false, ColourStyle::palette16},
      {"tmux", "", false, ColourStyle::palette16},           {"xterm-256color", "", false, ColourStyle::palette256},
      {"tmux-256color", "", false, ColourStyle::palette256}, {"xterm-256color", "truecolor", false, ColourStyle::rgb},
      {"xterm", "24bit", false, ColourStyle::rgb},           {"linux", "", false, ColourStyle::linux16},
      {"linux-16color", "", false, ColourStyle::linux16},    {"vt100", "", false, ColourStyle::monochrome},
      {"vt220", "", false, ColourStyle::monochrome},         {"xterm-mono", "", false, ColourStyle::monochrome},
      {"dumb", "", false, ColourStyle::monochrome},          {"", "", false, ColourStyle::monochrome},
      {"xterm-256color", "", true, ColourStyle::monochrome}, {"vte-256color", "", false, ColourStyle::palette256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " / " + c.colorterm + (c.no_color ? " / NO_COLOR" : ""));
    EXPECT_EQ(colour_style_of(c.term, c.colorterm, c.no_color), c.style);
  }
}

// Every foreground on every background: row 1 + background, column 1 +
// foreground; the second half of each row blinks.
Screen all_colours() {
  Screen s;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      s.put_char(1 + bg, 1 + fg, 'A', screen::make_attribute(fg, bg, false));
      // The two groups fill columns 1 to 16 and 21 to 36. Blinking yellow (14) on blue (1), for
      // example, stands in row 2, column 35.
      s.put_char(1 + bg, 21 + fg, 'B', screen::make_attribute(fg, bg, true));
    }
  return s;
}

TEST(TerminalColours, EveryPcColourInEveryKindOfTerminal) {
  const Screen s = all_colours();
  for (const auto& kind : testing::terminal_kinds) {
    SCOPED_TRACE(kind.name);
    // The style comes from the kind's own environment values, so a wrong choice of style shows up
    // here as wrong colours.
    TerminalRenderer renderer(colour_style_of(kind.term, kind.colorterm, false));
    std::string out;
    renderer.render(frame_of(s), {80, 25}, out);
    EmulatedTerminal t(25, 80);
    testing::set_up_as(t, kind);
    t.feed(out);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg) {
        SCOPED_TRACE("foreground " + std::to_string(fg) + " on background " + std::to_string(bg));
        for (const bool blink : {false, true}) {
          const auto cell = t.cell(1 + bg, (blink ? 21 : 1) + fg);
          ASSERT_EQ(cell.ch, blink ? U'B' : U'A');
          // The shown colours are those before reverse, so the comparisons below mean what a
          // person sees only while reverse is off.
          EXPECT_FALSE(cell.reverse);
          // For kinds marked blinks_itself the blink attribute must stay unset even on the
          // blinking half.
          EXPECT_EQ(cell.blink, blink && !kind.blinks_itself);
          EXPECT_LE(testing::channel_distance(cell.shown_foreground, pc_rgb(fg)), kind.tolerance)
              << std::hex << cell.shown_foreground;
          EXPECT_LE(testing::channel_distance(cell.shown_background, pc_rgb(bg)), kind.tolerance)
              << std::hex << cell.shown_background;
          // Being within the tolerance is not enough: an approximated colour must still be closest
          // to its own PC colour, so that no two of them can be confused.
          EXPECT_EQ(testing::nearest_pc_colour(cell.shown_foreground), fg);
          EXPECT_EQ(testing::nearest_pc_colour(cell.shown_background), bg);
        }
      }
  }
}

// The PC counts blue as 1 and red as 4, while ANSI counts red as 1 and blue as 4, so the numbers
// must be converted. PC yellow 14 is ANSI 11, and brown 6 is ANSI 3; sent unchanged, both would
// come out as cyan.
TEST(TerminalColours, WhiteOnBlueIsWhiteOnBlueInSixteenColours) {
  Screen s;
  s.put_char(3, 14, 'C', screen::make_attribute(15, 1, false));
  s.put_char(9, 30, 'M', screen::make_attribute(14, 1, true));
  s.put_char(10, 30, 'b', screen::make_attribute(6, 0, false));
  TerminalRenderer renderer(ColourStyle::palette16);
  std::string out;
  renderer.render(frame_of(s), {80, 25}, out);
  EmulatedTerminal t(25, 80);
  // The exact values expected below are those of this palette.
  t.set_palette(testing::vga_terminal_palette);
  t.feed(out);
  EXPECT_EQ(t.cell(3, 14).shown_foreground, 0xFFFFFFu);
  EXPECT_EQ(t.cell(3, 14).shown_background, 0x0000AAu);
  EXPECT_EQ(t.cell(9, 30).shown_foreground, 0xFFFF55u);   // yellow, not cyan
  EXPECT_EQ(t.cell(10, 30).shown_foreground, 0xAA5500u);  // brown, not cyan
}

// With no colours to send, the attribute pair is reduced to what is left: 15 on 1 becomes bold, 0
// on 7 becomes reverse, 7 on 0 stays plain, and equal foreground and background become a blank.
// Blink is kept.
TEST(TerminalColours, AMonochromeTerminalShowsTheAttributesOnly) {
  Screen s;
  s.put_char(1, 1, 'N', screen::make_attribute(7, 0, false));   // light grey on black
  s.put_char(1, 2, 'W', screen::make_attribute(15, 1, false));  // white on blue
  s.put_char(1, 3, 'R', screen::make_attribute(0, 7, false));   // black on light grey
  s.put_char(1, 4, 'H', screen::make_attribute(1, 1, false));   // blue on blue: not seen
  s.put_char(1, 5, 'K', screen::make_attribute(14, 1, true));   // yellow on blue, blinking
  TerminalRenderer renderer(ColourStyle::monochrome);
  std::string out;
  renderer.render(frame_of(s), {80, 25}, out);
  EXPECT_EQ(out.find("38;"), std::string::npos);
  // Looks for a colour code that closes a longer sequence, such as ";34m"; the cell checks at the
  // end cover colours however they were written.
  for (int n = 30; n <= 49; ++n) EXPECT_EQ(out.find(";" + std::to_string(n) + "m"), std::string::npos) << n;
  EmulatedTerminal t(25, 80);
  t.feed(out);
  EXPECT_EQ(t.row(1, 5), "NWR K");
  EXPECT_FALSE(t.cell(1, 1).reverse);
  EXPECT_FALSE(t.cell(1, 1).bold);
  EXPECT_TRUE(t.cell(1, 2).bold);
  EXPECT_FALSE(t.cell(1, 2).reverse);
  EXPECT_TRUE(t.cell(1, 3).reverse);
  EXPECT_TRUE(t.cell(1, 5).blink);
  EXPECT_TRUE(t.cell(1, 5).bold);
  // No colour at all: the terminal's own.
  for (int c = 1; c <= 5; ++c) {
    // The emulator gives -1 for the default colour alone; an RGB colour would read as -2 and fail
    // as well.
    EXPECT_EQ(t.cell(1, c).foreground, -1) << c;
    EXPECT_EQ(t.cell(1, c).background, -1) << c;
  }
}

// Here the renderer makes the blink itself by redrawing. The caller flips set_blink_shown,
// blink_due then tells whether the picture is out of date, and the next render brings it up to
// date.
TEST(TerminalColours, TheLinuxConsoleBlinksAsThePcDoes) {
  Screen s;
  s.put_char(9, 30, 'M', screen::make_attribute(14, 1, true));
  s.put_char(9, 31, 'N', screen::make_attribute(14, 1, false));
  TerminalRenderer renderer(ColourStyle::linux16);
  EmulatedTerminal t(25, 80);
  t.set_palette(testing::vga_terminal_palette);
  t.set_bold_is_bright(true);
  std::string out;
  renderer.render(frame_of(s), {80, 25}, out);
  t.feed(out);
  // Index 29 of the row text is column 30, as each cell up to there is a one-byte blank.
  EXPECT_EQ(t.row(9, 31).substr(29), "MN");
  EXPECT_FALSE(t.cell(9, 30).blink);
  EXPECT_FALSE(renderer.blink_due());
  // The hidden half: the blinking cell in its background colour alone.
  renderer.set_blink_shown(false);
  ASSERT_TRUE(renderer.blink_due());
  // Emptied so that the size check below measures this redraw alone.
  out.clear();
  // The same frame is passed again; the letter is hidden by the renderer's blink state and not by
  // any change to the screen.
  renderer.render(frame_of(s), {80, 25}, out);
  t.feed(out);
  EXPECT_EQ(t.row(9, 31).substr(29), " N");
  EXPECT_EQ(t.cell(9, 30).shown_background, pc_rgb(1));
  // So few bytes leave room for the changed cell only, not for a redraw of all 2000 cells.
  EXPECT_LT(out.size(), 30u);
  EXPECT_FALSE(renderer.blink_due());
  renderer.set_blink_shown(true);
  out.clear();
  renderer.render(frame_of(s), {80, 25}, out);
  t.feed(out);
  EXPECT_EQ(t.row(9, 31).substr(29), "MN");
  EXPECT_EQ(t.cell(9, 30).shown_foreground, pc_rgb(14));
  // Nothing blinks: nothing to draw again.
  Screen still;
  // This render replaces the frame that held the blinking cell, so the flip that follows has
  // nothing to hide and no redraw falls due. The output is not fed to the emulator, as only the
  // renderer's state counts here.
  renderer.render(frame_of(still), {80, 25}, out);
  renderer.set_blink_shown(false);
  EXPECT_FALSE(renderer.blink_due());
}

}  // namespace
}  // namespace soltraza::display
