#pragma once
// The emulated PC screen: 16 KiB of video memory plus a mode. The programs
// write it through the console; the displays only read it.
//
// Text modes keep character and attribute byte pairs from offset 0, row by
// row. The graphics mode keeps one bit per pixel in the colour graphics
// adapter layout: pixel row y starts at (y mod 2) * 8192 + (y div 2) * 80,
// most significant bit leftmost. Text printed in the graphics mode is drawn
// with the 8 x 8 font and the character of each cell is remembered, so dumps
// and terminals can show it as text.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace soltraza::screen {

enum class Mode { text, graphics };

// What a stretch of one text row shows, kept to be put back as it was:
// the characters and attributes of its cells, or in the graphics mode their
// pixels and printed characters. It goes back only to a screen of the same
// mode and width.
struct SavedCells {
  Mode mode = Mode::text;
  int columns = 80;
  int row = 1;
  int first_col = 1;
  int last_col = 0;
  std::vector<std::uint8_t> bytes;
};

constexpr int rows = 25;
constexpr std::size_t video_memory_bytes = 16384;
constexpr int graphics_width = 640;
constexpr int graphics_height = 200;
constexpr std::size_t graphics_row_bytes = graphics_width / 8;

// Where pixel row y (0-199) of the graphics mode starts in video memory: the
// even rows in the first 8 KiB, the odd ones in the second.
constexpr std::size_t pixel_row_offset(int y) {
  return static_cast<std::size_t>(y % 2) * 8192 + static_cast<std::size_t>(y / 2) * graphics_row_bytes;
}

// Attribute byte of a text cell: foreground in bits 0-3, background in bits
// 4-6, blink in bit 7.
constexpr std::uint8_t make_attribute(int foreground, int background, bool blink) {
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) | (blink ? 0x80 : 0));
}

class Screen {
 public:
  Screen();

  Mode mode() const { return mode_; }
  // Text columns of the mode: 40 or 80 (in the graphics mode, 40 draws
  // each glyph twice as wide).
  int columns() const { return columns_; }
  // Selects a mode and width; the screen is cleared to attribute 07h.
  void set_mode(Mode mode, int columns);

  // Text cells, 1-based. Out of range is a caller's fault (not checked here
  // beyond clipping: writes outside the grid are ignored).
  void put_char(int row, int col, std::uint8_t ch, std::uint8_t attribute);
  std::uint8_t char_at(int row, int col) const;
  std::uint8_t attribute_at(int row, int col) const;

  // Clears the rows first..last (all when 1..25) to blanks with the attribute
  // (text), or to background pixels and no characters (graphics).
  void clear_rows(int first_row, int last_row, std::uint8_t attribute);
  // Moves rows first+1..last up by one and blanks row last.
  void scroll_up(int first_row, int last_row, std::uint8_t attribute);

  // Pixels; coordinates outside the screen are ignored / read as background.
  void set_pixel(int x, int y, bool on);
  bool pixel(int x, int y) const;
  // The 80 bytes of pixel row y (0-199), most significant bit leftmost.
  std::span<const std::uint8_t, graphics_row_bytes> pixel_row(int y) const {
    return std::span<const std::uint8_t, graphics_row_bytes>(memory_.data() + pixel_row_offset(y), graphics_row_bytes);
  }
  // In the graphics mode: the character printed in a cell since the last
  // clear, or 0.
  std::uint8_t graphics_char_at(int row, int col) const;

  // The raw video memory (for image files and snapshots). A writer through
  // this span that changed a byte must say which rows it changed: touch()
  // for any, touch_pixel_rows for those of pixel rows first_y..last_y.
  std::span<std::uint8_t, video_memory_bytes> memory() { return memory_; }
  std::span<const std::uint8_t, video_memory_bytes> memory() const { return memory_; }
  void touch() { changed_rows(1, rows); }
  void touch_pixel_rows(int first_y, int last_y);
  // Forgets the characters remembered in the graphics mode (after a picture
  // is loaded over them).
  void forget_graphics_chars();
  // The pixel width of a text cell: 8, or 16 at 40 columns.
  int cell_width() const { return graphics_width / columns_; }
  // In the graphics mode: whether the pixels of the cell show exactly the
  // glyph of ch (foreground on background, the whole cell).
  bool cell_shows_glyph(int row, int col, std::uint8_t ch) const;
  // Remembers ch as the character of a cell whose pixels show it (a
  // snapshot put back over a cleared screen); nothing is drawn.
  void remember_graphics_char(int row, int col, std::uint8_t ch);
  // Forgets the characters of the cells of rows first..last, columns
  // first..last whose pixels no longer show their glyph (drawn or loaded
  // over).
  void forget_overdrawn_chars(int first_row, int last_row, int first_col, int last_col);

  // Cursor (1-based) and its visibility.
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor(int row, int col);
  void set_cursor_visible(bool visible);

  // The function-key line on row 25.
  bool key_line_visible() const { return key_line_visible_; }
  void set_key_line_visible(bool visible);

  // Foreground colour of the graphics mode (0 hides, 7 light grey, any of 16).
  int display_colour() const { return display_colour_; }
  void set_display_colour(int colour);

  // The cells first_col..last_col of the row (clipped to the screen), and
  // the same cells put back.
  SavedCells save_cells(int row, int first_col, int last_col) const;
  void restore_cells(const SavedCells& saved);

  // A number that differs, but for chance, between two screens that show
  // something different (for a display to tell a screen drawn again just
  // as it was from one that changed).
  std::uint64_t fingerprint() const;

  // Counts every change of what the screen shows, so a display can tell
  // when something changed; a write that leaves every cell and pixel as it
  // was, or a move of the hidden cursor, is no change.
  std::uint64_t generation() const { return generation_; }
  // The same for each text row (1-25): the writes that changed a byte of
  // its cells (in the graphics mode, of its eight pixel rows or its
  // characters); and for what is not in the rows: the mode, the cursor, the
  // key line, the display colour. A display compares only the rows whose
  // count moved.
  std::uint32_t row_changes(int row) const { return row_changes_[static_cast<std::size_t>(row - 1)]; }
  std::uint64_t state_changes() const { return state_changes_; }

 private:
  std::size_t cell_offset(int row, int col) const;
  void draw_glyph(int row, int col, std::uint8_t ch);
  void changed_row(int row) { changed_rows(row, row); }
  void changed_rows(int first_row, int last_row);
  void changed_memory_byte(std::size_t offset);
  void changed_state() {
    ++generation_;
    ++state_changes_;
  }

  std::array<std::uint8_t, video_memory_bytes> memory_{};
  std::array<std::uint8_t, rows * 80> graphics_chars_{};
  Mode mode_ = Mode::text;
  int columns_ = 80;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  bool key_line_visible_ = false;
  int display_colour_ = 15;
  std::uint64_t generation_ = 1;
  std::array<std::uint32_t, rows> row_changes_{};
  std::uint64_t state_changes_ = 0;
};

// The standard 16 colours of the PC as 0xRRGGBB.
std::uint32_t pc_colour_rgb(int colour);

}  // namespace soltraza::screen
