#pragma once
// What a display last saw of the screen, kept row by row, so that it can
// tell whether the screen shows anything else now by comparing only the rows
// written since its last look (their counts of changes moved): a blinking
// mark or a clock costs a row or two, never the whole video memory.
#include <array>
#include <bitset>
#include <cstdint>

#include "common/screen/screen.h"

namespace soltraza::screen {

using RowBits = std::bitset<rows>;

class ScreenView {
 public:
  struct Changes {
    RowBits rows;        // the rows that show something else
    bool state = false;  // the mode, the columns, the shown cursor, the key line or the display colour
    bool any() const { return state || rows.any(); }
  };

  // What shows otherwise than at the last look (everything at the first);
  // the screen as it is now becomes what was seen.
  Changes look(const Screen& s);
  // The rows written since the last look, whether or not they show
  // something else: those a look compares.
  RowBits written(const Screen& s) const;
  // Nothing seen: the next look finds everything changed.
  void forget() { seen_ = false; }

 private:
  // A row as it shows: its characters and attributes (text), or its eight
  // pixel rows and its printed characters (graphics).
  static constexpr std::size_t row_bytes = 8 * graphics_row_bytes + 80;
  struct State {
    Mode mode = Mode::text;
    int columns = 0;
    bool cursor_visible = false;
    int cursor_row = 0;  // 0 when hidden
    int cursor_col = 0;
    bool key_line_visible = false;
    int display_colour = 0;
    friend bool operator==(const State&, const State&) = default;
  };
  static State state_of(const Screen& s);
  static std::size_t bytes_of(const Screen& s, int row, std::array<std::uint8_t, row_bytes>& out);

  bool seen_ = false;
  State state_;
  std::uint64_t state_changes_ = 0;
  std::array<std::uint32_t, rows> row_changes_{};
  std::array<std::array<std::uint8_t, row_bytes>, rows> rows_{};
  std::array<std::size_t, rows> sizes_{};
};

}  // namespace soltraza::screen
