#pragma once
// The one picture of the screen: video memory and mode turned into the 640 x
// 200 pixels of a PC monitor in the PC's colours. The window shows it, F12
// saves it, the dumps and the terminal's pictures encode it.
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "common/screen/screen.h"

namespace soltraza::render {

constexpr int frame_width = screen::graphics_width;
constexpr int frame_height = screen::graphics_height;
constexpr std::size_t frame_pixels = static_cast<std::size_t>(frame_width * frame_height);

// The two blinks of a PC screen: blinking characters show for 16 of every
// 32 frames, the cursor for 8 of every 16 (60 frames a second).
struct BlinkPhase {
  bool text_on = true;
  bool cursor_on = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};
BlinkPhase blink_phase_at(std::chrono::nanoseconds since_start);

// Whether a text cell's picture depends on the blink phase: a blinking
// cell whose glyph shows (lit pixels, in a colour other than its background).
bool cell_blinks_visibly(const screen::Screen& screen, int row, int col);

// True when the picture of the screen depends on the blink phase (a
// visibly blinking cell, or a visible cursor).
bool screen_blinks(const screen::Screen& screen);

// The cursor covers the two bottom pixel rows of its cell.
constexpr int cursor_first_line = 6;

// Where the cursor is drawn in this phase: its text cell (row, column,
// 1-based), or nothing when it is hidden, in its off phase or off the grid.
struct CursorCell {
  int row = 0;
  int col = 0;
};
std::optional<CursorCell> shown_cursor(const screen::Screen& screen, BlinkPhase phase);

// The colour of the foreground pixels of the graphics mode: the display
// colour, black when it is 0.
std::uint32_t graphics_foreground_rgb(const screen::Screen& screen);

// The frame, 0xRRGGBB per pixel. Text modes: each cell 8 x 8 (16 x 8 at 40
// columns, each glyph pixel twice as wide) in its foreground and background
// colours; a blinking cell shows its glyph only while text_on. Graphics
// mode: the pixels of video memory, foreground in the display colour on
// black. In both, a visible cursor is the two bottom lines of its cell in
// the foreground colour (the cell's, or the display colour) while cursor_on.
void render_frame(const screen::Screen& screen, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels);

// The text rows first_row to last_row (1-based) of the frame alone, as
// render_frame draws them; the other rows are left as they are.
void render_rows(const screen::Screen& screen, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels,
                 int first_row, int last_row);

// The rows whose picture differs between two phases: the cursor's when the
// cursor turned, those of visibly blinking cells when the text blink turned
// (bit 0 is row 1).
using RowSet = std::bitset<screen::rows>;
RowSet turned_rows(const screen::Screen& screen, BlinkPhase from, BlinkPhase to);

// What a frame was last rendered from, so that a screen that changed a few
// cells or pixels (a clock, a blinking sun) renders again only those rows
// instead of the whole frame.
class RenderedRows {
 public:
  // The rows whose picture this screen in this phase draws otherwise than
  // the frame rendered last: those whose cells or pixels differ, those the
  // cursor left or came to, and those a turn of the text blink changes. All
  // of them when nothing was rendered yet, or the mode, the columns or the
  // display colour changed.
  RowSet changed(const screen::Screen& screen, BlinkPhase phase) const;
  // The frame now holds this screen in this phase.
  void rendered(const screen::Screen& screen, BlinkPhase phase);
  // The frame holds something else: the next change is all rows.
  void forget() { valid_ = false; }

 private:
  bool valid_ = false;
  screen::Mode mode_ = screen::Mode::text;
  int columns_ = 0;
  int display_colour_ = 0;
  BlinkPhase phase_;
  std::optional<CursorCell> cursor_;
  // The screen's counts of changes of each row when rendered: only the rows
  // written since are compared and kept again.
  std::array<std::uint32_t, screen::rows> row_changes_{};
  // Text modes: character and attribute of each cell; graphics: the pixel rows.
  std::array<std::uint8_t, static_cast<std::size_t>(screen::rows) * 80 * 2> cells_{};
  std::array<std::uint8_t, static_cast<std::size_t>(screen::graphics_height) * screen::graphics_row_bytes> pixels_{};
};

}  // namespace soltraza::render
