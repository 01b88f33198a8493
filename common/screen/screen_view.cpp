/*
 * Flattens each text row into bytes and compares them with the copy kept from the last look.
 * look() builds the state, decides whether everything counts as new, then compares only rows whose
 * change count moved, and stores the new copies, counts and state. written() reads the same stored
 * counts without updating them, so it must be called before look() to name the rows that look will
 * compare.
 */
#include "common/screen/screen_view.h"

#include <algorithm>

namespace soltraza::screen {

ScreenView::State ScreenView::state_of(const Screen& s) {
  State state;
  state.mode = s.mode();
  state.columns = s.columns();
  state.cursor_visible = s.cursor_visible();
  // A hidden cursor shows nowhere.
  state.cursor_row = s.cursor_visible() ? s.cursor_row() : 0;
  state.cursor_col = s.cursor_visible() ? s.cursor_col() : 0;
  state.key_line_visible = s.key_line_visible();
  state.display_colour = s.display_colour();
  return state;
}

std::size_t ScreenView::bytes_of(const Screen& s, int row, std::array<std::uint8_t, row_bytes>& out) {
  const auto memory = s.memory();
  if (s.mode() == Mode::text) {
    const auto width = static_cast<std::size_t>(s.columns()) * 2;
    const auto first = static_cast<std::size_t>(row - 1) * width;
    std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(first), width, out.begin());
    return width;
  }
  // The eight pixel rows take 640 bytes and the characters follow, up to 80 more, which just fills
  // row_bytes. At 40 columns n ends at 680.
  std::size_t n = 0;
  for (int y = (row - 1) * 8; y < row * 8; ++y) {
    const auto pixels = s.pixel_row(y);
    std::copy(pixels.begin(), pixels.end(), out.begin() + static_cast<std::ptrdiff_t>(n));
    n += pixels.size();
  }
  for (int col = 1; col <= s.columns(); ++col) out[n++] = s.graphics_char_at(row, col);
  return n;
}

RowBits ScreenView::written(const Screen& s) const {
  RowBits rows_written;
  for (int row = 1; row <= rows; ++row)
    if (!seen_ || s.row_changes(row) != row_changes_[static_cast<std::size_t>(row - 1)])
      rows_written.set(static_cast<std::size_t>(row - 1));
  return rows_written;
}

ScreenView::Changes ScreenView::look(const Screen& s) {
  Changes changes;
  const State state = state_of(s);
  // Another mode or width shows every row otherwise.
  const bool all = !seen_ || state.mode != state_.mode || state.columns != state_.columns;
  // A moved count alone is not enough: a cursor moved away and back raises the count but leaves
  // the state equal, so nothing is reported.
  changes.state = all || (s.state_changes() != state_changes_ && state != state_);
  std::array<std::uint8_t, row_bytes> now{};
  for (int row = 1; row <= rows; ++row) {
    const auto r = static_cast<std::size_t>(row - 1);
    // After forget() the counts may still match, so all must override this skip.
    if (!all && s.row_changes(row) == row_changes_[r]) continue;
    row_changes_[r] = s.row_changes(row);
    const std::size_t n = bytes_of(s, row, now);
    if (all || n != sizes_[r] ||
        !std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(n), rows_[r].begin())) {
      changes.rows.set(r);
      std::copy_n(now.begin(), n, rows_[r].begin());
      sizes_[r] = n;
    }
  }
  state_ = state;
  state_changes_ = s.state_changes();
  seen_ = true;
  return changes;
}

}  // namespace soltraza::screen
