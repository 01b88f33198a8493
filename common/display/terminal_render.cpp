/*
 * Turns a screen into a grid of character cells and then into the bytes that draw it on a
 * terminal. frame_of builds the cells, drops one row when the terminal is short and works out the
 * centred position; render compares that frame with the previous one and appends escape sequences
 * to a string. The renderer tracks the cursor position, colours and cursor visibility its own
 * output has left behind, so it can skip sequences that would change nothing. That tracking holds
 * only if the output reaches the terminal complete and in order; after foreign output,
 * invalidate() must come before the next render.
 */
#include "common/display/terminal_render.h"

#include <algorithm>

#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
using screen::Mode;
using screen::Screen;

// Splits the PC attribute byte: bits 0-3 foreground, 4-6 background, 7 blink. So 0x9E gives
// foreground 14, background 1 and blinking. Rows and columns count from 1, the vector from 0.
std::vector<TerminalCell> text_cells(const Screen& s) {
  std::vector<TerminalCell> cells(static_cast<std::size_t>(s.columns() * screen::rows));
  for (int r = 1; r <= screen::rows; ++r)
    for (int c = 1; c <= s.columns(); ++c) {
      auto& cell = cells[static_cast<std::size_t>((r - 1) * s.columns() + (c - 1))];
      const std::uint8_t a = s.attribute_at(r, c);
      cell.ch = text::cp437_to_unicode(s.char_at(r, c));
      if (cell.ch == 0) cell.ch = U' ';
      cell.look.foreground = a & 15;
      cell.look.background = (a >> 4) & 7;
      cell.look.blink = (a & 0x80) != 0;
    }
  return cells;
}

// Colours do not count here: a space on a coloured background is still blank, but a reversed or
// shaded one is not.
bool blank(const TerminalCell& cell) {
  return (cell.ch == U' ' || cell.ch == U'\u00A0') && !cell.look.reverse && cell.look.shading == Shading::none;
}

// What a person would miss of a row if it were left out: nothing when it
// repeats a row beside it, else its cells that are not blank.
int row_worth(const std::vector<TerminalCell>& cells, int columns, int row) {
  auto cell = [&](int r, int c) -> const TerminalCell& {
    return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))];
  };
  // Compares whole cells, looks included, so the same text in other colours is a different row. A
  // neighbour outside the screen never matches, which lets rows 1 and 25 be asked about safely.
  auto same_rows = [&](int a, int b) {
    if (b < 1 || b > screen::rows) return false;
    for (int c = 1; c <= columns; ++c)
      if (!(cell(a, c) == cell(b, c))) return false;
    return true;
  };
  if (same_rows(row, row - 1) || same_rows(row, row + 1)) return 0;
  int worth = 0;
  for (int c = 1; c <= columns; ++c) worth += blank(cell(row, c)) ? 0 : 1;
  return worth;
}

// A character of the drawing (not of printed text) in the graphics mode.
bool drawing_char(char32_t ch) {
  return ch == U' ' || (ch >= 0x2580 && ch <= 0x259F) || (ch >= 0x2800 && ch <= 0x28FF) || ch == U'\u00B7' ||
         ch == U'\u2219';
}

bool has_text(const std::vector<TerminalCell>& cells, int columns, int row) {
  for (int c = 0; c < columns; ++c)
    if (!drawing_char(cells[static_cast<std::size_t>((row - 1) * columns + c)].ch)) return true;
  return false;
}

// A cursor_row of 0 protects no row. The result is always a real row, since at most one is barred
// and the final search accepts the first allowed row it meets.
int row_to_leave_out(const std::vector<TerminalCell>& cells, int columns, int cursor_row, int last, bool graphics) {
  std::vector<int> worth(screen::rows + 1, 0);
  for (int r = 1; r <= screen::rows; ++r) worth[static_cast<std::size_t>(r)] = row_worth(cells, columns, r);
  auto allowed = [&](int r) { return r != cursor_row; };
  if (last >= 1 && last <= screen::rows && allowed(last) && worth[static_cast<std::size_t>(last)] == 0) return last;
  // A drawing's edge row without text holds its frame at most: the bottom
  // row, then the top one.
  if (graphics)
    for (const int edge : {screen::rows, 1})
      if (allowed(edge) && !has_text(cells, columns, edge)) return edge;
  int best = 0;
  // Going upwards with a strict comparison, the lowest row wins a tie: if rows 20 and 5 are both
  // worth 0, 20 is chosen.
  for (int r = screen::rows; r >= 1; --r)
    if (allowed(r) && (best == 0 || worth[static_cast<std::size_t>(r)] < worth[static_cast<std::size_t>(best)]))
      best = r;
  return best;
}
}  // namespace

TerminalFrame frame_of(const Screen& s, GraphicsStyle style, TerminalSize size, int last_left_out_row,
                       GraphicsCells* cache) {
  TerminalFrame frame;
  const bool graphics = s.mode() == Mode::graphics;
  std::vector<TerminalCell> cells = !graphics ? text_cells(s)
                                    : cache   ? cache->cells(s, style)
                                              : graphics_cells(s, style);
  frame.columns = graphics ? 80 : s.columns();
  frame.rows = screen::rows;
  frame.need = {frame.columns, screen::rows - 1};

  // The cursor in the screen's cells.
  const int text_columns = s.columns();
  int cursor_row = std::clamp(s.cursor_row(), 1, screen::rows);
  int cursor_col = std::clamp(s.cursor_col(), 1, text_columns);
  // Graphics frames are 80 cells wide, so each of 40 text columns covers two: column 2 starts at
  // cell 3, column 40 at cell 79.
  if (graphics && text_columns == 40) cursor_col = cursor_col * 2 - 1;
  frame.cursor_visible = s.cursor_visible();

  if (size.rows < screen::rows) {
    // A hidden cursor is passed as 0, so its row may be left out like the others.
    const int out_row =
        row_to_leave_out(cells, frame.columns, frame.cursor_visible ? cursor_row : 0, last_left_out_row, graphics);
    // Row 25 of an 80-column frame is cells 1920 to 1999. Later rows close up, which is why a
    // cursor below the gap moves up by one.
    cells.erase(cells.begin() + (out_row - 1) * frame.columns, cells.begin() + out_row * frame.columns);
    frame.rows = screen::rows - 1;
    frame.left_out_row = out_row;
    if (cursor_row > out_row) --cursor_row;
  }
  frame.cells = std::move(cells);
  // An 80-column frame in 100 columns starts at 20 / 2 + 1 = 11. In a narrower terminal the margin
  // is held at 0, so the frame starts at 1.
  frame.left = std::max(0, size.columns - frame.columns) / 2 + 1;
  frame.top = std::max(0, size.rows - frame.rows) / 2 + 1;
  frame.cursor_row = frame.top + cursor_row - 1;
  frame.cursor_col = frame.left + cursor_col - 1;
  return frame;
}

std::string small_terminal_notice(TerminalSize need, TerminalSize have) {
  return "Se necesita una terminal de " + std::to_string(need.columns) + " x " + std::to_string(need.rows) +
         " (esta es de " + std::to_string(have.columns) + " x " + std::to_string(have.rows) + ")";
}

// Positions count from 1, so a tracked row of 0 never matches and forces the move to be written.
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

void TerminalRenderer::set_colours(const CellLook& look, std::string& out) {
  if (colours_known_ && look == colours_) return;
  append_sgr(style_, look, out);
  colours_ = look;
  colours_known_ = true;
}

// Leaves at_row_ and at_col_ alone although printing moves the cursor; each caller must update or
// forget the position. A hidden cell is written as a space in its own colours, so its background
// remains.
void TerminalRenderer::put_cell(const TerminalCell& cell, std::string& out) {
  set_colours(cell.look, out);
  // Text in its background colour: a terminal without colours leaves it
  // out; blinking text in its hidden half.
  const bool hidden = (style_ == ColourStyle::monochrome && monochrome_hides(cell.look)) ||
                      (cell.look.blink && display_blinks(style_) && !blink_shown_);
  text::append_utf8(out, hidden ? U' ' : cell.ch);
}

void TerminalRenderer::render(const TerminalFrame& frame, TerminalSize size, std::string& out) {
  const TerminalSize need = frame.need;
  if (size.columns < need.columns || size.rows < need.rows) {
    // The notice is written once per terminal size, not on every call.
    if (!notice_shown_ || size != size_) {
      std::string notice = small_terminal_notice(need, size);
      // The notice is plain ASCII, so cutting it by bytes is the same as cutting it by columns.
      if (static_cast<int>(notice.size()) > size.columns)
        notice.resize(static_cast<std::size_t>(std::max(size.columns, 0)));
      out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
      out += notice;
      notice_shown_ = true;
      cursor_shown_ = false;
      colours_known_ = false;
      at_row_ = 0;
    }
    size_ = size;
    // Clearing the screen removed the last frame, so the next one that fits must be drawn in full.
    valid_ = false;
    return;
  }
  notice_shown_ = false;
  // The cell-by-cell path indexes previous_ with this frame's rows and columns, so both must have
  // the same shape.
  const bool full = !valid_ || size != size_ || frame.columns != previous_.columns || frame.rows != previous_.rows ||
                    frame.top != previous_.top || frame.left != previous_.left ||
                    previous_.cells.size() != frame.cells.size();
  const std::size_t start = out.size();
  if (full) {
    // Hide the cursor while the cells are written.
    out += "\x1b[?25l";
    cursor_shown_ = false;
    draw_full(frame, size, out);
  } else {
    bool hidden = false;
    for (int r = 1; r <= frame.rows; ++r)
      for (int c = 1; c <= frame.columns; ++c) {
        const TerminalCell& cell = frame.at(r, c);
        // A blinking cell is rewritten when the blink phase has changed, even though the cell
        // itself is equal.
        if (cell == previous_.at(r, c) && !(cell.look.blink && blink_drawn_ != blink_shown_)) continue;
        if (!hidden && cursor_shown_) {
          out += "\x1b[?25l";
          cursor_shown_ = false;
        }
        hidden = true;
        const int column = frame.left + c - 1;
        move_to(frame.top + r - 1, column, out);
        put_cell(cell, out);
        // Without automatic wrap the cursor stays in the last column.
        at_col_ = column + 1;
        // At column 80 of 80 the cursor does not reach 81, so the position is marked unknown and
        // the next write moves explicitly.
        if (column >= size.columns) at_row_ = 0;
      }
  }
  const bool wrote = out.size() != start;
  const bool cursor_moved = frame.cursor_row != previous_.cursor_row || frame.cursor_col != previous_.cursor_col;
  if (frame.cursor_visible) {
    // Writing cells drags the terminal's cursor along, so it is put back last, and before it is
    // shown.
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
  blink_drawn_ = blink_shown_;
  has_blink_ = std::any_of(frame.cells.begin(), frame.cells.end(), [](const TerminalCell& c) { return c.look.blink; });
}

void TerminalRenderer::draw_full(const TerminalFrame& frame, TerminalSize size, std::string& out) {
  out += "\x1b[0m\x1b[2J";
  colours_known_ = false;
  at_row_ = 0;
  paint_about(frame, size, out);
  for (int r = 1; r <= frame.rows; ++r) {
    move_to(frame.top + r - 1, frame.left, out);
    for (int c = 1; c <= frame.columns; ++c) put_cell(frame.at(r, c), out);
    // put_cell does not track the cursor, so without this move_to would trust the row's starting
    // position.
    at_row_ = 0;
  }
  out += "\x1b[0m";
  colours_known_ = false;
}

void TerminalRenderer::paint_about(const TerminalFrame& frame, TerminalSize size, std::string& out) {
  // The terminal about the screen is the PC's black, as a monitor shows it
  // (a light terminal's own background would frame the screen in white).
  // Blanks are written: not every terminal clears in the colour set.
  if (style_ == ColourStyle::monochrome) return;
  const int right = frame.left + frame.columns;  // the first column right of it
  // Nothing lies outside a frame that fills the terminal, as with 80 x 25 in 80 x 25.
  if (frame.top == 1 && frame.left == 1 && right > size.columns && frame.rows >= size.rows) return;
  set_colours(CellLook{7, 0}, out);
  auto blanks = [&](int row, int first, int last) {
    // Empty margins arrive as reversed ranges, such as 1 to 0 when the frame starts at column 1.
    if (last < first) return;
    move_to(row, first, out);
    out.append(static_cast<std::size_t>(last - first + 1), ' ');
    at_row_ = 0;
  };
  // For 80 x 25 in 100 x 30, the frame starts at row 3, column 11: rows 1-2 and 28-30 are blanked
  // whole, the others in columns 1-10 and 91-100.
  for (int row = 1; row <= size.rows; ++row) {
    if (row < frame.top || row >= frame.top + frame.rows) {
      blanks(row, 1, size.columns);
    } else {
      blanks(row, 1, frame.left - 1);
      blanks(row, right, size.columns);
    }
  }
}

}  // namespace soltraza::display
