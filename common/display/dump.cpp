/*
 * Turns a screen into files that a test can compare: text with cursor, beeps and characters, plus
 * attributes or pictures depending on the mode. The text and PBM forms are built as strings in
 * memory, and write_dump puts them on disk beside a PNG made by the render code. The screen is
 * only read.
 */
#include "common/display/dump.h"

#include <fstream>

#include "common/render/png.h"
#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
const char* mode_name(const screen::Screen& s) {
  if (s.mode() == screen::Mode::graphics) return "graphics";
  return s.columns() == 40 ? "text40" : "text80";
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

std::string text_dump(const screen::Screen& s, long beeps) {
  std::string out = std::string("mode=") + mode_name(s) + " cursor=" + std::to_string(s.cursor_row()) + "," +
                    std::to_string(s.cursor_col()) + " beeps=" + std::to_string(beeps) + "\n";
  for (int r = 1; r <= screen::rows; ++r) {
    for (int c = 1; c <= s.columns(); ++c) {
      const auto ch = s.mode() == screen::Mode::graphics ? s.graphics_char_at(r, c) : s.char_at(r, c);
      // Code 0 becomes a space, so that each row keeps its full width and columns stay aligned.
      text::append_utf8(out, ch == 0 ? U' ' : text::cp437_to_unicode(ch));
    }
    out += '\n';
  }
  if (s.mode() == screen::Mode::text) {
    out += '\n';
    static constexpr char hex[] = "0123456789abcdef";
    for (int r = 1; r <= screen::rows; ++r) {
      for (int c = 1; c <= s.columns(); ++c) {
        const auto a = s.attribute_at(r, c);
        // High half first: attribute 0x1F is written as 1f.
        out += hex[a >> 4];
        out += hex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

std::string pbm_image(const screen::Screen& s) {
  // The header is fixed, so the rows must match it: 640 one-bit pixels are 80 bytes a row, 16000
  // bytes for 200 rows.
  std::string out = "P4\n640 200\n";
  for (int y = 0; y < screen::graphics_height; ++y) {
    const auto row = s.pixel_row(y);
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return out;
}

void write_dump(const screen::Screen& s, long beeps, const std::filesystem::path& dir, const std::string& name) {
  // The extension is appended, not replaced: a dump named a.b becomes a.b.txt.
  write_file(dir / (name + ".txt"), text_dump(s, beeps));
  if (s.mode() == screen::Mode::graphics) {
    write_file(dir / (name + ".pbm"), pbm_image(s));
    render::write_screen_png(s, dir / (name + ".png"));
  }
}

}  // namespace soltraza::display
