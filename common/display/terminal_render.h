#pragma once
// What the terminal display writes: the screen as terminal cells (text with
// its colours; the graphics mode as its printed characters and Unicode block
// and braille cells) and the escape sequences that bring a terminal from the
// last frame to the next, sending only the cells that changed.
#include <cstdint>
#include <string>
#include <vector>

#include "common/screen/screen.h"

namespace soltraza::display {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// One terminal cell as drawn: a character and PC colours.
struct TerminalCell {
  char32_t ch = U' ';
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-7
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The cells of a frame: 80 x 25, or 40 x 25 in the text mode of 40 columns
// (the graphics mode always has 80 x 25 cells of 8 x 8 pixels).
struct TerminalFrame {
  int columns = 80;
  std::vector<TerminalCell> cells;  // row by row
  bool cursor_visible = false;
  int cursor_row = 1;  // 1-based
  int cursor_col = 1;
  const TerminalCell& at(int row, int col) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (col - 1))];
  }
};

// The characters that draw the graphics mode's pixels.
enum class CellSymbols {
  braille,   // block elements and braille patterns: 2 x 4 dots a cell
  pc_blocks, // only the half blocks of code page 437, which every console
             // font has (the Linux console): 1 x 2 a cell
};

TerminalFrame frame_of(const screen::Screen& screen, CellSymbols symbols = CellSymbols::braille);

// The character for an 8 x 8 pixel cell of the graphics mode (rows top to
// bottom, most significant bit leftmost). Braille: a blank, a block element
// where each quarter is all on or all off, else the braille pattern with a
// dot for each 4 x 2 pixel block holding a lit pixel. PC blocks: the upper,
// lower or full half block for the halves holding a lit pixel.
char32_t graphics_cell_char(const std::uint8_t (&pixel_rows)[8], CellSymbols symbols = CellSymbols::braille);

enum class ColourStyle {
  palette16,  // SGR 30-37, 90-97 and 40-47: the terminal's own 16 colours
  rgb,        // 24-bit colours: the PC's exact colours
};

// The one line shown instead of the screen when the terminal is too small.
std::string small_terminal_notice(TerminalSize need, TerminalSize have);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(ColourStyle style = ColourStyle::palette16) : style_(style) {}

  // Appends to out the bytes that bring the terminal from the last frame
  // drawn to this one: only the changed cells, or everything after
  // invalidate(), on the first frame and when the size changed. A terminal
  // smaller than the frame gets the one-line notice instead.
  void render(const TerminalFrame& frame, TerminalSize size, std::string& out);

  // The terminal's contents are unknown (after a child program, a resume):
  // the next frame is drawn in full.
  void invalidate() { valid_ = false; }

 private:
  void move_to(int row, int col, std::string& out);
  void set_colours(const TerminalCell& cell, std::string& out);
  void draw_full(const TerminalFrame& frame, std::string& out);

  ColourStyle style_;
  bool valid_ = false;
  bool notice_shown_ = false;
  TerminalSize size_{};
  TerminalFrame previous_;
  // The terminal's state after what we wrote last.
  int at_row_ = 0, at_col_ = 0;  // 0: unknown
  bool colours_known_ = false;
  TerminalCell colours_{};
  bool cursor_shown_ = false;
};

}  // namespace soltraza::display
