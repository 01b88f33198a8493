#include "common/display/terminal_keys.h"

#include <array>

#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
namespace scan = console::scan;

constexpr char esc = 0x1b;
// A sequence longer than this is not one we know: it is dropped.
constexpr std::size_t longest_sequence = 64;
// A reply string (an answer of the terminal) is dropped beyond this.
constexpr std::size_t longest_reply = 4096;
// The PC's Shift+Tab.
constexpr std::uint8_t back_tab = 15;

// The keys of the "ESC [ n ~" sequences (VT220, xterm, rxvt, Linux console).
std::optional<console::Key> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return console::Key{scan::home, true};
    case 2: return console::Key{scan::insert, true};
    case 3: return console::Key{scan::del, true};
    case 4:
    case 8: return console::Key{scan::end, true};
    case 5: return console::Key{scan::page_up, true};
    case 6: return console::Key{scan::page_down, true};
    case 11: return console::Key{scan::f1, true};
    case 12: return console::Key{scan::f2, true};
    case 13: return console::Key{scan::f3, true};
    case 14: return console::Key{scan::f4, true};
    case 15: return console::Key{scan::f5, true};
    case 17: return console::Key{scan::f6, true};
    case 18: return console::Key{scan::f7, true};
    case 19: return console::Key{scan::f8, true};
    case 20: return console::Key{scan::f9, true};
    case 21: return console::Key{scan::f10, true};
    case 23: return console::Key{scan::f11, true};
    case 24: return console::Key{scan::f12, true};
    default: return std::nullopt;
  }
}

// The keys named by a final letter, after "ESC [" (with or without
// parameters) or "ESC O".
std::optional<console::Key> letter_key(char final) {
  switch (final) {
    case 'A': return console::Key{scan::up, true};
    case 'B': return console::Key{scan::down, true};
    case 'C': return console::Key{scan::right, true};
    case 'D': return console::Key{scan::left, true};
    case 'H': return console::Key{scan::home, true};
    case 'F': return console::Key{scan::end, true};
    case 'P': return console::Key{scan::f1, true};
    case 'Q': return console::Key{scan::f2, true};
    case 'R': return console::Key{scan::f3, true};
    case 'S': return console::Key{scan::f4, true};
    case 'Z': return console::Key{back_tab, true};
    default: return std::nullopt;
  }
}

// Alt with a letter or digit, as the PC gives it: the key's scan code.
std::optional<console::Key> alt_key(char c) {
  // The letters in the order of their scan codes from 16 (Q); dots where other keys sit.
  static constexpr std::string_view letters = "qwertyuiop....asdfghjkl.....zxcvbnm";
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return console::Key{static_cast<std::uint8_t>(16 + letters.find(c)), true};
  if (c >= '1' && c <= '9') return console::Key{static_cast<std::uint8_t>(120 + (c - '1')), true};
  if (c == '0') return console::Key{129, true};
  return std::nullopt;
}

// The keypad in application mode ("ESC O" and a letter).
std::optional<console::Key> keypad_key(char final) {
  if (final == 'M') return console::Key{13, false};
  if (final >= 'p' && final <= 'y') return console::Key{static_cast<std::uint8_t>('0' + (final - 'p')), false};
  switch (final) {
    case 'j': return console::Key{'*', false};
    case 'k': return console::Key{'+', false};
    case 'l': return console::Key{',', false};
    case 'm': return console::Key{'-', false};
    case 'n': return console::Key{'.', false};
    case 'o': return console::Key{'/', false};
    default: return std::nullopt;
  }
}

// The numbers of a parameter string "1;5" (empty fields are 0; at most 8).
std::array<int, 8> parameters(std::string_view p, int& count) {
  std::array<int, 8> values{};
  count = 0;
  if (p.empty()) return values;
  count = 1;
  for (const char c : p) {
    if (c == ';' || c == ':') {
      if (count < static_cast<int>(values.size())) ++count;
      continue;
    }
    if (c < '0' || c > '9') continue;
    auto& v = values[static_cast<std::size_t>(count - 1)];
    if (v < 100000) v = v * 10 + (c - '0');
  }
  return values;
}
}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  decode();
}

std::optional<console::Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  const console::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::expire() {
  while (!held_.empty()) {
    if (held_[0] == esc) {
      push(27, false);
      held_.erase(0, 1);
    } else {
      // An unfinished UTF-8 character: dropped up to the next Esc.
      const auto at = held_.find(esc, 1);
      held_.erase(0, at == std::string::npos ? held_.size() : at);
    }
    decode();
  }
}

void KeyDecoder::decode() {
  std::size_t pos = 0;
  while (pos < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(pos);
    const auto byte = static_cast<unsigned char>(rest[0]);
    std::size_t used = 1;
    if (byte == esc) {
      used = decode_escape(rest);
    } else if (byte >= 0x80) {
      used = decode_utf8(rest);
    } else if (byte == 0x7f || byte == 0x08) {
      push(8, false);  // Backspace, whichever byte the terminal sends
    } else if (byte == '\r' || byte == '\n') {
      push(13, false);
    } else if (byte != 0) {
      push(byte, false);
    }
    if (used == 0) break;  // incomplete: wait for more bytes
    pos += used;
  }
  held_.erase(0, pos);
}

std::size_t KeyDecoder::decode_escape(std::string_view s) {
  if (s.size() < 2) return 0;
  switch (s[1]) {
    case '[': return decode_csi(s);
    case 'O': return decode_ss3(s);
    case '_':
    case 'P':
    case ']': return decode_string_command(s);
    default:
      // Alt with a letter or digit (the terminal sends Esc and the key);
      // else Esc on its own, followed at once by another key.
      if (auto key = alt_key(s[1])) {
        keys_.push_back(*key);
        return 2;
      }
      push(27, false);
      return 1;
  }
}

std::size_t KeyDecoder::decode_csi(std::string_view s) {
  // The Linux console's F1-F5: ESC [ [ A ... ESC [ [ E.
  if (s.size() >= 3 && s[2] == '[') {
    if (s.size() < 4) return 0;
    if (s[3] >= 'A' && s[3] <= 'E') push(static_cast<std::uint8_t>(scan::f1 + (s[3] - 'A')), true);
    return 4;
  }
  // ESC [ private? parameters intermediates final
  std::size_t i = 2;
  char prefix = 0;
  if (i < s.size() && s[i] >= '<' && s[i] <= '?') prefix = s[i++];
  const std::size_t params_start = i;
  while (i < s.size() && i < longest_sequence && s[i] >= 0x30 && s[i] <= 0x3f) ++i;
  const std::size_t params_end = i;
  while (i < s.size() && i < longest_sequence && s[i] >= 0x20 && s[i] <= 0x2f) ++i;
  if (i >= longest_sequence) return longest_sequence;  // no sequence of ours is this long: dropped
  if (i >= s.size()) return 0;
  const char final = s[i];
  if (final < 0x40 || final > 0x7e) return i;  // broken: dropped up to the stray byte
  int count = 0;
  const auto p = parameters(s.substr(params_start, params_end - params_start), count);
  if (prefix == '?' && final == 'c') {
    // The terminal's primary device attributes; attribute 4 is sixel graphics.
    replies_.device_attributes = true;
    for (int k = 1; k < count; ++k)
      if (p[static_cast<std::size_t>(k)] == 4) replies_.sixel = true;
  } else if (prefix == '?' && final == 'y' && params_end < i && s[params_end] == '$' && count >= 2 && p[0] == 8452) {
    // The report on a private mode (DECRPM), asked for the sixel cursor.
    replies_.sixel_cursor_mode = p[1];
  } else if (prefix == 0 && final == '~') {
    if (auto key = tilde_key(p[0])) keys_.push_back(*key);
  } else if (prefix == 0) {
    if (auto key = letter_key(final)) keys_.push_back(*key);
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_ss3(std::string_view s) {
  // ESC O, an optional modifier digit (old xterms), a letter.
  std::size_t i = 2;
  while (i < s.size() && i < longest_sequence && s[i] >= '0' && s[i] <= '9') ++i;
  if (i >= longest_sequence) return longest_sequence;
  if (i >= s.size()) return 0;
  const char final = s[i];
  if (auto key = letter_key(final)) {
    keys_.push_back(*key);
  } else if (auto pad = keypad_key(final)) {
    keys_.push_back(*pad);
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_string_command(std::string_view s) {
  // A reply string: ESC _ ... ESC \ (or BEL). Only the kitty graphics reply
  // "ESC _ G ... ;OK ESC \" means anything to us.
  for (std::size_t i = 2; i < s.size() && i < longest_reply; ++i) {
    std::size_t end = 0;
    if (s[i] == 0x07) end = i + 1;
    if (s[i] == esc && i + 1 < s.size() && s[i + 1] == '\\') end = i + 2;
    if (end == 0) continue;
    const std::string_view body = s.substr(2, i - 2);
    if (s[1] == '_' && body.starts_with("G") && body.find(";OK") != std::string_view::npos)
      replies_.kitty_graphics = true;
    return end;
  }
  // A reply that never ends is dropped a piece at a time.
  return s.size() >= longest_reply ? longest_reply : 0;
}

std::size_t KeyDecoder::decode_utf8(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  if (lead >= 0xc2 && lead <= 0xdf)
    length = 2;
  else if (lead >= 0xe0 && lead <= 0xef)
    length = 3;
  else if (lead >= 0xf0 && lead <= 0xf4)
    length = 4;
  else
    return 1;  // not a lead byte: dropped
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return 0;                                      // the rest is still coming
    if ((static_cast<unsigned char>(s[k]) & 0xc0) != 0x80) return k;  // broken: dropped
  }
  std::size_t pos = 0;
  const char32_t ch = text::next_utf8(s.substr(0, length), pos);
  if (ch != 0xFFFD)
    if (const auto code = text::unicode_to_cp437(ch); code && *code != 0) push(*code, false);
  return length;
}

}  // namespace soltraza::display
