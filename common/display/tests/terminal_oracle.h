#pragma once
// What a person sees, written down apart from the display's own tables: the
// 16 colours of the PC, and the 16 colours of a terminal in ANSI order.
#include <array>
#include <cstdint>
#include <string>

#include "common/display/tests/terminal_emulator.h"

namespace soltraza::display::testing {

// The PC's colours: blue is bit 0, green bit 1, red bit 2 (two thirds of
// full strength each), bit 3 adds a third to all three; colour 6 is brown,
// its green at a third.
constexpr std::uint32_t pc_rgb(int colour) {
  if (colour == 6) return 0xAA5500;
  const std::uint32_t extra = (colour & 8) ? 0x55 : 0;
  const std::uint32_t r = ((colour & 4) ? 0xAA : 0) + extra;
  const std::uint32_t g = ((colour & 2) ? 0xAA : 0) + extra;
  const std::uint32_t b = ((colour & 1) ? 0xAA : 0) + extra;
  return (r << 16) | (g << 8) | b;
}

// The 16 colours of a terminal with the VGA palette (the Linux console,
// PuTTY), by ANSI number: black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones.
constexpr std::array<std::uint32_t, 16> vga_terminal_palette{0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                                             0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                                             0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

inline int channel_distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    d = std::max(d, x < 0 ? -x : x);
  }
  return d;
}

// The PC colour a shown colour is nearest to.
inline int nearest_pc_colour(std::uint32_t rgb) {
  int best = 0;
  for (int c = 1; c < 16; ++c)
    if (channel_distance(rgb, pc_rgb(c)) < channel_distance(rgb, pc_rgb(best))) best = c;
  return best;
}

// The kinds of terminal, as their environment names them.
struct TerminalKind {
  const char* name;
  const char* term;
  const char* colorterm;  // "" for unset
  // The largest difference of a channel from the PC's colour (the 256
  // colours have no exact PC colours but the nearest).
  int tolerance;
  // The Linux console shows the blink attribute as a bright background:
  // the display blinks the cells itself, without the attribute.
  bool blinks_itself;
};

inline const TerminalKind terminal_kinds[] = {
    {"16 colours (xterm)", "xterm", "", 0, false},
    {"256 colours", "xterm-256color", "", 12, false},
    {"truecolor", "xterm-256color", "truecolor", 0, false},
    {"Linux console", "linux", "", 0, true},
};

// An emulator that shows colours as the kind of terminal does.
inline void set_up_as(EmulatedTerminal& t, const TerminalKind& kind) {
  t.set_palette(vga_terminal_palette);
  t.set_bold_is_bright(std::string(kind.term) == "linux");
}

}  // namespace soltraza::display::testing
