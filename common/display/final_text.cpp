/*
 * Builds the text row by row, cutting each one after its last visible character and skipping blank
 * rows.
 */
#include "common/display/final_text.h"

#include "common/text/cp437.h"

namespace soltraza::display {

std::string final_text(const screen::Screen& s) {
  std::string out;
  for (int r = 1; r <= screen::rows; ++r) {
    std::string row;
    std::size_t kept = 0;
    for (int c = 1; c <= s.columns(); ++c) {
      const auto ch = s.mode() == screen::Mode::graphics ? s.graphics_char_at(r, c) : s.char_at(r, c);
      const char32_t u = ch == 0 ? U' ' : text::cp437_to_unicode(ch);
      text::append_utf8(row, u);
      // Counted in bytes, not columns: «é» and three spaces keep 2, the UTF-8 length of «é».
      if (u != U' ' && u != U'\u00A0') kept = row.size();
    }
    if (kept == 0) continue;
    row.resize(kept);
    out += row;
    out += '\n';
  }
  return out;
}

}  // namespace soltraza::display
