/*
 * Turns a cell's look into the SGR sequence that shows it, in one of five styles of colour.
 * append_sgr opens with a reset, then either hands a shaded cell to the table of shading colours
 * or translates the cell's own two PC colours, and closes with blink and reverse. For 24-bit
 * colour the RGB values go out as they are; for 256 colours the nearest palette entry is searched;
 * for 16 colours the bits are swapped into ANSI order. The monochrome style compares lightness
 * instead and writes only attributes.
 */
#include "common/display/terminal_colours.h"

#include <array>
#include <limits>

#include "common/screen/screen.h"

namespace soltraza::display {

namespace {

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
  n -= 16;
  return rgb_of(levels[static_cast<std::size_t>(n / 36)], levels[static_cast<std::size_t>(n / 6 % 6)],
                levels[static_cast<std::size_t>(n % 6)]);
}

// The squared distance over blue, green and red in turn. The channels are made signed before the
// subtraction, as an unsigned difference would wrap; the largest sum, 3 * 255 * 255 = 195075, fits
// any long.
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
  return static_cast<int>(299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xff) + 114 * (rgb & 0xff));
}

struct ShadingColours {
  std::uint32_t background_rgb, foreground_rgb;
  int background_ansi, foreground_ansi;
};
// From the 40 m band to the 10 m band (ANSI: 4 blue, 6 cyan, 3 yellow, 7
// white; 15 bright white, 0 black).
constexpr std::array<ShadingColours, 4> shading_colours{{
    {0x005FD7, 0xFFFFFF, 4, 15},
    {0x00AFD7, 0x000000, 6, 0},
    {0xFFAF00, 0x000000, 3, 0},
    {0xFFFFFF, 0x000000, 7, 0},
}};

// The shading must not be none: the table starts at sparse (1 - 1 = 0), and none would wrap to an
// index far past its end.
const ShadingColours& colours_of(Shading shading) { return shading_colours[static_cast<std::size_t>(shading) - 1]; }

void append_rgb(std::string& out, std::uint32_t rgb) {
  out += std::to_string(rgb >> 16);
  out += ';';
  out += std::to_string((rgb >> 8) & 0xff);
  out += ';';
  out += std::to_string(rgb & 0xff);
}

// Writes its own leading semicolon, unlike append_rgb, so callers end their prefix without one.
void append_number(std::string& out, int n) {
  out += ';';
  out += std::to_string(n);
}
}  // namespace

std::uint32_t shading_rgb(Shading shading) { return colours_of(shading).background_rgb; }
std::uint32_t shading_foreground_rgb(Shading shading) { return colours_of(shading).foreground_rgb; }
int shading_ansi(Shading shading) { return colours_of(shading).background_ansi; }
int shading_foreground_ansi(Shading shading) { return colours_of(shading).foreground_ansi; }

// Bits 0 and 2 change places, bits 1 and 3 stay: PC 12 (bright red) becomes 9, PC 1 (blue) becomes
// 4. Higher bits are dropped.
int ansi_of_pc_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8); }

int palette256_nearest(std::uint32_t rgb) {
  int best = 16;
  long best_distance = std::numeric_limits<long>::max();
  for (int n = 16; n < 256; ++n) {
    const long d = distance2(rgb, palette256_rgb(n));
    // Strictly less, so of two entries equally near the lower number stays.
    if (d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

bool display_blinks(ColourStyle style) { return style == ColourStyle::linux16; }

bool monochrome_hides(const CellLook& look) {
  return look.foreground == look.background && look.shading == Shading::none;
}

namespace {
// The colours of a shaded cell in a terminal with colours.
void append_shading_sgr(ColourStyle style, Shading shading, std::string& out) {
  switch (style) {
    case ColourStyle::rgb:
      out += ";38;2;";
      append_rgb(out, shading_foreground_rgb(shading));
      out += ";48;2;";
      append_rgb(out, shading_rgb(shading));
      break;
    case ColourStyle::palette256:
      out += ";38;5";
      append_number(out, palette256_nearest(shading_foreground_rgb(shading)));
      out += ";48;5";
      append_number(out, palette256_nearest(shading_rgb(shading)));
      break;
    case ColourStyle::palette16:
    case ColourStyle::linux16: {
      const int fg = shading_foreground_ansi(shading);
      if (style == ColourStyle::linux16 && fg >= 8) out += ";1";
      // Numbers 8-15 have their own range, 90-97: the white over the sparse shading, 15, gives 97.
      // The backgrounds in the table are all below 8, so 40 plus the number is enough for them.
      append_number(out, fg < 8 ? 30 + fg : 90 + fg - 8);
      append_number(out, 40 + shading_ansi(shading));
      break;
    }
    case ColourStyle::monochrome: break;
  }
}
}  // namespace

void append_sgr(ColourStyle style, const CellLook& look, std::string& out) {
  // The leading 0 clears what earlier cells set, so each sequence stands alone and an attribute is
  // turned off by leaving it out.
  out += "\x1b[0";
  // A shaded cell's own colours and reverse are passed over here. Monochrome goes on below, having
  // no colours for a shading.
  if (look.shading != Shading::none && style != ColourStyle::monochrome) {
    append_shading_sgr(style, look.shading, out);
    if (look.blink && !display_blinks(style)) out += ";5";
    out += 'm';
    return;
  }
  bool reverse = look.reverse;
  switch (style) {
    case ColourStyle::rgb:
      out += ";38;2;";
      append_rgb(out, screen::pc_colour_rgb(look.foreground));
      out += ";48;2;";
      append_rgb(out, screen::pc_colour_rgb(look.background));
      break;
    case ColourStyle::palette256: {
      // Worked out once, at the first use: each entry costs a search of 240 colours, too much to
      // repeat for every cell.
      static const auto pc_entries = [] {
        std::array<int, 16> entries{};
        for (int pc = 0; pc < 16; ++pc)
          entries[static_cast<std::size_t>(pc)] = palette256_nearest(screen::pc_colour_rgb(pc));
        return entries;
      }();
      out += ";38;5";
      append_number(out, pc_entries[look.foreground & 15]);
      out += ";48;5";
      append_number(out, pc_entries[look.background & 15]);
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
      // The mask drops the intensity bit, so a bright background comes out as its dark form: PC 12
      // is ANSI 9, then 1, written as 41.
      append_number(out, 40 + (ansi_of_pc_colour(look.background) & 7));
      break;
    }
    case ColourStyle::monochrome: {
      // Light text on a dark background as it comes, dark on light reversed;
      // bright text bold, dark grey faint.
      const int fg_light = luminance(look.foreground);
      const int bg_light = luminance(look.background);
      const bool dark_on_light = bg_light > fg_light;
      // Flipped, not set: a cell already reversed that is also dark on light comes out unreversed.
      if (dark_on_light) reverse = !reverse;
      // The lighter of the two colours decides the weight: black on white (0 on 15) is reversed
      // and bold, black on light grey (0 on 7) only reversed.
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
