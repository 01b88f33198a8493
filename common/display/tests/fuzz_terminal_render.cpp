// libFuzzer target: any screen (either mode, any cells, pixels, printed
// characters and cursor) in any terminal size, colour kind and cell symbols
// is rendered without a crash, twice (the second frame as the changes from
// the first), into valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/display/terminal_render.h"

namespace {

// Hands out the input one byte at a time and gives 0 once it has run out, so even an empty input
// yields a full set of choices.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool left() const { return at_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// Checks lead bytes and the count and form of continuation bytes; overlong forms and surrogates
// are not looked for.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte: 0xC3 gives 2, 0xE2 gives 3, and a stray continuation
    // byte such as 0x80 gives 0, which is refused.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n;
  }
  return true;
}

// Changes the screen by what the bytes say, until they or the budget end.
void change(soltraza::screen::Screen& screen, Bytes& bytes, int budget) {
  using soltraza::screen::Mode;
  // The reader is shared with the caller, so a second call goes on where the first stopped.
  for (int n = 0; n < budget && bytes.left(); ++n) {
    const std::uint8_t what = bytes.next();
    const int row = bytes.next() % 27, col = bytes.next() % 82;  // some beyond the screen
    // The remainder picks the action while high bits of the same byte serve as its flags: 0x85 is
    // 133, 133 % 6 is 1, and its top bit turns the pixel on.
    switch (what % 6) {
      case 0:
        if (row >= 1 && row <= 25 && col >= 1 && col <= screen.columns())
          screen.put_char(row, col, bytes.next(), bytes.next());
        break;
      case 1: screen.set_pixel(bytes.next() * 3 % 640, bytes.next() % 200, (what & 0x80) != 0); break;
      case 2:
        if (screen.mode() == Mode::graphics && row >= 1 && row <= 25 && col >= 1 && col <= 80) {
          screen.remember_graphics_char(row, col, bytes.next());
        }
        break;
      case 3:
        if (row >= 1 && row <= 25 && col >= 1 && col <= screen.columns()) screen.set_cursor(row, col);
        screen.set_cursor_visible((what & 0x40) != 0);
        break;
      case 4:
        screen.set_key_line_visible((what & 0x40) != 0);
        screen.set_display_colour(bytes.next() % 16);
        break;
      default:
        // Needs both top bits, so mode changes are rarer than the other actions: 0xC5 (197 % 6 is
        // 5) gives 80-column text, 0xF5 gives 40-column graphics.
        if ((what & 0xC0) == 0xC0) screen.set_mode(what & 0x20 ? Mode::graphics : Mode::text, what & 0x10 ? 40 : 80);
        break;
    }
  }
}

}  // namespace

// The order of the reads is the input's format: style, symbols, both sizes, mode, then the
// changes. Moving one gives saved inputs another meaning.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza::display;
  Bytes bytes(data, size);
  const auto style = static_cast<ColourStyle>(bytes.next() % 5);
  const GraphicsStyle symbols{bytes.next() % 2 ? CellSymbols::braille : CellSymbols::pc_blocks,
                              style != ColourStyle::monochrome};
  // Sizes run from 20 to 219 and from 10 to 69; braces evaluate left to right, so the bytes are
  // taken in a fixed order.
  const TerminalSize first{20 + bytes.next() % 200, 10 + bytes.next() % 60};
  const TerminalSize second{20 + bytes.next() % 200, 10 + bytes.next() % 60};
  soltraza::screen::Screen screen;
  const std::uint8_t mode = bytes.next();
  screen.set_mode(mode & 1 ? soltraza::screen::Mode::graphics : soltraza::screen::Mode::text, mode & 2 ? 40 : 80);
  TerminalRenderer renderer(style);
  std::string out;
  change(screen, bytes, 4000);
  const TerminalFrame one = frame_of(screen, symbols, first);
  if (one.cells.size() != static_cast<std::size_t>(one.columns * one.rows)) __builtin_trap();
  renderer.render(one, first, out);
  // If the input is already used up this changes nothing, and the second frame then shows the same
  // screen at the second size.
  change(screen, bytes, 4000);
  const TerminalFrame two = frame_of(screen, symbols, second, one.left_out_row);
  renderer.render(two, second, out);
  if (!valid_utf8(out)) __builtin_trap();
  return 0;
}
