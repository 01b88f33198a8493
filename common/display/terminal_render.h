#pragma once
// What the terminal display writes: the screen as terminal cells (text with
// its colours; the graphics mode as its printed characters and Unicode block
// and braille cells), placed in the middle of the terminal, and the escape
// sequences that bring a terminal from the last frame to the next, sending
// only the cells that changed.
//
// A terminal of 24 rows shows 24 of the 25: the row left out is one with
// nothing to read (the bottom row when it is blank, else the lowest blank
// row or one that repeats the row beside it; in the graphics mode the
// bottom or top row when it has no text; else the one with the least
// text), never the cursor's; the rows below it move up by one.
#include <cstdint>
#include <string>
#include <vector>

#include "common/display/terminal_colours.h"
#include "common/display/terminal_graphics.h"
#include "common/screen/screen.h"

namespace soltraza::display {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The cells of a frame and where they go in the terminal: 80 x 25 (40 x 25
// in the text mode of 40 columns; 24 rows in a terminal of 24), one cell for
// each character cell in every mode, in the middle of the terminal.
struct TerminalFrame {
  int columns = 80;
  int rows = screen::rows;
  int top = 1;  // the terminal row and column of the frame's first cell
  int left = 1;
  std::vector<TerminalCell> cells;  // row by row
  // The smallest terminal that shows the frame.
  TerminalSize need{80, 24};
  // The row of the screen left out (0: none).
  int left_out_row = 0;
  bool cursor_visible = false;
  int cursor_row = 1;  // in the terminal, 1-based
  int cursor_col = 1;
  const TerminalCell& at(int row, int col) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (col - 1))];
  }
};

// The frame of a screen in a terminal of the size. The row left out of a
// terminal of 24 rows stays the same while it still has nothing to read
// (pass the last frame's left_out_row), so a change elsewhere does not move
// the rows.
// The graphics mode's cells are made with the cache when one is given.
TerminalFrame frame_of(const screen::Screen& screen, GraphicsStyle style = {}, TerminalSize size = {80, 25},
                       int last_left_out_row = 0, GraphicsCells* cache = nullptr);

// The one line shown instead of the screen when the terminal is too small.
std::string small_terminal_notice(TerminalSize need, TerminalSize have);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(ColourStyle style = ColourStyle::palette16) : style_(style) {}

  // Appends to out the bytes that bring the terminal from the last frame
  // drawn to this one: only the changed cells, or everything after
  // invalidate(), on the first frame and when the size or the frame's place
  // changed (then the terminal about the frame is painted the PC's black).
  // A terminal smaller than the frame needs gets the one-line notice
  // instead.
  void render(const TerminalFrame& frame, TerminalSize size, std::string& out);

  // The terminal's contents are unknown (after a child program, a resume):
  // the next frame is drawn in full.
  void invalidate() { valid_ = false; }

  // Where the display blinks the cells itself: whether they are shown now
  // (the PC's blink hides them half the time), and whether the last frame
  // drawn must be drawn again for it.
  void set_blink_shown(bool shown) { blink_shown_ = shown; }
  bool blink_due() const { return display_blinks(style_) && has_blink_ && blink_drawn_ != blink_shown_; }
  // Whether the last frame has cells the display blinks itself.
  bool blinks() const { return display_blinks(style_) && has_blink_; }

 private:
  void move_to(int row, int col, std::string& out);
  void set_colours(const CellLook& look, std::string& out);
  void put_cell(const TerminalCell& cell, std::string& out);
  void draw_full(const TerminalFrame& frame, TerminalSize size, std::string& out);
  void paint_about(const TerminalFrame& frame, TerminalSize size, std::string& out);

  ColourStyle style_;
  bool valid_ = false;
  bool notice_shown_ = false;
  TerminalSize size_{};
  TerminalFrame previous_;
  // The terminal's state after what we wrote last.
  int at_row_ = 0, at_col_ = 0;  // 0: unknown
  bool colours_known_ = false;
  CellLook colours_{};
  bool cursor_shown_ = false;
  bool blink_shown_ = true;
  bool blink_drawn_ = true;
  bool has_blink_ = false;
};

}  // namespace soltraza::display
