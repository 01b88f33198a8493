#include "common/display/terminal_graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "common/screen/font8x8.h"
#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
using screen::Screen;

// The block elements by quarters: bit 0 upper left, 1 upper right, 2 lower
// left, 3 lower right.
constexpr std::array<char32_t, 16> quarter_blocks{U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                                  U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                                  U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// The pixels about a block of 8 x 8: rows y-1 to y+9, each the bytes left
// of, at and right of the block (bit 15 - dx is the pixel dx from the
// block's left edge, -8 <= dx < 16).
class Neighbourhood {
 public:
  Neighbourhood(const Screen& s, int byte_col, int y) {
    const auto memory = s.memory();
    auto byte_at = [&](int col, int row) -> std::uint32_t {
      if (col < 0 || col >= 80 || row < 0 || row >= screen::graphics_height) return 0;
      return memory[screen::pixel_row_offset(row) + static_cast<std::size_t>(col)];
    };
    for (int i = 0; i < 11; ++i) {
      const int row = y - 1 + i;
      rows_[static_cast<std::size_t>(i)] =
          (byte_at(byte_col - 1, row) << 16) | (byte_at(byte_col, row) << 8) | byte_at(byte_col + 1, row);
    }
  }
  bool at(int dx, int dy) const { return (rows_[static_cast<std::size_t>(dy + 1)] >> (15 - dx)) & 1; }
  std::uint8_t row(int dy) const { return static_cast<std::uint8_t>(rows_[static_cast<std::size_t>(dy + 1)] >> 8); }

 private:
  std::array<std::uint32_t, 11> rows_{};
};

// The number of lit pixels joined to (x, y), counted up to the limit:
// through the pixels beside, above and below (and at the corners when
// corners join), within the neighbourhood.
int group_size(const Neighbourhood& n, int x, int y, bool corners, int limit) {
  struct Point {
    int x, y;
  };
  Point seen[8];
  int count = 0;
  auto known = [&](int px, int py) {
    for (int i = 0; i < count; ++i)
      if (seen[i].x == px && seen[i].y == py) return true;
    return false;
  };
  seen[count++] = {x, y};
  for (int i = 0; i < count && count < limit; ++i)
    for (int dy = -1; dy <= 1 && count < limit; ++dy)
      for (int dx = -1; dx <= 1 && count < limit; ++dx) {
        if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0)) continue;
        const int px = seen[i].x + dx, py = seen[i].y + dy;
        if (px < -8 || px >= 16 || py < -1 || py >= 10) continue;
        if (n.at(px, py) && !known(px, py)) seen[count++] = {px, py};
      }
  return count;
}

// A pixel of a light shade: single pixels apart (a pair where two tiles of
// the shading meet).
bool light_dot(const Neighbourhood& n, int x, int y) { return group_size(n, x, y, true, 3) <= 2; }

// A pixel of a checkerboard: nothing lit beside, above or below it (or one
// where two tiles meet), one lit at a corner.
bool checker(const Neighbourhood& n, int x, int y) {
  if (group_size(n, x, y, false, 3) > 2) return false;
  return n.at(x - 1, y - 1) || n.at(x + 1, y - 1) || n.at(x - 1, y + 1) || n.at(x + 1, y + 1);
}

// A pixel of a group of colons: squares of 2 x 2 lit pixels apart.
bool colon_dot(const Neighbourhood& n, int x, int y) { return group_size(n, x, y, true, 5) <= 4; }

bool lit_square(const Neighbourhood& n, int x, int y) {
  return n.at(x, y) && n.at(x + 1, y) && n.at(x, y + 1) && n.at(x + 1, y + 1);
}

void set_bit(std::uint8_t (&rows)[8], int x, int y) {
  if (x >= 0 && x < 8 && y >= 0 && y < 8) rows[y] = static_cast<std::uint8_t>(rows[y] | (0x80 >> x));
}

// The pixels of the block that pass the test, as rows; their number.
template <typename Test>
int pixels_where(const Neighbourhood& n, const Test& test, std::uint8_t (&out)[8]) {
  int count = 0;
  for (int y = 0; y < 8; ++y) {
    out[y] = 0;
    for (int x = 0; x < 8; ++x)
      if (n.at(x, y) && test(x, y)) {
        set_bit(out, x, y);
        ++count;
      }
  }
  return count;
}

// How much of a shading a block must hold to be read as that shading: a
// checkerboard of 12 pixels (of its 32), 6 lone pixels (of 16); for colons
// one square.
constexpr int full_pixels = 48;
constexpr int checker_pixels = 12;
constexpr int lone_pixels = 6;

// Whether the lit pixels of a line in the block have a gap along the
// line's length: a dashed line, not a solid one.
bool dashed(const std::uint8_t (&rows)[8], bool& shallow) {
  unsigned across = 0;  // columns holding a lit pixel, leftmost in bit 7
  unsigned down = 0;    // rows holding one, the top in bit 7
  for (int y = 0; y < 8; ++y) {
    across |= rows[y];
    if (rows[y]) down |= 0x80u >> y;
  }
  if (across == 0) return false;
  auto extent = [](unsigned bits) {
    return 8 - std::countl_zero(static_cast<std::uint8_t>(bits)) - std::countr_zero(bits);
  };
  auto has_gap = [&](unsigned bits) {
    const unsigned trimmed = bits >> std::countr_zero(bits);
    return (trimmed & (trimmed + 1)) != 0;  // not one run of ones
  };
  shallow = extent(across) >= extent(down);
  if (!has_gap(shallow ? across : down)) return false;
  // The dashes are two pixels or more along the line (not the single
  // pixels of a shading cut by the edge of its tile).
  for (int y = 0; y < 8; ++y) {
    if (shallow && (rows[y] & (rows[y] >> 1))) return true;
    if (!shallow && y < 7 && (rows[y] & rows[y + 1])) return true;
  }
  return false;
}

// Whether the lit pixels of the block are the short end of a dash of a
// level line (pixels on and off by eights): a run of fewer than four
// columns, in at most two rows, that the line carries on from on one side
// only. Shown blank, the dashes fall on whole cells.
bool dash_end(const Neighbourhood& n) {
  unsigned across = 0;
  int rows = 0, lit = 0;
  for (int y = 0; y < 8; ++y) {
    across |= n.row(y);
    rows += n.row(y) != 0;
    lit += std::popcount(n.row(y));
  }
  if (lit < 2 || rows > 2) return false;
  const int columns = std::popcount(static_cast<std::uint8_t>(across));
  const int first = std::countl_zero(static_cast<std::uint8_t>(across));
  const int last = 7 - std::countr_zero(across);
  if (columns >= 4 || last - first + 1 != columns) return false;
  // An end is free when nothing lit is beside it, above or below it.
  auto free_end = [&](int beside) {
    for (int y = -1; y <= 8; ++y)
      if (n.at(beside, y)) return false;
    for (int x = first; x <= last; ++x)
      if (n.at(x, -1) || n.at(x, 8)) return false;
    return true;
  };
  return free_end(first - 1) != free_end(last + 1);
}

// The braille dots of a dashed line thinned, so it reads as dots beside a
// solid line: a shallow line keeps one dot column, a steep one every other
// dot row.
char32_t thinned(char32_t braille, bool shallow) {
  unsigned dots = static_cast<unsigned>(braille - 0x2800);
  if (shallow) {
    constexpr unsigned left = 0x01 | 0x02 | 0x04 | 0x40;
    dots = (dots & left) ? (dots & left) : dots;
  } else {
    constexpr unsigned even_rows = 0x01 | 0x08 | 0x04 | 0x20;
    dots = (dots & even_rows) ? (dots & even_rows) : dots;
  }
  return static_cast<char32_t>(0x2800 + dots);
}

char32_t shading_char(Shading shading, CellSymbols symbols) {
  switch (shading) {
    case Shading::sparse: return symbols == CellSymbols::braille ? U'\u2806' : U'\u00B7';
    case Shading::light: return U'░';
    case Shading::medium: return U'▒';
    case Shading::full: return U'█';
    case Shading::none: break;
  }
  return U' ';
}

// The look of a shading: a background of the drawing colour at a strength
// near its pixels' share, where the terminal has the colours (dark grey
// where only 16); the full shading reversed.
CellLook shading_look(Shading shading, int colour) {
  CellLook look;
  look.foreground = static_cast<std::uint8_t>(colour);
  switch (shading) {
    case Shading::sparse: look.shade = 3; break;
    case Shading::light: look.shade = 5; break;
    case Shading::medium:
      look.shade = 8;
      if (colour != 8) look.background = 8;
      break;
    case Shading::full: look.reverse = true; break;
    case Shading::none: break;
  }
  return look;
}

// The part of 8 x 8 pixels a cell of the scale shows, drawn up to 8 x 8.
void scaled_part(const std::uint8_t (&rows)[8], int scale, int part_col, int part_row, std::uint8_t (&out)[8]) {
  const int side = 8 / scale;
  for (int y = 0; y < 8; ++y) {
    out[y] = 0;
    const int source_y = part_row * side + y / scale;
    for (int x = 0; x < 8; ++x) {
      const int source_x = part_col * side + x / scale;
      if ((rows[source_y] >> (7 - source_x)) & 1) out[y] = static_cast<std::uint8_t>(out[y] | (0x80 >> x));
    }
  }
}

// The pixel rows a printed character leaves in a block: the glyph, or at 40
// columns the left or right half of the glyph drawn twice as wide.
void glyph_pixels(std::uint8_t ch, bool wide, bool right_half, std::uint8_t (&out)[8]) {
  const int cell_width = wide ? 16 : 8;
  const int first_dx = right_half ? 8 : 0;
  for (int dy = 0; dy < 8; ++dy)
    out[dy] = screen::glyph_byte(screen::glyph(ch)[static_cast<std::size_t>(dy)], first_dx, cell_width);
}

// Blanks and the characters rules and frames are printed with (- _ = | +,
// the shades, box drawings and blocks of code page 437): what a drawing
// over them adds is worth more than the character, unlike a letter's or a
// digit's, which must stay readable where a frame line crosses it.
bool rule_or_blank(std::uint8_t ch) {
  return ch == ' ' || ch == 0xFF || ch == '-' || ch == '_' || ch == '=' || ch == '|' || ch == '+' ||
         (ch >= 0xB0 && ch <= 0xDF);
}

// How the cell of a printed character stands now: as printed, inverted by a
// drawing over it (its pixels the glyph's, each the other way), or a rule
// or blank drawn over in part (a curve through the chart's printed rules),
// which shows its pixels like any other drawing.
enum class PrintedCell { as_printed, inverted, drawn_over };
PrintedCell printed_cell(const Neighbourhood& n, std::uint8_t ch, bool wide, bool right_half) {
  std::uint8_t glyph[8];
  glyph_pixels(ch, wide, right_half, glyph);
  bool same = true, opposite = true;
  for (int dy = 0; dy < 8; ++dy) {
    same = same && n.row(dy) == glyph[dy];
    opposite = opposite && n.row(dy) == static_cast<std::uint8_t>(~glyph[dy]);
  }
  if (opposite) return PrintedCell::inverted;
  return same || !rule_or_blank(ch) ? PrintedCell::as_printed : PrintedCell::drawn_over;
}
}  // namespace

BlockReading read_block(const Screen& s, int x, int y) {
  const Neighbourhood n(s, x / 8, y);
  BlockReading reading;
  int lit = 0;
  for (int dy = 0; dy < 8; ++dy) lit += std::popcount(n.row(dy));
  if (lit >= full_pixels) {
    reading.shading = Shading::full;
    for (int dy = 0; dy < 8; ++dy) reading.rest[dy] = static_cast<std::uint8_t>(~n.row(dy));
    return reading;
  }
  std::uint8_t part[8];
  auto rest_without = [&](Shading shading) {
    reading.shading = shading;
    for (int dy = 0; dy < 8; ++dy) reading.rest[dy] = static_cast<std::uint8_t>(n.row(dy) & ~part[dy]);
  };
  if (pixels_where(
          n, [&](int px, int py) { return checker(n, px, py); }, part) >= checker_pixels) {
    rest_without(Shading::medium);
    return reading;
  }
  if (pixels_where(
          n, [&](int px, int py) { return light_dot(n, px, py); }, part) >= lone_pixels) {
    rest_without(Shading::light);
    return reading;
  }
  bool square = false;
  for (int py = 0; py < 7 && !square; ++py)
    for (int px = 0; px < 7 && !square; ++px) square = lit_square(n, px, py) && colon_dot(n, px, py);
  if (square) {
    pixels_where(
        n, [&](int px, int py) { return colon_dot(n, px, py); }, part);
    rest_without(Shading::sparse);
    return reading;
  }
  for (int dy = 0; dy < 8; ++dy) reading.rest[dy] = n.row(dy);
  return reading;
}

char32_t graphics_cell_char(const std::uint8_t (&pixel_rows)[8], CellSymbols symbols) {
  if (symbols == CellSymbols::pc_blocks) {
    const bool upper = pixel_rows[0] | pixel_rows[1] | pixel_rows[2] | pixel_rows[3];
    const bool lower = pixel_rows[4] | pixel_rows[5] | pixel_rows[6] | pixel_rows[7];
    return upper ? (lower ? U'█' : U'▀') : (lower ? U'▄' : U' ');
  }
  // Block elements when each quarter is all on or all off.
  int quarters = 0;
  bool blocks = true;
  for (int q = 0; q < 4 && blocks; ++q) {
    const std::uint8_t mask = (q % 2 == 0) ? 0xF0 : 0x0F;
    const int first_row = (q / 2) * 4;
    int lit = 0;
    for (int dy = first_row; dy < first_row + 4; ++dy)
      lit += (pixel_rows[dy] & mask) == mask ? 2 : (pixel_rows[dy] & mask) ? 1 : 0;
    if (lit == 8)
      quarters |= 1 << q;
    else if (lit != 0)
      blocks = false;
  }
  if (blocks) return quarter_blocks[static_cast<std::size_t>(quarters)];
  // Braille: a dot for each block of 4 x 2 pixels with a lit pixel.
  static constexpr std::array<std::array<std::uint8_t, 4>, 2> dot_bits{
      {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
  unsigned dots = 0;
  for (int dot_row = 0; dot_row < 4; ++dot_row) {
    const unsigned two_rows = pixel_rows[dot_row * 2] | pixel_rows[dot_row * 2 + 1];
    if (two_rows & 0xF0) dots |= dot_bits[0][static_cast<std::size_t>(dot_row)];
    if (two_rows & 0x0F) dots |= dot_bits[1][static_cast<std::size_t>(dot_row)];
  }
  return static_cast<char32_t>(0x2800 + dots);
}

namespace {
// The cells of the 8 x 8 pixels of a character cell (0-based row and col)
// at the scale: row by row in cells, scale a side from first.
void block_cells(const Screen& s, CellSymbols symbols, int scale, int row, int col, TerminalCell* first, int stride) {
  const int colour = s.display_colour();
  auto cell_at = [&](int part_row, int part_col) -> TerminalCell& { return first[part_row * stride + part_col]; };
  auto fill = [&](const TerminalCell& cell) {
    for (int pr = 0; pr < scale; ++pr)
      for (int pc = 0; pc < scale; ++pc) cell_at(pr, pc) = cell;
  };
  const bool wide = s.columns() == 40;
  CellLook look;
  look.foreground = static_cast<std::uint8_t>(colour);
  if (colour == 0) {
    // Colour 0 hides the drawing.
    fill({U' ', look});
    return;
  }
  // A cell where text was printed shows its character in its first
  // terminal cell: as printed, or reversed where the drawing inverted it.
  // Where a drawing went over part of it, its pixels are shown like any
  // other drawing's.
  const int text_col = wide ? col / 2 + 1 : col + 1;
  const bool right_half = wide && col % 2 == 1;
  if (const std::uint8_t ch = s.graphics_char_at(row + 1, text_col); ch != 0) {
    const PrintedCell printed = printed_cell(Neighbourhood(s, col, row * 8), ch, wide, right_half);
    if (printed != PrintedCell::drawn_over) {
      look.reverse = printed == PrintedCell::inverted;
      fill({U' ', look});
      if (!right_half) cell_at(0, 0).ch = text::cp437_to_unicode(ch);
      return;
    }
  }
  const BlockReading reading = read_block(s, col * 8, row * 8);
  look = shading_look(reading.shading, colour);
  bool empty = true;
  for (const auto r : reading.rest) empty = empty && r == 0;
  if (empty) {
    look.reverse = false;  // a full block needs no reversing
    fill({shading_char(reading.shading, symbols), look});
    return;
  }
  if (scale == 1 && reading.shading == Shading::none && dash_end(Neighbourhood(s, col, row * 8))) {
    cell_at(0, 0) = {U' ', look};
    return;
  }
  bool shallow = true;
  const bool dashed_line = scale == 1 && reading.shading == Shading::none && dashed(reading.rest, shallow);
  for (int pr = 0; pr < scale; ++pr)
    for (int pc = 0; pc < scale; ++pc) {
      std::uint8_t part[8];
      scaled_part(reading.rest, scale, pc, pr, part);
      char32_t ch = graphics_cell_char(part, symbols);
      if (dashed_line) {
        if (symbols == CellSymbols::pc_blocks)
          ch = U'\u2219';
        else if (ch >= 0x2800 && ch <= 0x28FF)
          ch = thinned(ch, shallow);
      }
      cell_at(pr, pc) = {ch, look};
    }
}

// Whether the pixels a character cell's cells are made from (the cell and
// one pixel about it, as far as the shadings are read) are the same in the
// two video memories.
bool same_surroundings(std::span<const std::uint8_t, screen::video_memory_bytes> a,
                       const std::array<std::uint8_t, screen::video_memory_bytes>& b, int row, int col) {
  for (int y = row * 8 - 1; y <= row * 8 + 9; ++y) {
    if (y < 0 || y >= screen::graphics_height) continue;
    for (int c = std::max(col - 1, 0); c <= std::min(col + 1, 79); ++c) {
      const auto at = screen::pixel_row_offset(y) + static_cast<std::size_t>(c);
      if (a[at] != b[at]) return false;
    }
  }
  return true;
}
}  // namespace

const std::vector<TerminalCell>& GraphicsCells::cells(const Screen& s, CellSymbols symbols, int scale) {
  const int columns = 80 * scale;
  const bool reuse =
      valid_ && scale == scale_ && symbols == symbols_ && s.display_colour() == colour_ && s.columns() == text_columns_;
  if (!reuse) cells_.assign(static_cast<std::size_t>(columns * screen::rows * scale), TerminalCell{});
  const auto memory = s.memory();
  for (int row = 0; row < screen::rows; ++row)
    for (int col = 0; col < 80; ++col) {
      const auto at = static_cast<std::size_t>(row * 80 + col);
      const int text_col = s.columns() == 40 ? col / 2 + 1 : col + 1;
      const std::uint8_t ch = s.graphics_char_at(row + 1, text_col);
      if (reuse && chars_[at] == ch && same_surroundings(memory, memory_, row, col)) continue;
      chars_[at] = ch;
      block_cells(s, symbols, scale, row, col, &cells_[static_cast<std::size_t>(row * scale * columns + col * scale)],
                  columns);
    }
  std::copy(memory.begin(), memory.end(), memory_.begin());
  valid_ = true;
  scale_ = scale;
  symbols_ = symbols;
  colour_ = s.display_colour();
  text_columns_ = s.columns();
  return cells_;
}

std::vector<TerminalCell> graphics_cells(const Screen& s, CellSymbols symbols, int scale) {
  GraphicsCells fresh;
  return fresh.cells(s, symbols, scale);
}

}  // namespace soltraza::display
