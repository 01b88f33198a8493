#include "common/display/terminal_render.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <unordered_map>

#include "common/screen/font8x8.h"
#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
using screen::Mode;
using screen::Screen;

// The block elements by quarters: bit 0 upper left, 1 upper right, 2 lower
// left, 3 lower right.
constexpr std::array<char32_t, 16> quarter_blocks{U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                                  U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                                  U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// The 8 pixel rows of a terminal cell of the graphics mode (80 x 25 cells
// of 8 x 8 pixels).
void cell_pixels(const Screen& s, int row, int col, std::uint8_t (&out)[8]) {
  const auto memory = s.memory();
  for (int dy = 0; dy < 8; ++dy) {
    const int y = (row - 1) * 8 + dy;
    out[dy] = memory[static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + (col - 1))];
  }
}

// The pixel rows a printed character leaves in a terminal cell: the glyph,
// or at 40 columns the left or right half of the glyph drawn twice as wide.
void glyph_pixels(std::uint8_t ch, int columns, bool right_half, std::uint8_t (&out)[8]) {
  for (int dy = 0; dy < 8; ++dy) {
    const std::uint8_t bits = screen::font8x8[static_cast<std::size_t>(ch) * 8 + static_cast<std::size_t>(dy)];
    if (columns == 80) {
      out[dy] = bits;
      continue;
    }
    std::uint8_t wide = 0;
    for (int dx = 0; dx < 8; ++dx) {
      const int glyph_col = (dx + (right_half ? 8 : 0)) / 2;
      if ((bits >> (7 - glyph_col)) & 1) wide = static_cast<std::uint8_t>(wide | (0x80 >> dx));
    }
    out[dy] = wide;
  }
}

// The character whose 8 x 8 glyph the pixels of a cell are, if any: the
// text of a picture (drawn with the same font in the cells, then loaded
// from a file) reads as text. Blank and full glyphs are left to the cell
// symbols; where glyphs are alike, letters and digits win, then the lower code.
std::optional<std::uint8_t> glyph_of(const std::uint8_t (&pixel_rows)[8]) {
  static const std::unordered_map<std::uint64_t, std::uint8_t> glyphs = [] {
    std::unordered_map<std::uint64_t, std::uint8_t> map;
    auto add = [&](int code) {
      std::uint64_t key = 0;
      for (int dy = 0; dy < 8; ++dy)
        key = (key << 8) | screen::font8x8[static_cast<std::size_t>(code) * 8 + static_cast<std::size_t>(dy)];
      if (key == 0 || key == ~std::uint64_t{0}) return;
      map.emplace(key, static_cast<std::uint8_t>(code));
    };
    for (int code = 0; code < 256; ++code)
      if (std::isalnum(code) && code < 128) add(code);
    for (int code = 1; code < 256; ++code) add(code);
    return map;
  }();
  std::uint64_t key = 0;
  for (const std::uint8_t bits : pixel_rows) key = (key << 8) | bits;
  if (key == 0 || key == ~std::uint64_t{0}) return std::nullopt;
  const auto found = glyphs.find(key);
  if (found == glyphs.end()) return std::nullopt;
  return found->second;
}

TerminalCell graphics_cell(const Screen& s, int row, int col, CellSymbols symbols) {
  TerminalCell cell;
  cell.foreground = static_cast<std::uint8_t>(s.display_colour());
  cell.background = 0;
  if (s.display_colour() == 0) return cell;  // colour 0 hides the drawing
  std::uint8_t pixels[8];
  cell_pixels(s, row, col, pixels);
  // A cell where text was printed shows its character: as printed, in
  // reverse where the drawing inverted it.
  const bool wide = s.columns() == 40;
  const int text_col = wide ? (col + 1) / 2 : col;
  const bool right_half = wide && col % 2 == 0;
  if (const std::uint8_t ch = s.graphics_char_at(row, text_col); ch != 0) {
    std::uint8_t glyph[8];
    glyph_pixels(ch, s.columns(), right_half, glyph);
    bool inverted = true;
    for (int dy = 0; dy < 8; ++dy)
      if (pixels[dy] != static_cast<std::uint8_t>(~glyph[dy])) inverted = false;
    cell.reverse = inverted;
    cell.ch = right_half ? U' ' : text::cp437_to_unicode(ch);
    return cell;
  }
  // A drawn cell that is exactly a glyph, as printed or inverted, shows it.
  if (!wide) {
    std::uint8_t inverted[8];
    for (int dy = 0; dy < 8; ++dy) inverted[dy] = static_cast<std::uint8_t>(~pixels[dy]);
    if (const auto ch = glyph_of(pixels)) {
      cell.ch = text::cp437_to_unicode(*ch);
      return cell;
    }
    if (const auto ch = glyph_of(inverted)) {
      cell.ch = text::cp437_to_unicode(*ch);
      cell.reverse = true;
      return cell;
    }
  }
  cell.ch = graphics_cell_char(pixels, symbols);
  return cell;
}
}  // namespace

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
    for (int dy = first_row; dy < first_row + 4; ++dy) lit += (pixel_rows[dy] & mask) == mask ? 2 : (pixel_rows[dy] & mask) ? 1 : 0;
    if (lit == 8) quarters |= 1 << q;
    else if (lit != 0) blocks = false;
  }
  if (blocks) return quarter_blocks[static_cast<std::size_t>(quarters)];
  // Braille: a dot for each block of 4 x 2 pixels with a lit pixel.
  static constexpr std::array<std::array<std::uint8_t, 4>, 2> dot_bits{{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
  unsigned dots = 0;
  for (int dot_row = 0; dot_row < 4; ++dot_row) {
    const unsigned two_rows = pixel_rows[dot_row * 2] | pixel_rows[dot_row * 2 + 1];
    if (two_rows & 0xF0) dots |= dot_bits[0][static_cast<std::size_t>(dot_row)];
    if (two_rows & 0x0F) dots |= dot_bits[1][static_cast<std::size_t>(dot_row)];
  }
  return static_cast<char32_t>(0x2800 + dots);
}

TerminalFrame frame_of(const Screen& s, CellSymbols symbols) {
  TerminalFrame frame;
  const bool graphics = s.mode() == Mode::graphics;
  frame.columns = graphics ? 80 : s.columns();
  frame.cells.resize(static_cast<std::size_t>(frame.columns * screen::rows));
  for (int r = 1; r <= screen::rows; ++r)
    for (int c = 1; c <= frame.columns; ++c) {
      auto& cell = frame.cells[static_cast<std::size_t>((r - 1) * frame.columns + (c - 1))];
      if (graphics) {
        cell = graphics_cell(s, r, c, symbols);
        continue;
      }
      const std::uint8_t a = s.attribute_at(r, c);
      cell.ch = text::cp437_to_unicode(s.char_at(r, c));
      if (cell.ch == 0) cell.ch = U' ';
      cell.foreground = a & 15;
      cell.background = (a >> 4) & 7;
      cell.blink = (a & 0x80) != 0;
    }
  frame.cursor_visible = s.cursor_visible();
  const int text_columns = s.columns();
  frame.cursor_row = std::clamp(s.cursor_row(), 1, screen::rows);
  frame.cursor_col = std::clamp(s.cursor_col(), 1, text_columns);
  if (graphics && text_columns == 40) frame.cursor_col = frame.cursor_col * 2 - 1;
  return frame;
}

std::string small_terminal_notice(TerminalSize need, TerminalSize have) {
  return "Se necesita una terminal de " + std::to_string(need.columns) + " x " + std::to_string(need.rows) +
         " (esta es de " + std::to_string(have.columns) + " x " + std::to_string(have.rows) + ")";
}

void TerminalRenderer::move_to(int row, int col, std::string& out) {
  if (row == at_row_ && col == at_col_) return;
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
  at_row_ = row;
  at_col_ = col;
}

void TerminalRenderer::set_colours(const TerminalCell& cell, std::string& out) {
  if (colours_known_ && cell.foreground == colours_.foreground && cell.background == colours_.background &&
      cell.blink == colours_.blink && cell.reverse == colours_.reverse)
    return;
  out += "\x1b[0;";
  if (style_ == ColourStyle::rgb) {
    const auto fg = screen::pc_colour_rgb(cell.foreground);
    const auto bg = screen::pc_colour_rgb(cell.background);
    out += "38;2;" + std::to_string(fg >> 16) + ';' + std::to_string((fg >> 8) & 0xff) + ';' +
           std::to_string(fg & 0xff) + ";48;2;" + std::to_string(bg >> 16) + ';' + std::to_string((bg >> 8) & 0xff) +
           ';' + std::to_string(bg & 0xff);
  } else {
    out += std::to_string(cell.foreground < 8 ? 30 + cell.foreground : 90 + cell.foreground - 8);
    out += ';';
    out += std::to_string(40 + cell.background);
  }
  if (cell.blink) out += ";5";
  if (cell.reverse) out += ";7";
  out += 'm';
  colours_ = cell;
  colours_known_ = true;
}

void TerminalRenderer::render(const TerminalFrame& frame, TerminalSize size, std::string& out) {
  const TerminalSize need{frame.columns, screen::rows};
  if (size.columns < need.columns || size.rows < need.rows) {
    if (!notice_shown_ || size != size_) {
      std::string notice = small_terminal_notice(need, size);
      if (static_cast<int>(notice.size()) > size.columns) notice.resize(static_cast<std::size_t>(std::max(size.columns, 0)));
      out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
      out += notice;
      notice_shown_ = true;
      cursor_shown_ = false;
      colours_known_ = false;
      at_row_ = 0;
    }
    size_ = size;
    valid_ = false;
    return;
  }
  notice_shown_ = false;
  const bool full = !valid_ || size != size_ || frame.columns != previous_.columns ||
                    previous_.cells.size() != frame.cells.size();
  const std::size_t start = out.size();
  if (full) {
    // Hide the cursor while the cells are written.
    out += "\x1b[?25l";
    cursor_shown_ = false;
    draw_full(frame, out);
  } else {
    bool hidden = false;
    for (int r = 1; r <= screen::rows; ++r)
      for (int c = 1; c <= frame.columns; ++c) {
        const TerminalCell& cell = frame.at(r, c);
        if (cell == previous_.at(r, c)) continue;
        if (!hidden && cursor_shown_) {
          out += "\x1b[?25l";
          cursor_shown_ = false;
        }
        hidden = true;
        move_to(r, c, out);
        set_colours(cell, out);
        text::append_utf8(out, cell.ch);
        // Without automatic wrap the cursor stays in the last column.
        at_col_ = c + 1;
        if (c >= size.columns) at_row_ = 0;
      }
  }
  const bool wrote = out.size() != start;
  const bool cursor_moved = frame.cursor_row != previous_.cursor_row || frame.cursor_col != previous_.cursor_col;
  if (frame.cursor_visible) {
    if (wrote || cursor_moved || !cursor_shown_) move_to(frame.cursor_row, frame.cursor_col, out);
    if (!cursor_shown_) out += "\x1b[?25h";
    cursor_shown_ = true;
  } else if (cursor_shown_) {
    out += "\x1b[?25l";
    cursor_shown_ = false;
  }
  previous_ = frame;
  size_ = size;
  valid_ = true;
}

void TerminalRenderer::draw_full(const TerminalFrame& frame, std::string& out) {
  out += "\x1b[0m\x1b[2J";
  colours_known_ = false;
  at_row_ = 0;
  for (int r = 1; r <= screen::rows; ++r) {
    move_to(r, 1, out);
    for (int c = 1; c <= frame.columns; ++c) {
      const TerminalCell& cell = frame.at(r, c);
      set_colours(cell, out);
      text::append_utf8(out, cell.ch);
    }
    at_row_ = 0;
  }
  out += "\x1b[0m";
  colours_known_ = false;
}

}  // namespace soltraza::display
