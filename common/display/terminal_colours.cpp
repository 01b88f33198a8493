/*
 * Chooses the kind of colours a terminal has from its environment strings, then turns a cell's
 * look into one escape sequence of that kind. The chosen style goes back in with each look, and
 * the sequence is appended to the caller's string. Palette numbers are found by squared RGB
 * distance, while the 16-colour kinds swap bits instead. Two predicates cover what the sequence
 * leaves to the caller: blink on the Linux console and hidden text in monochrome.
 */
#include "common/display/terminal_colours.h"

#include <array>
#include <limits>

#include "common/screen/screen.h"

namespace soltraza::display {

namespace {

bool ends_with_any(std::string_view s, std::initializer_list<std::string_view> tails) {
  for (const auto t : tails)
    if (s.ends_with(t)) return true;
  return false;
}

// Terminals without colours: the DEC video terminals and the mono entries.
bool has_no_colours(std::string_view term) {
  if (term.empty() || term == "dumb") return true;
  // "vt100" has no colours, but "vte-256color" shares its first letters and does.
  if (term.starts_with("vt") && !term.starts_with("vte")) return true;
  return ends_with_any(term, {"-mono", "-m", "-nc"});
}

std::uint32_t rgb_of(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// The colour 16-255 of the 256-colour palette: a 6 x 6 x 6 cube, then 24 greys.
std::uint32_t palette256_rgb(int n) {
  if (n >= 232) {
    const int g = 8 + 10 * (n - 232);
    return rgb_of(g, g, g);
  }
  static constexpr std::array<int, 6> levels{0, 95, 135, 175, 215, 255};
  // For 196, n becomes 180: 180 / 36 = 5, 180 / 6 % 6 = 0 and 180 % 6 = 0, which gives 255, 0, 0.
  n -= 16;
  return rgb_of(levels[static_cast<std::size_t>(n / 36)], levels[static_cast<std::size_t>(n / 6 % 6)],
                levels[static_cast<std::size_t>(n % 6)]);
}

long distance2(std::uint32_t a, std::uint32_t b) {
  long d = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const long x = static_cast<long>((a >> shift) & 0xff) - static_cast<long>((b >> shift) & 0xff);
    d += x * x;
  }
  return d;
}

// Light as a person sees it, for the monochrome terminal's choices.
int luminance(int pc) {
  const std::uint32_t rgb = screen::pc_colour_rgb(pc);
  // The weights add up to 1000, so the result runs from 0 to 255000; it is only compared, so it is
  // never scaled back.
  return static_cast<int>(299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xff) + 114 * (rgb & 0xff));
}

std::uint32_t shaded_rgb(const CellLook& look) {
  const std::uint32_t fg = screen::pc_colour_rgb(look.foreground);
  // Shade must stay at 16 or below, or a part could pass 255 and spill into the next colour. A
  // part of 170 at shade 8 gives 85.
  auto part = [&](int shift) { return ((fg >> shift) & 0xff) * look.shade / 16; };
  return (part(16) << 16) | (part(8) << 8) | part(0);
}

std::uint32_t background_rgb(const CellLook& look) {
  return look.shade != 0 ? shaded_rgb(look) : screen::pc_colour_rgb(look.background);
}

void append_rgb(std::string& out, std::uint32_t rgb) {
  out += std::to_string(rgb >> 16);
  out += ';';
  out += std::to_string((rgb >> 8) & 0xff);
  out += ';';
  out += std::to_string(rgb & 0xff);
}

void append_number(std::string& out, int n) {
  out += ';';
  out += std::to_string(n);
}
}  // namespace

ColourStyle colour_style_of(std::string_view term, std::string_view colorterm, bool no_color) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourStyle::rgb;
  if (no_color || has_no_colours(term)) return ColourStyle::monochrome;
  // Tested before "256col", so a name that starts with "linux" gets 16 colours whatever follows.
  if (term.starts_with("linux")) return ColourStyle::linux16;
  if (term.find("256col") != std::string_view::npos) return ColourStyle::palette256;
  return ColourStyle::palette16;
}

// Bits 0 and 2 change places, so PC 12 becomes ANSI 9, and a second call turns it back.
int ansi_of_pc_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8); }

int palette256_nearest(std::uint32_t rgb) {
  int best = 16;
  long best_distance = std::numeric_limits<long>::max();
  for (int n = 16; n < 256; ++n) {
    const long d = distance2(rgb, palette256_rgb(n));
    // Strictly less, so the lowest number wins a tie.
    if (d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

bool display_blinks(ColourStyle style) { return style == ColourStyle::linux16; }

bool monochrome_hides(const CellLook& look) { return look.foreground == look.background && look.shade == 0; }

void append_sgr(ColourStyle style, const CellLook& look, std::string& out) {
  // The leading 0 clears all earlier attributes, so a sequence never depends on the one before it;
  // the later parts each bring their own semicolon.
  out += "\x1b[0";
  bool reverse = look.reverse;
  switch (style) {
    case ColourStyle::rgb:
      out += ";38;2;";
      append_rgb(out, screen::pc_colour_rgb(look.foreground));
      out += ";48;2;";
      append_rgb(out, background_rgb(look));
      break;
    case ColourStyle::palette256: {
      // Worked out once, on first use, because each search goes through 240 colours; shaded
      // backgrounds are still searched for on every call.
      static const auto pc_entries = [] {
        std::array<int, 16> entries{};
        for (int pc = 0; pc < 16; ++pc)
          entries[static_cast<std::size_t>(pc)] = palette256_nearest(screen::pc_colour_rgb(pc));
        return entries;
      }();
      out += ";38;5";
      append_number(out, pc_entries[look.foreground & 15]);
      out += ";48;5";
      append_number(out, look.shade != 0 ? palette256_nearest(shaded_rgb(look)) : pc_entries[look.background & 15]);
      break;
    }
    case ColourStyle::palette16: {
      const int fg = ansi_of_pc_colour(look.foreground);
      const int bg = ansi_of_pc_colour(look.background);
      append_number(out, fg < 8 ? 30 + fg : 90 + fg - 8);
      append_number(out, bg < 8 ? 40 + bg : 100 + bg - 8);
      break;
    }
    case ColourStyle::linux16: {
      // Bright colours as bold and the bright number both: a console of
      // before SGR 90-97 shows bold as bright. Its backgrounds are 8.
      const int fg = ansi_of_pc_colour(look.foreground);
      if (fg >= 8) out += ";1";
      append_number(out, fg < 8 ? 30 + fg : 90 + fg - 8);
      // The mask drops the intensity bit, so a dark grey background (8) comes out as black, 40.
      append_number(out, 40 + (ansi_of_pc_colour(look.background) & 7));
      break;
    }
    case ColourStyle::monochrome: {
      // Light text on a dark background as it comes, dark on light reversed;
      // bright text bold, dark grey faint.
      const int fg_light = luminance(look.foreground);
      // A shaded background counts as black, so such a cell is never taken as dark on light.
      const int bg_light = look.shade != 0 ? 0 : luminance(look.background);
      const bool dark_on_light = bg_light > fg_light;
      // Flipped, not set: a cell that was already reversed comes out plain.
      if (dark_on_light) reverse = !reverse;
      const int bright = dark_on_light ? look.background : look.foreground;
      if (bright >= 9) out += ";1";
      if (bright == 8) out += ";2";
      break;
    }
  }
  if (look.blink && !display_blinks(style)) out += ";5";
  if (reverse) out += ";7";
  out += 'm';
}

}  // namespace soltraza::display
