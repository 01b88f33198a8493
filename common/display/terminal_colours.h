#pragma once
// The PC's colours in the terminal's terms: which kind of colours the
// terminal has (from TERM, COLORTERM and NO_COLOR), and the SGR sequence
// that gives a cell its colours and attributes in that kind.
//
// The PC numbers its colours with blue in bit 0, green in bit 1, red in
// bit 2 and intensity in bit 3; ANSI numbers them with red in bit 0 and
// blue in bit 2, so the 16-colour kinds swap the two bits.
#include <cstdint>
#include <string>
#include <string_view>

namespace soltraza::display {

enum class ColourStyle {
  palette16,   // SGR 30-37, 90-97, 40-47, 100-107: the terminal's own 16 colours
  linux16,     // the Linux console: bright foregrounds also bold, 8 backgrounds
  palette256,  // the fixed colours 16-255 of a 256-colour terminal nearest the PC's
  rgb,         // 24-bit colours: the PC's exact colours
  monochrome,  // no colours: bold, faint, reverse and blink only
};

// The colour kind of a terminal, from its environment: COLORTERM=truecolor
// or 24bit, then NO_COLOR (any value), then TERM.
ColourStyle colour_style_of(std::string_view term, std::string_view colorterm, bool no_color);

// The attributes of a cell as the PC shows them: colours 0-15, and for the
// graphics mode a background of the foreground colour at a strength of
// shade/16 over black (only where the terminal has the colours for it).
struct CellLook {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint8_t shade = 0;  // 0: the background colour itself
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The ANSI colour number (0-15) of a PC colour.
int ansi_of_pc_colour(int pc);
// The colour 16-255 of the 256-colour palette nearest 0xRRGGBB.
int palette256_nearest(std::uint32_t rgb);

// Whether the display blinks the blinking cells itself, the terminal
// having no blink of its own: the Linux console shows blink as a bright
// background.
bool display_blinks(ColourStyle style);
// The blink of the PC's text: 0.27 s shown, 0.27 s hidden.
constexpr int blink_half_period_ms = 267;

// Appends "ESC [ 0 ; ... m" that gives a cell its look in the style (blink
// left out where the display blinks).
void append_sgr(ColourStyle style, const CellLook& look, std::string& out);
// Whether a monochrome terminal leaves the cell's character out (the PC
// shows it in its background colour).
bool monochrome_hides(const CellLook& look);

}  // namespace soltraza::display
