// fotcalc in the terminal display on a pseudo terminal, read back through a
// terminal emulator: the screen a person sees is the headless dump of the
// same answers, cell for cell and colour for colour, and the terminal is
// given back as it was found, at the end and after SIGTERM.
#include <gtest/gtest.h>

#include <vector>

#include "common/display/tests/terminal_pty.h"
#include "common/testing/headless_run.h"

namespace soltraza::display {
namespace {

using testing::PtyRun;
using testing::same_mode;

const std::filesystem::path fotcalc = std::filesystem::path(SOLTRAZA_BIN_DIR) / "fotcalc";
const std::map<std::string, std::string> terminal_env{{"SOLTRAZA_DISPLAY", "terminal"},
                                                      {"SOLTRAZA_CLOCK", "12-21-1994 10:00:00"}};

bool shows(const testing::EmulatedTerminal& t, int row, const std::string& text) {
  return t.row(row, 80).find(text) != std::string::npos;
}

TEST(TerminalPty, FotcalcShowsTheHeadlessScreenCellForCell) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  const std::string answers = "E\rV\rD\r2000\r";
  ::soltraza::testing::HeadlessSession headless("fotcalc");
  ASSERT_EQ(headless.run("E\nV\nD\n2000\n<dump result>"), 0) << headless.error_output();
  const auto dump = headless.dump("result");
  ASSERT_TRUE(dump.present());

  PtyRun run(fotcalc, headless.work_dir(), terminal_env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 8, "SELECCIONA"); }));
  run.type(answers);
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 21, "QUIERES OTRO CALCULO"); }));
  auto& t = run.terminal();
  EXPECT_TRUE(t.alternate_screen());
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(t.row(r, 80), dump.row(r));
    for (int c = 1; c <= 80; ++c) {
      const auto cell = t.cell(r, c);
      const int a = dump.attribute(r, c);
      ASSERT_EQ(cell.foreground, a & 15) << "column " << c;
      ASSERT_EQ(cell.background, (a >> 4) & 7) << "column " << c;
      ASSERT_EQ(cell.blink, (a & 0x80) != 0) << "column " << c;
    }
  }
  EXPECT_EQ(std::to_string(t.cursor_row()) + "," + std::to_string(t.cursor_col()), dump.cursor());
  EXPECT_TRUE(t.cursor_visible());

  run.type("N\r");
  const int status = run.wait_end();
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(t.alternate_screen());
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
}

TEST(TerminalPty, EndSignalsGiveTheTerminalBack) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    PtyRun run(fotcalc, folder.work_dir(), terminal_env);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 8, "SELECCIONA"); }));
    EXPECT_FALSE(same_mode(run.mode_now(), run.mode_before()));
    kill(run.pid(), sig);
    const int status = run.wait_end();
    ASSERT_TRUE(run.ended());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
    EXPECT_FALSE(run.terminal().alternate_screen());
    EXPECT_TRUE(run.terminal().cursor_visible());
    if (sig == SIGTERM || sig == SIGINT) {
      // The program's last screen is printed on the main screen.
      bool title = false;
      for (int r = 1; r <= 25; ++r) title = title || shows(run.terminal(), r, "CALCULO DE LA FRECUENCIA");
      EXPECT_TRUE(title);
    }
  }
}

TEST(TerminalPty, AnEndingSignalDuringAChildProgramEndsBoth) {
  const auto fixture = std::filesystem::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  PtyRun run(fixture, folder.work_dir(), terminal_env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 1, "NIVEL 0"); }));
  run.type("c");
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 1, "NIVEL 1"); }));
  kill(run.pid(), SIGTERM);
  const int status = run.wait_end();
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
}

TEST(TerminalPty, ATerminalThatGoesAwayEndsTheProgram) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  PtyRun run(fotcalc, folder.work_dir(), terminal_env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 8, "SELECCIONA"); }));
  run.hang_up();
  const int status = run.wait_end();
  ASSERT_TRUE(run.ended());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
}

TEST(TerminalPty, ATerminalTooSmallShowsTheNoticeAndTheProgramGoesOn) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  PtyRun run(fotcalc, folder.work_dir(), terminal_env, 20, 60);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.read_until([](const auto& t) { return t.row(1, 60).starts_with("Se necesita una terminal de 80 x 25"); }));
  for (int r = 2; r <= 20; ++r) EXPECT_EQ(run.terminal().row(r, 60), std::string(60, ' ')) << "row " << r;
  run.type("E\rV\rD\r2000\rN\r");
  const int status = run.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
}

TEST(TerminalPty, AResizedTerminalGetsTheNoticeThenTheWholeScreenAgain) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  PtyRun run(fotcalc, folder.work_dir(), terminal_env);
  ASSERT_TRUE(run.started());
  run.type("E\r");
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 10, "ESTACION DEL"); }));
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(run.terminal().row(r, 80));
  run.resize(24, 80);
  ASSERT_TRUE(run.read_until([](const auto& t) { return t.row(1, 80).starts_with("Se necesita una terminal de 80 x 25 (esta es de 80 x 24)"); }));
  run.resize(30, 100);
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 3, "CALCULO DE LA FRECUENCIA"); }));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.terminal().row(r, 80), before[static_cast<std::size_t>(r - 1)]) << "row " << r;
  EXPECT_EQ(run.terminal().row(26, 100), std::string(100, ' '));
  EXPECT_EQ(run.terminal().row(3, 100).substr(80), std::string(20, ' '));
  EXPECT_EQ(run.terminal().cursor_row(), 10);
  run.type("V\rD\r2000\rN\r");
  const int status = run.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalPty, PixelsAsSixelOnlyForATerminalThatSaysItHasThem) {
  const auto fixture = std::filesystem::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture";
  struct Case {
    const char* terminal;
    const char* device_attributes;  // the terminal's answer; empty: the emulator's own
    int rows;
    int cell_height_px;
    bool sixel;
  };
  const Case cases[] = {
      {"plain terminal", "", 26, 16, false},
      {"sixel terminal", "\x1b[?62;4;22c", 26, 16, true},
      {"sixel terminal without a row to spare", "\x1b[?62;4;22c", 25, 16, false},
      {"sixel terminal that gives no cell size", "\x1b[?62;4;22c", 26, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    PtyRun run(fixture, folder.work_dir(), terminal_env, c.rows, 80, c.cell_height_px / 2, c.cell_height_px);
    if (*c.device_attributes) run.answer_device_attributes(c.device_attributes);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 1, "PRUEBA DE TECLAS"); }));
    run.type("g");
    if (c.sixel) {
      ASSERT_TRUE(run.read_until([&](const auto&) { return run.raw().find("\x1bP0;1;0q\"1;1;640;400") != std::string::npos; }));
    } else {
      ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 3, "GRAFICO LEGIBLE"); }));
      EXPECT_EQ(run.raw().find("\x1bP"), std::string::npos);
    }
    // Back in the text mode the cells are text again.
    run.type("t");
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 5, "TECLA 116 N=2"); }));
    EXPECT_FALSE(shows(run.terminal(), 3, "GRAFICO"));
    run.type("q");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace
}  // namespace soltraza::display
