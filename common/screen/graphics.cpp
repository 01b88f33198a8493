#include "common/screen/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/text/fault.h"

namespace soltraza::screen {

namespace {

Fault illegal_call(const char* what) { return Fault(ErrorNumber::illegal_function_call, what); }

// Coordinates and radii must be 16-bit values.
void check_range(std::initializer_list<int> values) {
  // Callers check before they draw or move the last point, so a rejected call changes nothing. The
  // limit also keeps differences of two coordinates within 65535.
  for (const int v : values)
    if (v < -32768 || v > 32767) throw Fault(ErrorNumber::overflow, "coordinate out of range");
}

bool on_screen(int x, int y) { return x >= 0 && x < graphics_width && y >= 0 && y < graphics_height; }

// a / b rounded to the nearest whole number, halves upwards (b > 0).
int nearest_quotient(long a, long b) {
  // This is a / b + 1/2 rounded down. Division of integers cuts towards zero, so a negative n
  // needs its own branch: for -3 / 2, n is -4 and d is 4, giving -1; for 3 / 2, n is 8, giving 2.
  const long n = 2 * a + b;
  const long d = 2 * b;
  return static_cast<int>(n >= 0 ? n / d : -((-n + d - 1) / d));
}

// Without a style every point is drawn. Index 0 reads the top bit and index 16 starts over: 0xCCCC
// draws two points, then skips two.
bool style_bit(std::optional<std::uint16_t> style, int index) {
  return !style || ((*style >> (15 - index % 16)) & 1) != 0;
}

// The caller must have made sure that both bytes exist; put_image checks the header's size first.
std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The eight pixels from x of a row of bytes (most significant bit leftmost)
// as one byte; pixels past the row's bytes read as background.
std::uint8_t bits_at(const std::uint8_t* row, std::size_t row_bytes, int x) {
  const auto first = static_cast<std::size_t>(x / 8);
  const int shift = x % 8;
  const unsigned high = first < row_bytes ? row[first] : 0u;
  if (shift == 0) return static_cast<std::uint8_t>(high);
  const unsigned low = first + 1 < row_bytes ? row[first + 1] : 0u;
  return static_cast<std::uint8_t>((high << shift | low >> (8 - shift)) & 0xFF);
}

// The bits of the last byte of a row of width pixels that are pixels.
std::uint8_t last_byte_mask(int width) {
  return width % 8 == 0 ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(0xFF << (8 - width % 8));
}

const std::uint8_t* snapshot_row(const Snapshot& snapshot, int row_bytes, int dy) {
  return snapshot.bytes.data() + snapshot_header_bytes + static_cast<std::size_t>(dy * row_bytes);
}

}  // namespace

// Only a reference is kept, so the screen must outlive this object.
Graphics::Graphics(Screen& screen) : screen_(screen) {}

void Graphics::reset() {
  view_off();
  last_x_ = graphics_width / 2;
  last_y_ = graphics_height / 2;
}

void Graphics::require_graphics() const {
  if (screen_.mode() != Mode::graphics) throw illegal_call("graphics in a text mode");
}

void Graphics::plot(int x, int y, bool on) {
  // Both edges belong to the rectangle. It never reaches beyond the screen, so set_pixel gets only
  // positions on the screen, however far off the caller's point lies.
  if (x < view_.x1 || x > view_.x2 || y < view_.y1 || y > view_.y2) return;
  screen_.set_pixel(x, y, on);
}

void Graphics::pset(int x, int y, int colour) {
  require_graphics();
  check_range({x, y});
  plot(x, y, colour != 0);
  // The last point moves even when the point itself was clipped away.
  last_x_ = x;
  last_y_ = y;
}

void Graphics::move_to(int x, int y) {
  require_graphics();
  check_range({x, y});
  last_x_ = x;
  last_y_ = y;
}

int Graphics::point(int x, int y) const {
  require_graphics();
  // The clipping rectangle plays no part in reading, and coordinates beyond 16 bits give -1 here,
  // not a fault.
  if (!on_screen(x, y)) return -1;
  return screen_.pixel(x, y) ? 1 : 0;
}

void Graphics::line(int x1, int y1, int x2, int y2, int colour, std::optional<std::uint16_t> style) {
  require_graphics();
  check_range({x1, y1, x2, y2});
  const bool on = colour != 0;
  // One point per step along the longer axis.
  const bool along_x = std::abs(x2 - x1) >= std::abs(y2 - y1);
  const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  // The points are worked out from the end with the smaller coordinate on
  // that axis, so that a line covers the same points drawn either way; the
  // style still starts at (x1, y1).
  const bool reversed = along_x ? (x1 > x2 || (x1 == x2 && y1 > y2)) : (y1 > y2 || (y1 == y2 && x1 > x2));
  const int sx = reversed ? x2 : x1, sy = reversed ? y2 : y1;
  const int ex = reversed ? x1 : x2, ey = reversed ? y1 : y2;
  for (int i = 0; i <= steps; ++i) {
    int x = sx, y = sy;
    // When both ends are the same point, steps is 0 and must not be divided by; that point is
    // drawn once.
    if (steps > 0) {
      if (along_x) {
        x = sx + i;
        // From (0, 0) to (4, 2) the exact heights 0, 0.5, 1, 1.5 and 2 become 0, 1, 1, 2 and 2.
        y = sy + nearest_quotient(static_cast<long>(i) * (ey - sy), steps);
      } else {
        y = sy + i;
        x = sx + nearest_quotient(static_cast<long>(i) * (ex - sx), steps);
      }
    }
    // The style index counts from (x1, y1): on a reversed line of 4 steps, the first point worked
    // out is the far end and takes index 4.
    if (style_bit(style, reversed ? steps - i : i)) plot(x, y, on);
  }
  // The end is taken as the caller gave it, since ex and ey may hold the start.
  last_x_ = x2;
  last_y_ = y2;
}

void Graphics::line_to(int x, int y, int colour, std::optional<std::uint16_t> style) {
  line(last_x_, last_y_, x, y, colour, style);
}

void Graphics::box(int x1, int y1, int x2, int y2, int colour) {
  require_graphics();
  check_range({x1, y1, x2, y2});
  const bool on = colour != 0;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  for (int x = left; x <= right; ++x) {
    plot(x, top, on);
    plot(x, bottom, on);
  }
  // The corners are already drawn by the horizontal edges, and a box one or two rows high skips
  // this loop.
  for (int y = top + 1; y < bottom; ++y) {
    plot(left, y, on);
    plot(right, y, on);
  }
  last_x_ = x2;
  last_y_ = y2;
}

void Graphics::circle(int x, int y, int radius, int colour) {
  require_graphics();
  check_range({x, y, radius});
  if (radius < 0) throw illegal_call("negative radius");
  const bool on = colour != 0;
  const auto quadrants = [&](int dx, int dy) {
    plot(x + dx, y + dy, on);
    plot(x - dx, y + dy, on);
    plot(x + dx, y - dy, on);
    plot(x - dx, y - dy, on);
  };
  const double rx = radius;
  const double ry = radius * 5.0 / 12.0;
  // At radius 0 both loops would divide zero by zero.
  if (radius == 0) {
    plot(x, y, on);
  } else {
    // The height of the outline above each column ...
    for (int dx = 0; dx <= radius; ++dx) {
      const double t = dx / rx;
      quadrants(dx, static_cast<int>(std::lround(ry * std::sqrt(1.0 - t * t))));
    }
    // ... and its width at each row, so that the steep parts stay closed.
    for (int dy = 0; dy <= ry; ++dy) {
      const double t = dy / ry;
      // At radius 12 the columns give height 2 at dx 11 and 0 at dx 12, leaving row 1 open; this
      // pass adds (12, 1). The max keeps a rounding error from putting a negative number under the
      // root.
      quadrants(static_cast<int>(std::lround(rx * std::sqrt(std::max(0.0, 1.0 - t * t)))), dy);
    }
  }
  last_x_ = x;
  last_y_ = y;
}

void Graphics::view(int x1, int y1, int x2, int y2, std::optional<int> fill_colour, std::optional<int> border) {
  require_graphics();
  // The fault comes before view_ changes, so a refused call keeps the old rectangle.
  if (!on_screen(x1, y1) || !on_screen(x2, y2)) throw illegal_call("view off the screen");
  view_ = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  view_set_ = true;
  if (fill_colour) {
    fill(view_, *fill_colour != 0);
    forget_overdrawn(view_);
  }
  if (border) {
    // The frame lies just outside the rectangle, where the screen has room.
    const Rect v = view_;
    // The frame lies outside the new rectangle, where plot would drop it, so clipping is widened
    // to the whole screen and set back afterwards. A rectangle starting at x 0 puts its left edge
    // at -1, which plot still drops.
    view_ = {0, 0, graphics_width - 1, graphics_height - 1};
    const bool on = *border != 0;
    for (int x = v.x1 - 1; x <= v.x2 + 1; ++x) {
      plot(x, v.y1 - 1, on);
      plot(x, v.y2 + 1, on);
    }
    for (int y = v.y1; y <= v.y2; ++y) {
      plot(v.x1 - 1, y, on);
      plot(v.x2 + 1, y, on);
    }
    view_ = v;
  }
}

void Graphics::view_off() {
  view_ = {0, 0, graphics_width - 1, graphics_height - 1};
  view_set_ = false;
}

void Graphics::fill(const Rect& r, bool on) {
  // A byte at a time: the whole bytes of each row, the ends masked.
  const auto memory = screen_.memory();
  const int first = r.x1 / 8, last = r.x2 / 8;
  const auto left = static_cast<std::uint8_t>(0xFF >> (r.x1 % 8));
  const auto right = static_cast<std::uint8_t>(0xFF << (7 - r.x2 % 8));
  bool changed = false;
  for (int y = r.y1; y <= r.y2; ++y) {
    std::uint8_t* row = memory.data() + pixel_row_offset(y);
    for (int b = first; b <= last; ++b) {
      std::uint8_t mask = 0xFF;
      if (b == first) mask &= left;
      if (b == last) mask &= right;
      std::uint8_t& byte = row[b];
      const auto now = static_cast<std::uint8_t>(on ? (byte | mask) : (byte & ~mask));
      changed = changed || now != byte;
      byte = now;
    }
  }
  if (changed) screen_.touch_pixel_rows(r.y1, r.y2);
}

void Graphics::forget_overdrawn(const Rect& r) {
  // Pixels become character cells counted from 1, cells touched only in part included: x 4 to 20
  // with 8-pixel cells gives columns 1 to 3.
  const int cw = screen_.cell_width();
  screen_.forget_overdrawn_chars(r.y1 / 8 + 1, r.y2 / 8 + 1, r.x1 / cw + 1, r.x2 / cw + 1);
}

void Graphics::clear() {
  require_graphics();
  if (!view_set_) {
    screen_.clear_rows(1, rows, 0x07);
  } else {
    fill(view_, false);
    forget_overdrawn(view_);
  }
  // Halves round down, so the whole screen gives (319, 99).
  last_x_ = (view_.x1 + view_.x2) / 2;
  last_y_ = (view_.y1 + view_.y2) / 2;
}

Snapshot Graphics::get_image(int x1, int y1, int x2, int y2) {
  require_graphics();
  if (!on_screen(x1, y1) || !on_screen(x2, y2)) throw illegal_call("snapshot off the screen");
  const Rect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  const int width = r.x2 - r.x1 + 1;
  const int height = r.y2 - r.y1 + 1;
  const int row_bytes = (width + 7) / 8;
  Snapshot out;
  out.bytes.assign(snapshot_bytes(width, height), 0);
  out.bytes[0] = static_cast<std::uint8_t>(width & 0xFF);
  out.bytes[1] = static_cast<std::uint8_t>(width >> 8);
  out.bytes[2] = static_cast<std::uint8_t>(height & 0xFF);
  out.bytes[3] = static_cast<std::uint8_t>(height >> 8);
  // Row by row: a copy of the row's bytes where the rectangle starts at a
  // whole byte, else each byte put together from the two it straddles.
  const auto memory = screen_.memory();
  const auto first = static_cast<std::size_t>(r.x1 / 8);
  const auto bytes = static_cast<std::size_t>(row_bytes);
  for (int dy = 0; dy < height; ++dy) {
    const std::uint8_t* from = memory.data() + pixel_row_offset(r.y1 + dy);
    std::uint8_t* to = out.bytes.data() + snapshot_header_bytes + static_cast<std::size_t>(dy) * bytes;
    if (r.x1 % 8 == 0) {
      std::memcpy(to, from + first, bytes);
    } else {
      for (std::size_t i = 0; i < bytes; ++i) to[i] = bits_at(from, graphics_row_bytes, r.x1 + static_cast<int>(8 * i));
    }
    to[bytes - 1] &= last_byte_mask(width);
  }
  // The characters of the cells lying wholly inside the rectangle.
  const int cw = screen_.cell_width();
  out.cell_width = cw;
  for (int row = (r.y1 + 7) / 8 + 1; row * 8 - 1 <= r.y2; ++row)
    for (int col = (r.x1 + cw - 1) / cw + 1; col * cw - 1 <= r.x2; ++col)
      if (const auto ch = screen_.graphics_char_at(row, col); ch != 0)
        out.chars.push_back({(col - 1) * cw - r.x1, (row - 1) * 8 - r.y1, ch});
  return out;
}

void Graphics::put_image(int x, int y, const Snapshot& snapshot, PutMode mode) {
  require_graphics();
  const auto& bytes = snapshot.bytes;
  if (bytes.size() < snapshot_header_bytes) throw illegal_call("snapshot without its header");
  const int width = word_at(bytes, 0);
  const int height = word_at(bytes, 2);
  if (width == 0 || height == 0 || bytes.size() < snapshot_bytes(width, height))
    throw illegal_call("snapshot shorter than its header says");
  if (x < 0 || y < 0 || x + width > graphics_width || y + height > graphics_height)
    throw illegal_call("snapshot off the screen");
  const int row_bytes = (width + 7) / 8;
  // A byte of the snapshot at a time, over the one or two bytes of the row
  // it falls on; the bits past its width are no pixels.
  const auto memory = screen_.memory();
  const int shift = x % 8;
  bool changed = false;
  const auto combine = [&](std::uint8_t& byte, std::uint8_t bits) {
    if (bits == 0) return;
    const auto now = static_cast<std::uint8_t>(mode == PutMode::exclusive_or ? byte ^ bits : byte | bits);
    changed = changed || now != byte;
    byte = now;
  };
  for (int dy = 0; dy < height; ++dy) {
    const std::uint8_t* from = snapshot_row(snapshot, row_bytes, dy);
    std::uint8_t* row = memory.data() + pixel_row_offset(y + dy) + static_cast<std::size_t>(x / 8);
    for (int i = 0; i < row_bytes; ++i) {
      const auto bits = static_cast<std::uint8_t>(from[i] & (i == row_bytes - 1 ? last_byte_mask(width) : 0xFF));
      combine(row[i], static_cast<std::uint8_t>(bits >> shift));
      if (shift != 0) combine(row[i + 1], static_cast<std::uint8_t>((bits << (8 - shift)) & 0xFF));
    }
  }
  if (changed) screen_.touch_pixel_rows(y, y + height - 1);
  // The cells covered wholly: characters whose glyphs the put spoilt go.
  const int cw = screen_.cell_width();
  const int first_row = (y + 7) / 8 + 1, last_row = (y + height) / 8;
  const int first_col = (x + cw - 1) / cw + 1, last_col = (x + width) / cw;
  if (first_row <= last_row && first_col <= last_col)
    screen_.forget_overdrawn_chars(first_row, last_row, first_col, last_col);
  put_text_back(snapshot, x, y);
}

// The snapshot's characters come back in the cells that are again as they
// were copied.
void Graphics::put_text_back(const Snapshot& snapshot, int x, int y) {
  const int cw = screen_.cell_width();
  if (snapshot.cell_width != cw) return;
  const int width = word_at(snapshot.bytes, 0);
  const int height = word_at(snapshot.bytes, 2);
  const int row_bytes = (width + 7) / 8;
  const auto snapshot_row_bytes = static_cast<std::size_t>(row_bytes);
  const auto memory = screen_.memory();
  for (const auto& printed : snapshot.chars) {
    const int cell_x = x + printed.dx, cell_y = y + printed.dy;
    if (cell_x % cw != 0 || cell_y % 8 != 0 || !on_screen(cell_x, cell_y)) continue;
    // A cell lies on whole bytes of the screen; the snapshot's pixels of it
    // are read eight at a time (past its edges as background).
    bool as_copied = true;
    for (int dy = 0; dy < 8 && as_copied; ++dy) {
      const int sy = printed.dy + dy;
      for (int dx = 0; dx < cw && as_copied; dx += 8) {
        const int sx = printed.dx + dx;
        std::uint8_t copied = 0;
        if (sy >= 0 && sy < height && sx > -8 && sx < width) {
          const std::uint8_t* from = snapshot_row(snapshot, row_bytes, sy);
          copied = sx >= 0 ? bits_at(from, snapshot_row_bytes, sx) : static_cast<std::uint8_t>(from[0] >> -sx);
          // Only the snapshot's own pixels count.
          const int end = width - sx;
          if (end < 8) copied &= static_cast<std::uint8_t>(0xFF << (8 - end));
        }
        as_copied = memory[pixel_row_offset(cell_y + dy) + static_cast<std::size_t>((cell_x + dx) / 8)] == copied;
      }
    }
    if (as_copied) screen_.remember_graphics_char(cell_y / 8 + 1, cell_x / cw + 1, printed.ch);
  }
}

}  // namespace soltraza::screen
