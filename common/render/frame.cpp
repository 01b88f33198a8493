/*
 * Turns video memory into pixels, whole or by text rows, and works out which rows need drawing
 * again. render_rows clamps the range and hands it to the text or the graphics renderer; both take
 * the cursor from shown_cursor. RenderedRows keeps a copy of what was last drawn: a caller asks
 * changed(), draws those rows, then calls rendered() with the same screen and phase. That order
 * matters, because rendered() overwrites the copy that changed() compares with.
 */
#include "common/render/frame.h"

#include <algorithm>

#include "common/screen/font8x8.h"

namespace soltraza::render {

namespace {
// The PC's frame rate, and the frames of one blink period.
constexpr long long frames_per_second = 60;
constexpr long long text_blink_frames = 32;
constexpr long long cursor_blink_frames = 16;

// Expects rows already clamped by render_rows, since they go into the pixel index unchecked.
void render_text(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels,
                 int first_row, int last_row) {
  const int cell_width = s.cell_width();
  const auto cursor = shown_cursor(s, phase);
  for (int row = first_row; row <= last_row; ++row)
    for (int col = 1; col <= s.columns(); ++col) {
      const std::uint8_t attribute = s.attribute_at(row, col);
      // Bits 0-3 are the foreground, 4-6 the background, 7 the blink: 0x9E is colour 14 on colour
      // 1, blinking.
      const std::uint32_t fg = screen::pc_colour_rgb(attribute & 15);
      const std::uint32_t bg = screen::pc_colour_rgb((attribute >> 4) & 7);
      const bool glyph_shown = !(attribute & 0x80) || phase.text_on;
      const bool cursor_here = cursor && cursor->row == row && cursor->col == col;
      const auto glyph = screen::glyph(s.char_at(row, col));
      for (int line = 0; line < 8; ++line) {
        std::uint8_t bits = glyph_shown ? glyph[static_cast<std::size_t>(line)] : 0;
        // Set after the blink is applied, so the cursor shows even on a cell whose glyph is in its
        // off phase.
        if (cursor_here && line >= cursor_first_line) bits = 0xFF;
        std::uint32_t* out =
            &pixels[static_cast<std::size_t>(((row - 1) * 8 + line) * frame_width + (col - 1) * cell_width)];
        for (int dx = 0; dx < cell_width; ++dx) out[dx] = screen::glyph_bit(bits, dx, cell_width) ? fg : bg;
      }
    }
}

void render_graphics(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels,
                     int first_row, int last_row) {
  const std::uint32_t fg = graphics_foreground_rgb(s);
  for (int y = (first_row - 1) * 8; y < last_row * 8; ++y) {
    const auto bytes = s.pixel_row(y);
    std::uint32_t* out = &pixels[static_cast<std::size_t>(y * frame_width)];
    // The highest bit is the leftmost pixel: x = 10 reads bit 5 of byte 1.
    for (int x = 0; x < frame_width; ++x)
      out[x] = ((bytes[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) ? fg : 0;
  }
  const auto cursor = shown_cursor(s, phase);
  // A cursor outside the range must not be drawn, as the other rows are to stay as they are.
  if (!cursor || cursor->row < first_row || cursor->row > last_row) return;
  const int cell_width = s.cell_width();
  for (int line = cursor_first_line; line < 8; ++line)
    std::fill_n(&pixels[static_cast<std::size_t>(((cursor->row - 1) * 8 + line) * frame_width +
                                                 (cursor->col - 1) * cell_width)],
                cell_width, fg);
}
}  // namespace

// Multiplies before dividing, so that parts of a second still count as frames. At 300 ms the frame
// is 18: the text is off (18 of 32, past 16) and the cursor on (2 of 16, below 8).
BlinkPhase blink_phase_at(std::chrono::nanoseconds since_start) {
  const long long frame = since_start.count() * frames_per_second / 1'000'000'000;
  return {frame % text_blink_frames < text_blink_frames / 2, frame % cursor_blink_frames < cursor_blink_frames / 2};
}

bool cell_blinks_visibly(const screen::Screen& s, int row, int col) {
  if (s.mode() == screen::Mode::graphics) return false;
  const std::uint8_t attribute = s.attribute_at(row, col);
  if (!(attribute & 0x80)) return false;
  // A blank glyph, or one in its own background colour, looks the same in
  // both phases (a screen cleared in a blinking colour shows no blink).
  if (screen::pc_colour_rgb(attribute & 15) == screen::pc_colour_rgb((attribute >> 4) & 7)) return false;
  const auto glyph = screen::glyph(s.char_at(row, col));
  return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits != 0; });
}

bool screen_blinks(const screen::Screen& s) {
  if (s.cursor_visible()) return true;
  if (s.mode() == screen::Mode::graphics) return false;
  for (int row = 1; row <= screen::rows; ++row)
    for (int col = 1; col <= s.columns(); ++col)
      if (cell_blinks_visibly(s, row, col)) return true;
  return false;
}

std::optional<CursorCell> shown_cursor(const screen::Screen& s, BlinkPhase phase) {
  if (!s.cursor_visible() || !phase.cursor_on) return std::nullopt;
  const int row = s.cursor_row(), col = s.cursor_col();
  // The renderers and RenderedRows use this cell as an index without a check of their own, so a
  // position off the grid must end here.
  if (row < 1 || row > screen::rows || col < 1 || col > s.columns()) return std::nullopt;
  return CursorCell{row, col};
}

std::uint32_t graphics_foreground_rgb(const screen::Screen& s) {
  return s.display_colour() == 0 ? 0x000000 : screen::pc_colour_rgb(s.display_colour());
}

void render_frame(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels) {
  render_rows(s, phase, pixels, 1, screen::rows);
}

void render_rows(const screen::Screen& s, BlinkPhase phase, std::span<std::uint32_t, frame_pixels> pixels,
                 int first_row, int last_row) {
  // Keeps the pixel indices inside the frame: rows 0 to 3 are drawn as 1 to 3, and a range wholly
  // outside draws nothing.
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, screen::rows);
  if (first_row > last_row) return;
  if (s.mode() == screen::Mode::graphics)
    render_graphics(s, phase, pixels, first_row, last_row);
  else
    render_text(s, phase, pixels, first_row, last_row);
}

RowSet turned_rows(const screen::Screen& s, BlinkPhase from, BlinkPhase to) {
  RowSet rows;
  if (from.cursor_on != to.cursor_on && s.cursor_visible() && s.cursor_row() >= 1 && s.cursor_row() <= screen::rows)
    rows.set(static_cast<std::size_t>(s.cursor_row() - 1));
  if (from.text_on != to.text_on && s.mode() != screen::Mode::graphics)
    for (int row = 1; row <= screen::rows; ++row)
      for (int col = 1; col <= s.columns(); ++col)
        if (cell_blinks_visibly(s, row, col)) {
          rows.set(static_cast<std::size_t>(row - 1));
          // One blinking cell is enough to mark the row.
          break;
        }
  return rows;
}

namespace {
// Index of a cell's character in cells_, its attribute following at + 1. The stride is 80 cells at
// any width, so row 2, column 1 is at 160 also with 40 columns.
std::size_t cell_at(int row, int col) { return static_cast<std::size_t>(((row - 1) * 80 + (col - 1)) * 2); }
}  // namespace

RowSet RenderedRows::changed(const screen::Screen& s, BlinkPhase phase) const {
  RowSet rows;
  // The copy holds no colours of the graphics mode, so a new display colour would not show up in
  // the comparison below.
  if (!valid_ || s.mode() != mode_ || s.columns() != columns_ || s.display_colour() != display_colour_)
    return rows.set();
  const bool graphics = s.mode() == screen::Mode::graphics;
  for (int row = 1; row <= screen::rows; ++row) {
    // A row not written since shows as it was rendered.
    if (s.row_changes(row) == row_changes_[static_cast<std::size_t>(row - 1)]) continue;
    // A changed count only says that the row was written; writing the same values again leaves it
    // out of the result.
    bool same = true;
    if (graphics) {
      for (int y = (row - 1) * 8; y < row * 8 && same; ++y) {
        const auto bytes = s.pixel_row(y);
        same = std::equal(bytes.begin(), bytes.end(),
                          pixels_.begin() + static_cast<std::ptrdiff_t>(y) * screen::graphics_row_bytes);
      }
    } else {
      for (int col = 1; col <= s.columns() && same; ++col)
        same = s.char_at(row, col) == cells_[cell_at(row, col)] &&
               s.attribute_at(row, col) == cells_[cell_at(row, col) + 1];
    }
    if (!same) rows.set(static_cast<std::size_t>(row - 1));
  }
  const auto cursor = shown_cursor(s, phase);
  // Both absent, or both on the same cell; cursor_ is read only once both are known to be present.
  const bool cursor_same = cursor.has_value() == cursor_.has_value() &&
                           (!cursor || (cursor->row == cursor_->row && cursor->col == cursor_->col));
  if (!cursor_same) {
    // The row the cursor left needs drawing too, or its old lines would stay: a move from row 5 to
    // 6 sets bits 4 and 5.
    if (cursor_) rows.set(static_cast<std::size_t>(cursor_->row - 1));
    if (cursor) rows.set(static_cast<std::size_t>(cursor->row - 1));
  }
  // A turn of the text blink changes no memory, so the comparison above cannot find it.
  return rows | turned_rows(s, phase_, phase);
}

void RenderedRows::rendered(const screen::Screen& s, BlinkPhase phase) {
  // Every row the first time and after another mode or width, else only
  // those written since.
  const bool all = !valid_ || s.mode() != mode_ || s.columns() != columns_;
  // From here the old state is overwritten, so `all` has to be worked out before.
  valid_ = true;
  mode_ = s.mode();
  columns_ = s.columns();
  display_colour_ = s.display_colour();
  phase_ = phase;
  cursor_ = shown_cursor(s, phase);
  for (int row = 1; row <= screen::rows; ++row) {
    auto& changes = row_changes_[static_cast<std::size_t>(row - 1)];
    if (!all && s.row_changes(row) == changes) continue;
    // Count and contents are kept together: an equal count lets both methods trust the copy
    // without reading the row.
    changes = s.row_changes(row);
    // Only the store of the present mode is filled. The other may go stale, since a change of mode
    // copies every row again.
    if (s.mode() == screen::Mode::graphics) {
      for (int y = (row - 1) * 8; y < row * 8; ++y) {
        const auto bytes = s.pixel_row(y);
        std::copy(bytes.begin(), bytes.end(),
                  pixels_.begin() + static_cast<std::ptrdiff_t>(y) * screen::graphics_row_bytes);
      }
    } else {
      for (int col = 1; col <= s.columns(); ++col) {
        cells_[cell_at(row, col)] = s.char_at(row, col);
        cells_[cell_at(row, col) + 1] = s.attribute_at(row, col);
      }
    }
  }
}

}  // namespace soltraza::render
