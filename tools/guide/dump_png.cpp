// dump_png DUMP.txt PICTURE.png: the picture of a text screen of the
// headless display, as the window shows it (the 8 x 8 font in the PC's
// colours, each row doubled, blinking text in its on phase), drawn by the
// suite's render stage from the dump's characters and attribute bytes.
//
// A graphics dump needs no tool (the headless display writes its PNG);
// this one is refused. The cursor is not drawn: the dump does not say
// whether it was shown.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/render/png.h"
#include "common/screen/screen.h"
#include "common/text/cp437.h"

namespace {
using soltraza::screen::Screen;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The screen of a text dump; an error text when the dump is not one.
std::string read_text_dump(const std::string& bytes, Screen& screen) {
  std::istringstream in(bytes);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.empty()) return "empty dump";
  int columns = 0;
  if (lines[0].rfind("mode=text80 ", 0) == 0) columns = 80;
  if (lines[0].rfind("mode=text40 ", 0) == 0) columns = 40;
  if (columns == 0) return "not a text dump: " + lines[0];
  const auto rows = static_cast<std::size_t>(soltraza::screen::rows);
  if (lines.size() < 2 * rows + 2 || !lines[rows + 1].empty()) return "not 25 rows of characters and attributes";
  screen.set_mode(soltraza::screen::Mode::text, columns);
  for (int r = 1; r <= soltraza::screen::rows; ++r) {
    const std::string& chars = lines[static_cast<std::size_t>(r)];
    const std::string& attrs = lines[rows + 1 + static_cast<std::size_t>(r)];
    if (attrs.size() != static_cast<std::size_t>(2 * columns)) return "row " + std::to_string(r) + ": attributes";
    std::size_t pos = 0;
    for (int c = 1; c <= columns; ++c) {
      if (pos >= chars.size()) return "row " + std::to_string(r) + ": too short";
      const auto ch = soltraza::text::unicode_to_cp437(soltraza::text::next_utf8(chars, pos));
      const int hi = hex_digit(attrs[static_cast<std::size_t>(2 * c - 2)]);
      const int lo = hex_digit(attrs[static_cast<std::size_t>(2 * c - 1)]);
      if (!ch || hi < 0 || lo < 0) return "row " + std::to_string(r) + ", column " + std::to_string(c);
      screen.put_char(r, c, *ch, static_cast<std::uint8_t>(hi * 16 + lo));
    }
  }
  screen.set_cursor_visible(false);
  return {};
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dump_png DUMP.txt PICTURE.png\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "dump_png: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  Screen screen;
  const std::string error = read_text_dump(bytes.str(), screen);
  if (!error.empty()) {
    std::cerr << "dump_png: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (!soltraza::render::write_screen_png(screen, argv[2])) {
    std::cerr << "dump_png: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
