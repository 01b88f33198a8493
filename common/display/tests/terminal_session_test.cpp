// A whole session of each program as a terminal of 80 x 24 shows it: every
// screen the program asked something on (the headless dumps of the same
// answers) drawn for 24 rows and read back through a terminal emulator.
// Each shows all the dump's rows but one with nothing to read, and the
// cursor on the prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/display/terminal_render.h"
#include "common/display/tests/terminal_emulator.h"
#include "common/screen/font8x8.h"
#include "common/screen/screen.h"
#include "common/testing/headless_run.h"
#include "common/text/cp437.h"

namespace soltraza::display {
namespace {

namespace fs = std::filesystem;
using screen::Mode;
using screen::Screen;
using soltraza::testing::Dump;
using soltraza::testing::HeadlessSession;
using testing::EmulatedTerminal;

std::u32string characters(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) out += text::next_utf8(utf8, i);
  return out;
}

// The screen of a dump: the text modes cell for cell with their attributes
// and the cursor at the prompt; the graphics mode from its pixels and the
// characters printed.
Screen screen_of(const HeadlessSession& session, const std::string& name) {
  const Dump dump = session.dump(name);
  Screen s;
  const std::string mode = dump.mode();
  if (mode == "graphics") {
    s.set_mode(Mode::graphics, 80);
    s.set_display_colour(7);
    const std::string pbm = session.dump_file(name + ".pbm");
    const std::size_t header = std::string("P4\n640 200\n").size();
    auto memory = s.memory();
    for (int y = 0; y < 200; ++y)
      for (int b = 0; b < 80; ++b)
        memory[static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + b)] =
            static_cast<std::uint8_t>(pbm[header + static_cast<std::size_t>(y * 80 + b)]);
    s.touch();
  } else {
    s.set_mode(Mode::text, mode == "text40" ? 40 : 80);
  }
  for (int r = 1; r <= 25; ++r) {
    const auto row = characters(dump.row(r));
    for (int c = 1; c <= static_cast<int>(row.size()); ++c) {
      const auto code = text::unicode_to_cp437(row[static_cast<std::size_t>(c - 1)]);
      if (mode == "graphics") {
        if (code && *code != ' ') s.remember_graphics_char(r, c, *code);
      } else {
        s.put_char(r, c, code.value_or('?'), static_cast<std::uint8_t>(dump.attribute(r, c)));
      }
    }
  }
  const auto comma = dump.cursor().find(',');
  s.set_cursor(std::stoi(dump.cursor()), std::stoi(dump.cursor().substr(comma + 1)));
  s.set_cursor_visible(mode != "graphics");
  return s;
}

bool blank_row(const std::string& row) { return row.find_first_not_of(' ') == std::string::npos; }

// The dump's screen in 80 x 24: the dump's rows with one left out, that one
// blank (or the same as a row beside it), and the cursor on the prompt.
void check_in_24_rows(const HeadlessSession& session, const std::string& name) {
  SCOPED_TRACE(name);
  const Dump dump = session.dump(name);
  ASSERT_TRUE(dump.present());
  const Screen s = screen_of(session, name);
  TerminalRenderer renderer;
  std::string out;
  renderer.render(frame_of(s, CellSymbols::braille, {80, 24}), {80, 24}, out);
  EmulatedTerminal t(24, 80);
  t.feed(out);
  const int columns = s.columns();
  // Only the printed text of a graphics screen can be compared: a cell of
  // drawing stands for a blank, or for a printed rule character that a
  // drawing went over (the chart's dashes under its curves); where nothing
  // was printed, a picture's own words show as text.
  const auto drawing = [](char32_t ch) {
    return (ch >= 0x2580 && ch <= 0x259F) || (ch >= 0x2800 && ch <= 0x28FF) || ch == U'\u00B7' || ch == U'\u2219';
  };
  const auto rule = [](char32_t ch) {
    return ch == U' ' || ch == U'-' || ch == U'_' || ch == U'=' || ch == U'|' || ch == U'+' ||
           (ch >= 0x2500 && ch <= 0x259F);
  };
  // Whether the pixels of a cell are the glyph of the character.
  auto drawn_glyph = [&](int row, int col, char32_t ch) {
    const auto code = text::unicode_to_cp437(ch);
    if (!code) return false;
    const auto glyph = screen::glyph(*code);
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx)
        if (s.pixel((col - 1) * 8 + dx, (row - 1) * 8 + dy) !=
            (((glyph[static_cast<std::size_t>(dy)] >> (7 - dx)) & 1) != 0))
          return false;
    return true;
  };
  auto same_text = [&](int terminal_row, int dump_row) {
    // A screen of 40 columns in the middle of the 80.
    const auto shown = characters(t.row(terminal_row, 80))
                           .substr(static_cast<std::size_t>((80 - columns) / 2), static_cast<std::size_t>(columns));
    const auto printed = characters(dump.row(dump_row));
    if (printed.size() > shown.size()) return false;
    for (std::size_t c = 0; c < shown.size(); ++c) {
      const char32_t want = c < printed.size() ? printed[c] : U' ';
      if (shown[c] != want && !(drawing(shown[c]) && rule(want)) &&
          !(s.mode() == Mode::graphics && want == U' ' && drawn_glyph(dump_row, static_cast<int>(c) + 1, shown[c])))
        return false;
    }
    return true;
  };
  int left_out = 0;
  for (int out_row = 1; out_row <= 25 && left_out == 0; ++out_row) {
    bool same = true;
    for (int r = 1, tr = 1; r <= 25 && same; ++r) {
      if (r == out_row) continue;
      same = same_text(tr++, r);
    }
    if (same) left_out = out_row;
  }
  ASSERT_NE(left_out, 0) << "the rows are not the dump's with one left out";
  const bool repeats =
      (left_out > 1 && dump.row(left_out) == dump.row(left_out - 1) && dump.attributes.size() == 25 &&
       dump.attributes[static_cast<std::size_t>(left_out - 1)] ==
           dump.attributes[static_cast<std::size_t>(left_out - 2)]) ||
      (left_out < 25 && dump.row(left_out) == dump.row(left_out + 1) && dump.attributes.size() == 25 &&
       dump.attributes[static_cast<std::size_t>(left_out - 1)] == dump.attributes[static_cast<std::size_t>(left_out)]);
  EXPECT_TRUE(blank_row(dump.row(left_out)) || repeats) << "row " << left_out << " left out: " << dump.row(left_out);
  if (s.cursor_visible()) {
    const int row = std::stoi(dump.cursor());
    EXPECT_NE(row, left_out);
    EXPECT_EQ(t.cursor_row(), row < left_out ? row : row - 1);
    EXPECT_EQ(t.cursor_col(), s.cursor_col() + (80 - columns) / 2);
  }
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with the answers, a dump before each, and checks every
// dump.
void check_session(HeadlessSession& session, const std::vector<std::string>& answers,
                   const std::map<std::string, std::string>& environment = {}) {
  std::string keys;
  for (std::size_t i = 0; i < answers.size(); ++i) keys += "<dump step" + std::to_string(i) + ">" + answers[i];
  keys += "<dump last>";
  ASSERT_EQ(session.run(keys, "12-21-1994 10:00:00", environment), 0) << session.error_output();
  for (std::size_t i = 0; i < answers.size(); ++i) check_in_24_rows(session, "step" + std::to_string(i));
  // The screen after the last answer, if the program had not ended.
  if (session.dump("last").present()) check_in_24_rows(session, "last");
}

const fs::path bin = SOLTRAZA_BIN_DIR;
const fs::path data = fs::path(SOLTRAZA_SOURCE_DIR) / "data";

void put_data(HeadlessSession& session, std::initializer_list<const char*> names) {
  for (const char* name : names) session.put_file(name, file_text(data / name));
}

TEST(TerminalSession, FotcalcIn80x24) {
  if (!fs::exists(bin / "fotcalc")) GTEST_SKIP();
  HeadlessSession session("fotcalc");
  check_session(session, {"E\n", "V\n", "D\n", "2000\n", "S\n", "F\n", "N\n", "x\n", "3000\n"});
}

TEST(TerminalSession, MufIn80x24) {
  if (!fs::exists(bin / "muf")) GTEST_SKIP();
  HeadlessSession session("muf");
  put_data(session, {"QTH.DAT", "WOLF", "LATLONG", "MAPA.MUF", "mapab.pic", "MUF.PRE", "MUF.hlp"});
  check_session(session, {"x", "\n", "12\n", "15\n", "100\n", "1\n", "K\n", "\n", "<wait 2>T", "\n", "M", "\n"});
}

TEST(TerminalSession, OrbicaIn80x24) {
  if (!fs::exists(bin / "orbica")) GTEST_SKIP();
  HeadlessSession session("orbica");
  put_data(session, {"QTH.DAT", "WOLF", "mapab.pic"});
  check_session(session, {"\n", "12\n", "21\n", "10\n", "1\n", "F150\n", "<wait 60>"});
}

TEST(TerminalSession, SfilogIn80x24) {
  if (!fs::exists(bin / "sfilog")) GTEST_SKIP();
  HeadlessSession session("sfilog");
  fs::create_directories(session.work_dir() / "C" / "JQ");
  session.put_file("VAL.FS", " 140          12-14-1994\r\n 145          12-15-1994\r\n");
  check_session(session, {"152\n", "\n", "0\n"}, {{"SOLTRAZA_DRIVE_C", (session.work_dir() / "C").string()}});
}

TEST(TerminalSession, FluxmeanIn80x24) {
  if (!fs::exists(bin / "fluxmean")) GTEST_SKIP();
  HeadlessSession session("fluxmean");
  check_session(session, {"150\n", "151\n", "\n", "\n"});
}

}  // namespace
}  // namespace soltraza::display
