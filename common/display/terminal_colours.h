#pragma once
// The PC's colours in the terminal's terms: the SGR sequence that gives a
// cell its colours and attributes in the terminal's kind of colours.
//
// The PC numbers its colours with blue in bit 0, green in bit 1, red in
// bit 2 and intensity in bit 3; ANSI numbers them with red in bit 0 and
// blue in bit 2, so the 16-colour kinds swap the two bits.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/terminal/terminal_kind.h"

namespace soltraza::display {

// The kind of colours is the terminal's kind's (common/terminal).
using terminal::colour_style_of;
using terminal::ColourStyle;

// What a block of 8 x 8 pixels of the graphics mode is filled with: the
// patterns the map program shades its map with (the light, medium and full
// shade glyphs and colons of code page 437), a class of the map each.
enum class Shading : std::uint8_t {
  none,
  sparse,  // colons: squares of 2 x 2 pixels apart (the 40 m band)
  light,   // light shade: single pixels apart (20 m)
  medium,  // medium shade: a checkerboard (15 m)
  full,    // every pixel lit, what was under it inverted (10 m)
};

// The attributes of a cell as the PC shows them: colours 0-15; for the
// graphics mode the shading of its pixels, which a terminal with colours
// shows as a background of the shading's own (and a foreground that stands
// out on it) and a monochrome one leaves to the character.
struct CellLook {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  Shading shading = Shading::none;
  bool blink = false;
  bool reverse = false;  // with colours, left out where the cell has a shading
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The colours of the shadings where the terminal has colours, from the
// 40 m band to the 10 m band: blue, sky blue, orange and white in 24-bit and
// 256-colour terminals; blue, cyan, yellow and white of the terminal's own
// in 16-colour terminals. They differ in lightness as much as in hue, so
// that they are told apart on any terminal and by colour-blind eyes; on
// each the drawing over it is white (blue) or black (the others).
std::uint32_t shading_rgb(Shading shading);
std::uint32_t shading_foreground_rgb(Shading shading);
// Their ANSI colour numbers (0-15) in a 16-colour terminal.
int shading_ansi(Shading shading);
int shading_foreground_ansi(Shading shading);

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
