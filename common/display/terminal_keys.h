#pragma once
// The keyboard of a terminal: the bytes a terminal sends for its keys,
// turned into the key presses of a PC keyboard. Understands the function
// keys, arrows and editing keys of xterm, VT220, rxvt and the Linux console,
// UTF-8 letters (a typed ñ arrives as its code page 437 byte), and tells a
// lone Esc from the start of a sequence by the time that follows it.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/display.h"

namespace soltraza::display {

// What the terminal said about itself in its replies to our queries.
struct TerminalReplies {
  bool device_attributes = false;  // a primary device attributes reply came
  bool sixel = false;              // it lists sixel graphics (attribute 4)
  bool kitty_graphics = false;     // a kitty graphics query was answered OK
  // Its report on the mode that leaves the cursor beside a sixel picture
  // (private mode 8452): 0 unknown to it, 1-4 set, reset, permanently set
  // or reset; -1 no report.
  int sixel_cursor_mode = -1;
};

class KeyDecoder {
 public:
  // Bytes as read from the terminal, in order; a sequence may be split
  // across calls.
  void feed(std::string_view bytes);

  // The next complete key press, if any.
  std::optional<console::Key> next();

  // True when the bytes held so far may be the start of a longer sequence
  // (an Esc, a partial escape sequence or a partial UTF-8 character): the
  // caller waits a little for more, then calls expire().
  bool holding() const { return !held_.empty(); }

  // No more bytes came in time: a lone Esc becomes the Esc key, the start
  // of a sequence that never finished becomes Esc and its characters, and
  // an unfinished UTF-8 character is dropped. (Alt with a letter or digit,
  // Esc and the key at once, is the PC's Alt key code.)
  void expire();

  // Forgets the keys decoded and the bytes held (keys typed while a child
  // program had the terminal); the replies stay.
  void reset() {
    held_.clear();
    keys_.clear();
  }

  const TerminalReplies& replies() const { return replies_; }

 private:
  // Decodes as much of held_ as is complete.
  void decode();
  // Each returns the bytes used, or 0 when the sequence is not complete yet.
  std::size_t decode_escape(std::string_view s);
  std::size_t decode_csi(std::string_view s);
  std::size_t decode_ss3(std::string_view s);
  std::size_t decode_string_command(std::string_view s);
  std::size_t decode_utf8(std::string_view s);
  void push(std::uint8_t code, bool extended) { keys_.push_back({code, extended}); }

  std::string held_;
  std::deque<console::Key> keys_;
  TerminalReplies replies_;
};

}  // namespace soltraza::display
