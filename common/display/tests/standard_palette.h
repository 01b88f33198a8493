#pragma once
// The colours a terminal of xterm's standard palette shows for the colours
// tmux keeps for a cell, written down apart from the display's own tables:
// xterm's 16 (its defaults), the 6 x 6 x 6 cube and the 24 greys.
#include <array>
#include <cstdint>

#include "common/testing/tmux_pane.h"

namespace soltraza::display::testing {

constexpr std::array<std::uint32_t, 16> xterm_standard_colours{
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr std::uint32_t palette_colour(int n) {
  if (n < 16) return xterm_standard_colours[static_cast<std::size_t>(n)];
  if (n >= 232) {
    const auto g = static_cast<std::uint32_t>(8 + 10 * (n - 232));
    return (g << 16) | (g << 8) | g;
  }
  constexpr std::uint32_t levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  n -= 16;
  return (levels[n / 36] << 16) | (levels[n / 6 % 6] << 8) | levels[n % 6];
}

// The colour shown; the terminal's own default taken as black behind light
// grey text.
inline std::uint32_t shown_rgb(const soltraza::testing::PaneColour& c, bool background) {
  switch (c.kind) {
    case soltraza::testing::PaneColour::standard: return background ? 0x000000 : 0xE5E5E5;
    case soltraza::testing::PaneColour::palette: return palette_colour(c.index);
    case soltraza::testing::PaneColour::rgb: return c.value;
  }
  return 0;
}

// The background a person sees in a cell (its foreground where reversed).
inline std::uint32_t shown_background(const soltraza::testing::PaneCell& cell) {
  return cell.reverse ? shown_rgb(cell.foreground, false) : shown_rgb(cell.background, true);
}

}  // namespace soltraza::display::testing
