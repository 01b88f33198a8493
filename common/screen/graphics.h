#pragma once
// Drawing in the 640 x 200 graphics mode of the screen: points, lines with a
// 16-bit style, box outlines, circles, a clipping rectangle, and snapshots of
// rectangles put back by exclusive or or inclusive or.
//
// Colour 0 is the background; any other number draws in the foreground.
// Coordinates are absolute pixels, x 0-639 rightwards and y 0-199 downwards.
// Points may lie off the screen (any 16-bit value; beyond that is an
// overflow fault): what falls outside the clipping rectangle is not drawn.
// Drawing in a text mode is a fault (illegal function call), and so is a
// rectangle that does not lie on the screen where one must.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/screen/screen.h"

namespace soltraza::screen {

// How a snapshot is combined with the screen: exclusive or (a second put at
// the same place takes it away again) or inclusive or (it only adds pixels).
enum class PutMode { exclusive_or, inclusive_or };

// A copied rectangle. Its bytes: width in pixels and height in rows as
// little-endian 16-bit words, then the rows, top first, each padded to whole
// bytes, most significant bit leftmost (the whole screen takes 16004 bytes).
// With them, the characters printed in the cells lying wholly inside it, so
// that a chart put back on a cleared screen still reads as text.
struct Snapshot {
  std::vector<std::uint8_t> bytes;
  // A character and where its cell's top left pixel lies from the
  // rectangle's top left corner.
  struct PrintedChar {
    int dx = 0;
    int dy = 0;
    std::uint8_t ch = 0;
    friend bool operator==(const PrintedChar&, const PrintedChar&) = default;
  };
  std::vector<PrintedChar> chars;
  // The pixel width of the cells when it was copied (8, or 16 at 40 columns).
  int cell_width = 8;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
constexpr std::size_t snapshot_header_bytes = 4;

// The bytes a snapshot of width x height pixels takes.
constexpr std::size_t snapshot_bytes(int width, int height) {
  return snapshot_header_bytes + static_cast<std::size_t>(height) * static_cast<std::size_t>((width + 7) / 8);
}

class Graphics {
 public:
  explicit Graphics(Screen& screen);

  // The state of a newly selected mode: no clipping rectangle and the last
  // point in the middle of the screen (320, 100). Snapshots keep what they
  // remember.
  void reset();

  // A point in the colour; it becomes the last point.
  void pset(int x, int y, int colour);
  // Makes (x, y) the last point without drawing (placing the pen).
  void move_to(int x, int y);
  // 0 (background) or 1 (foreground); -1 off the screen.
  int point(int x, int y) const;
  // The line from (x1, y1) to (x2, y2), both ends drawn. With a style, its
  // bits say which points are drawn, the most significant bit for the point
  // at (x1, y1), then the next ones along the line, repeated every 16 points;
  // the points of a clear bit are left as they are. A line covers the same
  // points drawn either way. (x2, y2) becomes the last point.
  void line(int x1, int y1, int x2, int y2, int colour, std::optional<std::uint16_t> style = std::nullopt);
  // The line from the last point to (x, y).
  void line_to(int x, int y, int colour, std::optional<std::uint16_t> style = std::nullopt);
  // The outline of the rectangle with corners (x1, y1) and (x2, y2); the
  // second corner becomes the last point.
  void box(int x1, int y1, int x2, int y2, int colour);
  // The circle about (x, y): radius pixels across and 5/12 of it up and down
  // (each offset rounded to the nearest pixel, halves away from the centre),
  // drawn as a closed outline; radius 0 is the centre point alone. A
  // negative radius is a fault. The centre becomes the last point.
  void circle(int x, int y, int radius, int colour);

  // Clips all drawing to the rectangle with these corners (on the screen,
  // else a fault); coordinates stay absolute. A fill colour paints its
  // inside, a border colour draws a frame just around it.
  void view(int x1, int y1, int x2, int y2, std::optional<int> fill = std::nullopt,
            std::optional<int> border = std::nullopt);
  // Drawing reaches the whole screen again.
  void view_off();
  bool has_view() const { return view_set_; }
  // Clears the inside of the clipping rectangle (the whole screen when none
  // is set) to the background; the last point goes to its middle.
  void clear();

  // Copies the rectangle with these corners (on the screen, else a fault).
  Snapshot get_image(int x1, int y1, int x2, int y2);
  // Puts a snapshot back with its top left corner at (x, y). A snapshot that
  // would not lie wholly on the screen, or whose bytes do not match its
  // header, is a fault. A cell the put covers wholly loses its character
  // where its glyph no longer shows, and takes the snapshot's character
  // where the put leaves it as it was copied (on the same cell grid); a cell
  // covered in part keeps its character, as under a line.
  void put_image(int x, int y, const Snapshot& snapshot, PutMode mode);

  int last_x() const { return last_x_; }
  int last_y() const { return last_y_; }

 private:
  struct Rect {
    int x1, y1, x2, y2;
  };

  void require_graphics() const;
  void plot(int x, int y, bool on);
  void fill(const Rect& r, bool on);
  void forget_overdrawn(const Rect& r);
  void put_text_back(const Snapshot& snapshot, int x, int y);

  Screen& screen_;
  Rect view_{0, 0, graphics_width - 1, graphics_height - 1};
  bool view_set_ = false;
  int last_x_ = graphics_width / 2;
  int last_y_ = graphics_height / 2;
};

}  // namespace soltraza::screen
