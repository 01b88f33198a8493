// Programs in the terminal display inside a real terminal (tmux): answers
// and function keys typed with send-keys, the pane read back, and the
// terminal's mode (stty -g) the same before and after, at the end and after
// SIGTERM. Skipped where tmux is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "common/display/tests/standard_palette.h"
#include "common/testing/checks.h"
#include "common/testing/headless_run.h"
#include "common/testing/tmux_pane.h"

namespace soltraza::display {
namespace {

namespace fs = std::filesystem;
const fs::path fotcalc = fs::path(SOLTRAZA_BIN_DIR) / "fotcalc";
// parent_path drops the last component, so the fixture is looked for in a tests directory beside
// the programs' own. A bin directory given with a trailing slash would lose just the slash, and
// the path would then point inside it.
const fs::path fixture = fs::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture";

// A file that cannot be opened reads as an empty string rather than an error; the caller has to
// notice through its comparison.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using ::soltraza::testing::have_tmux;
using ::soltraza::testing::TmuxPane;
using ::soltraza::testing::trimmed;

// Shell-style NAME=value words with a space between them, so a test can append another, as the
// shell test does with SHELL. The clock value holds a space itself and needs its quotes.
const std::string terminal_variables = "SOLTRAZA_DISPLAY=terminal SOLTRAZA_CLOCK='12-21-1994 10:00:00'";

// The same four answers go to a headless run and to the pane, and the headless dump is what the
// pane's 25 rows are held against. Both stop at the question for another calculation, so the
// answers here must stay the same in both places.
TEST(TerminalTmux, FotcalcAnswersAndTheTerminalIsGivenBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession headless("fotcalc");
  ASSERT_EQ(headless.run("E\nV\nD\n2000\n<dump result>"), 0) << headless.error_output();
  const auto dump = headless.dump("result");

  TmuxPane pane(headless.work_dir(), fotcalc, terminal_variables);
  // Typing starts once the first question is on the screen, so the keys do not arrive before the
  // program is there to read them.
  ASSERT_TRUE(pane.wait_for_text("SELECCIONA LA CAPA"));
  pane.keys("E Enter V Enter D Enter 2000 Enter");
  ASSERT_TRUE(pane.wait_for_text("QUIERES OTRO CALCULO"));
  const auto rows = pane.rows();
  // Rows of the pane count from 0 and those of the dump from 1: dump row 25 is rows[24].
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], trimmed(dump.row(r))) << "row " << r;
  pane.keys("N Enter");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_NE(pane.capture().find("status=0"), std::string::npos);
  // Two empty modes would compare equal, so without this check the next one could pass with
  // nothing read.
  EXPECT_FALSE(pane.mode_before().empty());
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalTmux, SigtermEndsTheProgramWithTheTerminalGivenBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  // The headless session is not run here; it lends the pane its working directory.
  TmuxPane pane(folder.work_dir(), fotcalc, terminal_variables);
  ASSERT_TRUE(pane.wait_for_text("SELECCIONA LA CAPA"));
  pane.keys("F Enter");
  ASSERT_TRUE(pane.wait_for_text("ESTACION DEL"));
  // The signal comes while the program waits at its second question, in the middle of a session,
  // not at an orderly end.
  ASSERT_EQ(kill(pane.program_pid(), SIGTERM), 0);
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  const std::string after = pane.capture();
  // A shell reports a death by signal as 128 plus its number: 128 + 15 for SIGTERM.
  EXPECT_NE(after.find("status=143"), std::string::npos) << after;
  // The last screen stays readable above the prompt.
  EXPECT_NE(after.find("SELECCIONA LA CAPA IONOSFERICA PARA REBOTE (E-F-F1-F2)? F"), std::string::npos) << after;
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalTmux, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    int sig;
    const char* status;  // what the pane's script says of the end
  };
  // The statuses are 128 plus the Linux numbers: 10, 14 and 26 give 138, 142 and 154. SIGRTMIN is
  // not a constant in glibc but a value asked for at run time, so its text stays empty here and is
  // built at the check. An empty text must not reach find, which would match it anywhere.
  const Case cases[] = {
      {SIGUSR1, "status=138"},
      {SIGALRM, "status=142"},
      {SIGVTALRM, "status=154"},
      {SIGRTMIN, ""},
      // Ignored: the program goes on and is ended with its own answer.
      {SIGXFSZ, "status=0"},
      {SIGPIPE, "status=0"},
  };
  // A fresh pane for each signal, since most of them end the program.
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    TmuxPane pane(folder.work_dir(), fotcalc, terminal_variables);
    ASSERT_TRUE(pane.wait_for_text("SELECCIONA LA CAPA"));
    ASSERT_EQ(kill(pane.program_pid(), c.sig), 0);
    // A program that ignored the signal still waits at its first question; without these answers
    // it would not end and pane-done would not come.
    if (c.sig == SIGXFSZ || c.sig == SIGPIPE) pane.keys("E Enter V Enter D Enter 2000 Enter N Enter");
    ASSERT_TRUE(pane.wait_for_text("pane-done"));
    const std::string after = pane.capture();
    EXPECT_NE(after.find(c.sig == SIGRTMIN ? "status=" + std::to_string(128 + SIGRTMIN) : c.status), std::string::npos)
        << after;
    EXPECT_EQ(pane.mode_after(), pane.mode_before());
    // Ended by the signal, its last screen printed on the main screen.
    if (c.sig != SIGXFSZ && c.sig != SIGPIPE) {
      EXPECT_NE(after.find("SELECCIONA LA CAPA"), std::string::npos) << after;
    }
  }
}

TEST(TerminalTmux, FunctionKeysArrowsEscAndSpanishLetters) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  TmuxPane pane(folder.work_dir(), fixture, terminal_variables);
  ASSERT_TRUE(pane.wait_for_text("PRUEBA DE TECLAS ñ ░▒▓"));
  struct Case {
    const char* keys;
    const char* shown;
  };
  // N counts the keys the fixture has received, so the order matters: a case put in the middle
  // shifts the N of those after it, and a key lost or read twice shows in the next one. Function
  // keys and arrows come as 0 and a second number, the others as one number; ñ is 164, its place
  // in code page 437.
  const Case cases[] = {
      {"F1", "TECLA 0;59 N=1"},   {"F2", "TECLA 0;60 N=2"},   {"F10", "TECLA 0;68 N=3"},  {"Up", "TECLA 0;72 N=4"},
      {"Left", "TECLA 0;75 N=5"}, {"Home", "TECLA 0;71 N=6"}, {"Escape", "TECLA 27 N=7"}, {"ñ", "TECLA 164 N=8"},
      {"Enter", "TECLA 13 N=9"},  {"BSpace", "TECLA 8 N=10"}, {"x", "TECLA 120 N=11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    pane.keys(c.keys);
    // Not fatal, so that one key that fails still lets the rest be tried.
    EXPECT_TRUE(pane.wait_for_text(c.shown)) << pane.capture();
  }
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalTmux, GraphicsScreenIsLegible) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  TmuxPane pane(folder.work_dir(), fixture, terminal_variables);
  ASSERT_TRUE(pane.wait_for_text("PRUEBA DE TECLAS"));
  pane.keys("g");
  ASSERT_TRUE(pane.wait_for_text("GRAFICO LEGIBLE"));
  const auto rows = pane.rows();
  // The text where it was printed; the frame as block or braille cells.
  const auto at = rows[2].find("GRAFICO LEGIBLE");
  // Fatal because the position is used for substr next.
  ASSERT_NE(at, std::string::npos) << rows[2];
  // find gives a position in bytes, and a braille or block cell takes three bytes in UTF-8, so the
  // column is counted in characters: 29 before the text put it at column 30.
  EXPECT_EQ(::soltraza::testing::utf8_length(rows[2].substr(0, at)), 29u) << rows[2];
  // ⠉ has just the two top dots of its cell and ⣀ just the two bottom ones, so the two checks
  // place the frame's lines at the very edges of the picture.
  EXPECT_NE(rows[0].find("⠉⠉⠉"), std::string::npos) << rows[0];
  EXPECT_NE(rows[24].find("⣀⣀⣀"), std::string::npos) << rows[24];  // the bottom line, drawn (no _ read into it)
  // The filled block light, as the PC shows it.
  const auto cells = pane.cells();
  // Row 17, columns 61 to 70, counted from 1; the cells are indexed from 0.
  for (int c = 61; c <= 70; ++c) {
    const std::uint32_t rgb = testing::shown_background(cells[16][static_cast<std::size_t>(c - 1)]);
    // The colour is packed as 0xRRGGBB, and each of its three parts must reach 0xC0.
    EXPECT_TRUE((rgb >> 16) >= 0xC0 && ((rgb >> 8) & 0xFF) >= 0xC0 && (rgb & 0xFF) >= 0xC0)
        << c << ": " << std::hex << rgb;
  }
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalTmux, AChildProgramGetsTheTerminalAndThenTheParentTakesItBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  TmuxPane pane(folder.work_dir(), fixture, terminal_variables);
  ASSERT_TRUE(pane.wait_for_text("NIVEL 0"));
  pane.keys("c");
  // F1 must wait for the child's screen, or the parent might read it. The child counts its own
  // keys, so its first one is N=1 again.
  ASSERT_TRUE(pane.wait_for_text("NIVEL 1"));
  pane.keys("F1");
  ASSERT_TRUE(pane.wait_for_text("TECLA 0;59 N=1"));
  pane.keys("q");
  // The parent's screen drawn again in full, its keys working.
  ASSERT_TRUE(pane.wait_for([](const std::string& p) {
    // 99 is the c that started the child, counted by the parent as its first key. F2 below is then
    // its second, which also shows that the child's F1 and q did not reach the parent.
    return p.find("NIVEL 0") != std::string::npos && p.find("TECLA 99 N=1") != std::string::npos;
  })) << pane.capture();
  pane.keys("F2");
  ASSERT_TRUE(pane.wait_for_text("TECLA 0;60 N=2"));
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalTmux, TheShellGetsTheTerminalAsItWasFound) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  // A plain sh whatever the user's own shell is, as the wait below looks for a $ or # prompt.
  TmuxPane pane(folder.work_dir(), fixture, terminal_variables + " SHELL=/bin/sh");
  ASSERT_TRUE(pane.wait_for_text("NIVEL 0"));
  pane.keys("s");
  // Typed only once the shell shows its prompt on the main screen.
  ASSERT_TRUE(pane.wait_for([](const std::string& p) {
    // The fixture's text must be gone too: a $ or # counts as the prompt once the program's screen
    // has been left.
    return p.find("NIVEL 0") == std::string::npos && p.find_first_of("$#") != std::string::npos;
  })) << pane.capture();
  // The single quotes keep the line in one piece and its $((6*7)) unexpanded until the pane's
  // shell runs it. The typed line therefore does not contain shell-42; just its output does, and
  // by then stty has written its file.
  pane.keys("'stty -g > stty-shell; echo shell-$((6*7))' Enter");
  ASSERT_TRUE(pane.wait_for_text("shell-42"));
  pane.keys("exit Enter");
  ASSERT_TRUE(pane.wait_for([](const std::string& p) {
    return p.find("NIVEL 0") != std::string::npos && p.find("TECLA 115 N=1") != std::string::npos;
  })) << pane.capture();
  // What the shell printed must not be left on the screen the program draws again.
  EXPECT_EQ(pane.capture().find("shell-42"), std::string::npos);
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_EQ(read_file(folder.work_dir() / "stty-shell"), pane.mode_before());
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

}  // namespace
}  // namespace soltraza::display
