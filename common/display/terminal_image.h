#pragma once
// The exact pixels of the graphics mode in terminals that show images: the
// sixel graphics of the DEC terminals or the kitty image protocol. Used
// only where the terminal said so itself, in its answer to the device
// attributes query (sixel) or to a kitty graphics query; everywhere else
// the graphics mode is drawn as text and block or braille cells.
#include <array>
#include <cstdint>
#include <string>

#include "common/display/terminal_keys.h"
#include "common/display/terminal_render.h"
#include "common/screen/screen.h"
#include "common/terminal/terminal_kind.h"

namespace soltraza::display {

using terminal::ImageProtocol;

// The size of a terminal cell in pixels, when the terminal tells it.
struct CellPixels {
  int width = 0;
  int height = 0;
  friend bool operator==(const CellPixels&, const CellPixels&) = default;
};

// The graphics screen as a sixel image of columns x rows cells of the
// given pixel size (scaled from 640 x 200 by whole pixels, nearest first).
std::string sixel_image(const screen::Screen& screen, CellPixels cell, int columns, int rows);

// The part of that image of 80 x picture_rows cells (25, or 24 in a
// terminal of 24 rows) over the cells from first_column and first_row
// (0-based), columns x rows of them.
std::string sixel_part(const screen::Screen& screen, CellPixels cell, int first_column, int columns, int first_row,
                       int rows, int picture_rows = screen::rows);

// The graphics screen as a kitty image (a PNG sent in pieces) placed over
// columns x rows cells, replacing the last one.
std::string kitty_image(const screen::Screen& screen, int columns, int rows);

// The two-colour PNG of the graphics screen (640 x 200, the display colour
// on black), in memory; or of the pixel rows from first_row, rows of them.
std::string graphics_png(const screen::Screen& screen);
std::string graphics_png(const screen::Screen& screen, int first_row, int rows);

// Where the picture's top left cell is in the terminal, and its rows of
// cells (the screen's 25, or 24 in a terminal of 24 rows: the pixels scaled).
struct ImagePlace {
  int top = 1;
  int left = 1;
  int rows = screen::rows;
  friend bool operator==(const ImagePlace&, const ImagePlace&) = default;
};

// The screen's pixel rows a row of cells of a picture of picture_rows rows
// shows: from first to last (inclusive, as a scaling to whole pixels may
// take them).
struct PixelRows {
  int first = 0;
  int last = 7;
};
PixelRows pixel_rows_of(int row, int picture_rows);

class TerminalImages {
 public:
  explicit TerminalImages(const terminal::TerminalKind& kind = {}) : kind_(kind) {}

  // The queries sent when the terminal is taken: the device attributes
  // always; the kitty graphics query only where the terminal may know it
  // (TERM=xterm-kitty, KITTY_WINDOW_ID, ...); the mode that leaves the
  // cursor beside a sixel picture (but not of the Linux console, which has
  // no pictures). The answer to the device attributes comes last.
  std::string queries();

  // Takes the terminal's answers; true when the protocol changed.
  bool update(const TerminalReplies& replies);
  ImageProtocol protocol() const { return kind_.images; }
  // The terminal's kind with its answers.
  const terminal::TerminalKind& kind() const { return kind_; }
  // Whether a sixel picture may end on the terminal's last row: the cursor
  // is left beside it, so nothing scrolls.
  bool sixel_ends_on_last_row() const { return kind_.sixel_cursor_beside; }

  // Appends the picture of the graphics screen over 80 x place.rows cells
  // from the place (sixel: only with the cell size known): in full the first time,
  // after forget() or clear(), and when the place, the cell size or the
  // drawing colour changed; else only the cells that changed since (sixel:
  // their rectangle in each row of cells; kitty: the rows of cells, each a
  // picture of its own over the full one).
  void render(const screen::Screen& screen, CellPixels cell, ImagePlace place, std::string& out);
  // Appends what removes a shown image (before text is drawn again).
  void clear(std::string& out);
  // The terminal's contents are unknown: the next picture is sent in full.
  void forget() { shown_ = false; }

 private:
  void render_full(const screen::Screen& screen, CellPixels cell, std::string& out);
  void render_changes(const screen::Screen& screen, CellPixels cell, std::string& out);

  // Sixel pictures with the cursor left beside them, where the terminal
  // knows the mode; it is put back as it was after each.
  void begin_sixel(std::string& out) const;
  void end_sixel(std::string& out) const;

  terminal::TerminalKind kind_;
  int sixel_cursor_mode_ = -1;
  // What the terminal shows now.
  bool shown_ = false;
  std::array<std::uint8_t, screen::video_memory_bytes> shown_memory_{};
  int shown_colour_ = -1;
  CellPixels shown_cell_{};
  ImagePlace place_{};
};

}  // namespace soltraza::display
