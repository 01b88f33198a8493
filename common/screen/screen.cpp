/*
 * Keeps the screen as one block of video memory, read as character and attribute pairs in text
 * mode and as one bit per pixel in graphics mode. Beside the pixels, graphics_chars_ remembers the
 * character printed in each cell, 0 for none, so that text can be read back from a picture.
 * Drawing can make these characters stale, and forget_overdrawn_chars drops those whose glyph no
 * longer matches the pixels. Cell and pixel writes compare old and new values and report only real
 * changes, through a generation count and a count per row. Rows and columns start at 1, pixels at
 * 0.
 */
#include "common/screen/screen.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "common/screen/font8x8.h"

namespace soltraza::screen {

namespace {
constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t normal_attribute = 0x07;

// Eight pixels share a byte: x = 17 lies in the byte at index 2 of its row. Pixel rows are not
// consecutive in memory, so the row's start has to come from pixel_row_offset.
std::size_t pixel_byte(int x, int y) { return pixel_row_offset(y) + static_cast<std::size_t>(x / 8); }
}  // namespace

Screen::Screen() { set_mode(Mode::text, 80); }

// Any column count but 40 becomes 80. The mode and columns must be set before clear_rows, which
// uses them to decide what to clear. The rows are reported here as well, since clear_rows stays
// silent when the bytes are already blank, though the same bytes now mean something else.
void Screen::set_mode(Mode mode, int columns) {
  mode_ = mode;
  columns_ = columns == 40 ? 40 : 80;
  clear_rows(1, rows, normal_attribute);
  cursor_row_ = 1;
  cursor_col_ = 1;
  changed_rows(1, rows);
  changed_state();
}

// Offset of the character byte; the attribute follows it. At 80 columns, row 2, column 3 gives (80
// + 2) * 2 = 164. Callers check the range first.
std::size_t Screen::cell_offset(int row, int col) const {
  return static_cast<std::size_t>(((row - 1) * columns_ + (col - 1)) * 2);
}

void Screen::put_char(int row, int col, std::uint8_t ch, std::uint8_t attribute) {
  if (row < 1 || row > rows || col < 1 || col > columns_) return;
  // The same character again is no change: a loop that prints the same
  // rows again and again (a clock's screen) leaves nothing to show.
  if (mode_ == Mode::text) {
    const auto at = cell_offset(row, col);
    if (memory_[at] == ch && memory_[at + 1] == attribute) return;
    memory_[at] = ch;
    memory_[at + 1] = attribute;
    changed_row(row);
  } else {
    // The stride is 80 even at 40 columns, so row 2 starts at index 80 in both widths.
    auto& remembered = graphics_chars_[static_cast<std::size_t>((row - 1) * 80 + (col - 1))];
    if (remembered != ch) {
      remembered = ch;
      changed_row(row);
    }
    // Drawn even when the remembered character is the same, because lines may have been drawn over
    // the cell since.
    draw_glyph(row, col, ch);  // each pixel that changes counts
  }
}

// A cell starts at a whole byte of its pixel row: the glyph is written a
// byte at a time (a clock's screen draws its rows again many times a second).
void Screen::draw_glyph(int row, int col, std::uint8_t ch) {
  const int width = cell_width();
  const int x0 = (col - 1) * width;
  const int y0 = (row - 1) * 8;
  const auto rows_of = glyph(ch);
  bool changed = false;
  // Collects changes over the whole glyph, so that the row is reported once at most and not once
  // per byte.
  const auto put = [&](std::size_t at, std::uint8_t value) {
    changed = changed || memory_[at] != value;
    memory_[at] = value;
  };
  for (int dy = 0; dy < 8; ++dy) {
    const std::size_t at = pixel_byte(x0, y0 + dy);
    for (int first_dx = 0; first_dx < width; first_dx += 8)
      put(at + static_cast<std::size_t>(first_dx / 8), glyph_byte(rows_of[dy], first_dx, width));
  }
  if (changed) changed_row(row);
}

std::uint8_t Screen::char_at(int row, int col) const {
  if (row < 1 || row > rows || col < 1 || col > columns_) return blank;
  if (mode_ == Mode::graphics) {
    const auto ch = graphics_char_at(row, col);
    return ch == 0 ? blank : ch;
  }
  return memory_[cell_offset(row, col)];
}

std::uint8_t Screen::attribute_at(int row, int col) const {
  if (mode_ == Mode::graphics || row < 1 || row > rows || col < 1 || col > columns_) return normal_attribute;
  return memory_[cell_offset(row, col) + 1];
}

std::uint8_t Screen::graphics_char_at(int row, int col) const {
  if (row < 1 || row > rows || col < 1 || col > columns_) return 0;
  return graphics_chars_[static_cast<std::size_t>((row - 1) * 80 + (col - 1))];
}

void Screen::clear_rows(int first_row, int last_row, std::uint8_t attribute) {
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, rows);
  bool changed = false;
  const auto set = [&changed](std::uint8_t& byte, std::uint8_t value) {
    changed = changed || byte != value;
    byte = value;
  };
  if (mode_ == Mode::text) {
    for (int r = first_row; r <= last_row; ++r)
      for (int c = 1; c <= columns_; ++c) {
        const auto at = cell_offset(r, c);
        set(memory_[at], blank);
        set(memory_[at + 1], attribute);
      }
  } else {
    // Goes row by row through pixel_byte because of the interleaved layout; 80 bytes are the full
    // 640 pixels.
    for (int y = (first_row - 1) * 8; y < last_row * 8 && y < graphics_height; ++y)
      for (std::size_t i = 0; i < 80; ++i) set(memory_[pixel_byte(0, y) + i], 0);
    for (int r = first_row; r <= last_row; ++r)
      for (std::size_t i = 0; i < 80; ++i) set(graphics_chars_[static_cast<std::size_t>((r - 1) * 80) + i], 0);
  }
  if (changed) changed_rows(first_row, last_row);
}

void Screen::scroll_up(int first_row, int last_row, std::uint8_t attribute) {
  // A single row has nothing to move up, so scrolling it just clears it. Past this point the rows
  // are used unclamped and must lie on the screen.
  if (first_row >= last_row) {
    clear_rows(first_row, last_row, attribute);
    return;
  }
  if (mode_ == Mode::text) {
    const auto from = cell_offset(first_row + 1, 1);
    const auto to = cell_offset(first_row, 1);
    const auto bytes = static_cast<std::size_t>((last_row - first_row) * columns_ * 2);
    // Source and destination overlap; copying forwards works because the destination starts first.
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(from), bytes,
                memory_.begin() + static_cast<std::ptrdiff_t>(to));
  } else {
    // Runs from the top down, so each pixel row is read before it is overwritten. The remembered
    // characters then move by the same one row to stay with their pixels.
    for (int y = (first_row - 1) * 8; y < (last_row - 1) * 8; ++y)
      std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(pixel_byte(0, y + 8)), 80,
                  memory_.begin() + static_cast<std::ptrdiff_t>(pixel_byte(0, y)));
    std::copy_n(graphics_chars_.begin() + first_row * 80, (last_row - first_row) * 80,
                graphics_chars_.begin() + (first_row - 1) * 80);
  }
  // Reports all the moved rows, since clear_rows answers only for the last one and says nothing if
  // that was already blank.
  changed_rows(first_row, last_row);
  clear_rows(last_row, last_row, attribute);
}

void Screen::set_pixel(int x, int y, bool on) {
  if (x < 0 || x >= graphics_width || y < 0 || y >= graphics_height) return;
  auto& byte = memory_[pixel_byte(x, y)];
  // The leftmost pixel is the most significant bit: x = 10 gives 0x80 >> 2 = 0x20 in the second
  // byte.
  const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
  const auto before = byte;
  byte = static_cast<std::uint8_t>(on ? (byte | mask) : (byte & ~mask));
  if (byte != before) changed_memory_byte(pixel_byte(x, y));
}

bool Screen::pixel(int x, int y) const {
  if (x < 0 || x >= graphics_width || y < 0 || y >= graphics_height) return false;
  return (memory_[pixel_byte(x, y)] >> (7 - x % 8)) & 1;
}

// Drops every remembered character whatever the pixels show, and leaves the pixels alone. With
// nothing remembered it returns early, so no change is counted.
void Screen::forget_graphics_chars() {
  if (std::all_of(graphics_chars_.begin(), graphics_chars_.end(), [](std::uint8_t ch) { return ch == 0; })) return;
  graphics_chars_.fill(0);
  changed_rows(1, rows);
}

// True only if all the cell's pixels equal the glyph; one extra or missing pixel is enough to
// fail.
bool Screen::cell_shows_glyph(int row, int col, std::uint8_t ch) const {
  if (mode_ != Mode::graphics || row < 1 || row > rows || col < 1 || col > columns_) return false;
  const int width = cell_width();
  const int x0 = (col - 1) * width;
  const int y0 = (row - 1) * 8;
  const auto rows_of = glyph(ch);
  // A cell lies on whole bytes of its pixel rows.
  for (int dy = 0; dy < 8; ++dy) {
    const std::size_t at = pixel_byte(x0, y0 + dy);
    for (int first_dx = 0; first_dx < width; first_dx += 8)
      if (memory_[at + static_cast<std::size_t>(first_dx / 8)] != glyph_byte(rows_of[dy], first_dx, width))
        return false;
  }
  return true;
}

// Changes only the remembered character and draws nothing; 0 makes the cell forget.
void Screen::remember_graphics_char(int row, int col, std::uint8_t ch) {
  if (mode_ != Mode::graphics || row < 1 || row > rows || col < 1 || col > columns_) return;
  auto& remembered = graphics_chars_[static_cast<std::size_t>((row - 1) * 80 + (col - 1))];
  if (remembered == ch) return;
  remembered = ch;
  changed_row(row);
}

// Takes cell numbers, not pixels, and clamps them to the screen. A character survives drawing that
// left its glyph intact, so this must be called after the pixels have changed.
void Screen::forget_overdrawn_chars(int first_row, int last_row, int first_col, int last_col) {
  if (mode_ != Mode::graphics) return;
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, rows);
  first_col = std::max(first_col, 1);
  last_col = std::min(last_col, columns_);
  for (int r = first_row; r <= last_row; ++r)
    for (int c = first_col; c <= last_col; ++c) {
      auto& remembered = graphics_chars_[static_cast<std::size_t>((r - 1) * 80 + (c - 1))];
      if (remembered != 0 && !cell_shows_glyph(r, c, remembered)) {
        remembered = 0;
        changed_row(r);
      }
    }
}

SavedCells Screen::save_cells(int row, int first_col, int last_col) const {
  SavedCells saved{mode_, columns_, row, std::max(first_col, 1), std::min(last_col, columns_), {}};
  // An empty column range makes the loops here and in restore_cells do nothing for a row off the
  // screen.
  if (row < 1 || row > rows) saved.last_col = saved.first_col - 1;
  for (int c = saved.first_col; c <= saved.last_col; ++c) {
    if (mode_ == Mode::text) {
      saved.bytes.push_back(memory_[cell_offset(row, c)]);
      saved.bytes.push_back(memory_[cell_offset(row, c) + 1]);
      continue;
    }
    // In graphics mode a cell is saved as its remembered character, then one byte per pixel, row
    // by row: 65 bytes for a cell 8 pixels wide, 129 for one of 16.
    saved.bytes.push_back(graphics_char_at(row, c));
    for (int y = (row - 1) * 8; y < row * 8; ++y)
      for (int x = (c - 1) * cell_width(); x < c * cell_width(); ++x) saved.bytes.push_back(pixel(x, y) ? 1 : 0);
  }
  return saved;
}

void Screen::restore_cells(const SavedCells& saved) {
  // The number of bytes per cell depends on mode and width, so cells saved under others are
  // ignored.
  if (saved.mode != mode_ || saved.columns != columns_) return;
  std::size_t at = 0;
  for (int c = saved.first_col; c <= saved.last_col; ++c) {
    if (mode_ == Mode::text) {
      put_char(saved.row, c, saved.bytes[at], saved.bytes[at + 1]);
      at += 2;
      continue;
    }
    // Not done with put_char, which would draw a clean glyph and lose any lines saved with the
    // cell. The bytes are read in exactly the order save_cells wrote them.
    auto& remembered = graphics_chars_[static_cast<std::size_t>((saved.row - 1) * 80 + (c - 1))];
    if (remembered != saved.bytes[at]) {
      remembered = saved.bytes[at];
      changed_row(saved.row);
    }
    ++at;
    for (int y = (saved.row - 1) * 8; y < saved.row * 8; ++y)
      for (int x = (c - 1) * cell_width(); x < c * cell_width(); ++x) set_pixel(x, y, saved.bytes[at++] != 0);
  }
}

// The generation rises once per call, however many rows are named, while each row on the screen
// gets its own count.
void Screen::changed_rows(int first_row, int last_row) {
  ++generation_;
  for (int r = std::max(first_row, 1); r <= std::min(last_row, rows); ++r)
    ++row_changes_[static_cast<std::size_t>(r - 1)];
}

// Eight pixel rows make one text row, so pixel rows 7 to 8 touch rows 1 and 2.
void Screen::touch_pixel_rows(int first_y, int last_y) { changed_rows(first_y / 8 + 1, last_y / 8 + 1); }

void Screen::changed_memory_byte(std::size_t offset) {
  // Even pixel rows fill the first 8192 bytes, odd ones the rest. Offset 8512 is 320 bytes into
  // the second half: 320 / 80 * 2 + 1 is pixel row 9, in text row 2.
  if (mode_ == Mode::graphics) {
    // Back from the interleaved layout to the pixel row.
    const auto y = static_cast<int>((offset % 8192) / graphics_row_bytes * 2 + offset / 8192);
    changed_rows(y / 8 + 1, y / 8 + 1);
  } else {
    // A pixel written in a text mode lands in a cell (or past the rows, where nothing shows).
    const auto row = static_cast<int>(offset / (static_cast<std::size_t>(columns_) * 2)) + 1;
    if (row <= rows) {
      changed_row(row);
    } else {
      // No row shows this byte, yet memory did change, so only the generation counts it.
      ++generation_;
    }
  }
}

// Hashes memory, remembered characters and display state into one number. The multiplication
// between the parts makes their order matter. Different screens can in principle share a value,
// and std::hash promises equal results only within one run of the program, so the number is not
// one to store.
std::uint64_t Screen::fingerprint() const {
  const auto bytes = [](const auto& array) {
    return std::string_view(reinterpret_cast<const char*>(array.data()), array.size());
  };
  // Holding the state as plain ints leaves no padding bytes, whose contents would make equal
  // states hash differently.
  const std::array<int, 8> state{static_cast<int>(mode_), columns_,          cursor_row_,     cursor_col_,
                                 cursor_visible_ ? 1 : 0, key_line_visible_, display_colour_, 0};
  std::uint64_t h = std::hash<std::string_view>{}(bytes(memory_));
  h = h * 1099511628211u ^ std::hash<std::string_view>{}(bytes(graphics_chars_));
  h = h * 1099511628211u ^
      std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(state.data()), sizeof state));
  return h;
}

void Screen::set_cursor(int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  // A hidden cursor shows nothing where it moves.
  if (cursor_visible_) changed_state();
}

void Screen::set_cursor_visible(bool visible) {
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  changed_state();
}

void Screen::set_key_line_visible(bool visible) {
  if (visible == key_line_visible_) return;
  key_line_visible_ = visible;
  changed_state();
}

void Screen::set_display_colour(int colour) {
  // Keeps the low four bits before comparing, so 17 counts as colour 1 and is no change if 1 is
  // already set.
  colour &= 15;
  if (colour == display_colour_) return;
  display_colour_ = colour;
  changed_state();
}

// Gives red, green and blue from the high byte to the low one. The mask keeps the index inside the
// table: colour 20 becomes 4, which is 0xAA0000.
std::uint32_t pc_colour_rgb(int colour) {
  static constexpr std::array<std::uint32_t, 16> palette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return palette[static_cast<std::size_t>(colour & 15)];
}

}  // namespace soltraza::screen
