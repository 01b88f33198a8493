// fotcalc in the terminal display on a pseudo terminal, read back through a
// terminal emulator: the screen a person sees is the headless dump of the
// same answers, cell for cell and colour for colour, and the terminal is
// given back as it was found, at the end and after SIGTERM.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/display/tests/terminal_oracle.h"
#include "common/display/tests/terminal_pty.h"
#include "common/testing/headless_run.h"

namespace soltraza::display {
namespace {

using testing::PtyRun;
using testing::same_mode;

// Built from the build's binary folder, so the tests that use it skip when the program is missing
// instead of failing on the start.
const std::filesystem::path fotcalc = std::filesystem::path(SOLTRAZA_BIN_DIR) / "fotcalc";
// PtyRun sets TERM to xterm-256color and unsets COLORTERM before it applies this map, so a run
// with only these variables is on the 256 colour terminal. The clock is fixed.
const std::map<std::string, std::string> terminal_env{{"SOLTRAZA_DISPLAY", "terminal"},
                                                      {"SOLTRAZA_CLOCK", "12-21-1994 10:00:00"}};

// Rows count from 1, and only the first 80 columns are searched: on a wider terminal, text beyond
// them is not found.
bool shows(const testing::EmulatedTerminal& t, int row, const std::string& text) {
  return t.row(row, 80).find(text) != std::string::npos;
}

// For text whose row depends on the terminal's height: at 24 rows, what comes after the row left
// out moves up by one.
bool shows_anywhere(const testing::EmulatedTerminal& t, const std::string& text) {
  for (int r = 1; r <= t.rows(); ++r)
    if (t.row(r, t.columns()).find(text) != std::string::npos) return true;
  return false;
}

// Works on a copy, so terminal_env stays as it is for the other tests. An empty colorterm adds no
// variable, which leaves COLORTERM unset in the child rather than set to nothing.
std::map<std::string, std::string> environment_of(const testing::TerminalKind& kind) {
  auto environment = terminal_env;
  environment["TERM"] = kind.term;
  if (*kind.colorterm) environment["COLORTERM"] = kind.colorterm;
  return environment;
}

// The dump's row each terminal row shows: all 25, or at 24 rows all but one
// row, which must be blank (nothing to read is hidden).
std::vector<int> rows_shown(const testing::EmulatedTerminal& t, const ::soltraza::testing::Dump& dump) {
  std::vector<int> shown;
  if (t.rows() >= 25) {
    for (int r = 1; r <= 25; ++r) shown.push_back(r);
    return shown;
  }
  // Tries each dump row as the one left out and takes the first that makes the other 24 agree. Of
  // two equal neighbours, say blank rows 7 and 8, either would fit and 7 is taken.
  for (int out = 1; out <= 25; ++out) {
    shown.clear();
    bool same = true;
    for (int r = 1; r <= 25 && same; ++r) {
      if (r == out) continue;
      // The size of shown plus one is the terminal row being compared. With row 5 left out, dump
      // row 4 is compared with terminal row 4 and dump row 6 with terminal row 5.
      same = t.row(static_cast<int>(shown.size()) + 1, 80) == dump.row(r);
      shown.push_back(r);
    }
    if (same) {
      EXPECT_EQ(dump.row(out), std::string(80, ' ')) << "row " << out << " is left out";
      return shown;
    }
  }
  ADD_FAILURE() << "the rows are not the dump's with one left out";
  // An empty list makes the caller's check of the size stop the test before it indexes the rows.
  return {};
}

// One headless run gives the expected screen, then a fresh process is compared with it for each
// kind of terminal at both heights. The rows are matched first, because the colour, blink and
// cursor checks all need to know which dump row a terminal row shows.
TEST(TerminalPty, FotcalcShowsTheHeadlessScreenCellForCellInEveryKindOfTerminal) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  // The same answers as in the headless script below, with the carriage return that the Enter key
  // sends on a terminal.
  const std::string answers = "E\rV\rD\r2000\r";
  ::soltraza::testing::HeadlessSession headless("fotcalc");
  // The dump is asked for after the last answer and before any N, so it holds the screen with the
  // question about another calculation, which the terminal runs wait for too.
  ASSERT_EQ(headless.run("E\nV\nD\n2000\n<dump result>"), 0) << headless.error_output();
  const auto dump = headless.dump("result");
  ASSERT_TRUE(dump.present());
  for (const int rows : {25, 24}) {
    for (const auto& kind : testing::terminal_kinds) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(rows) + " rows");
      PtyRun run(fotcalc, headless.work_dir(), environment_of(kind), rows, 80);
      ASSERT_TRUE(run.started());
      auto& t = run.terminal();
      // No output reaches the emulator before read_until polls, so the palette is in place before
      // the first byte is shown.
      testing::set_up_as(t, kind);
      ASSERT_TRUE(run.read_until([](const auto& e) { return shows_anywhere(e, "SELECCIONA"); }));
      run.type(answers);
      ASSERT_TRUE(run.read_until([](const auto& e) { return shows_anywhere(e, "QUIERES OTRO CALCULO"); }));
      EXPECT_TRUE(t.alternate_screen());
      const auto shown = rows_shown(t, dump);
      ASSERT_EQ(static_cast<int>(shown.size()), rows);
      for (int tr = 1; tr <= rows; ++tr) {
        const int r = shown[static_cast<std::size_t>(tr - 1)];
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(t.row(tr, 80), dump.row(r));
        for (int c = 1; c <= 80; ++c) {
          const auto cell = t.cell(tr, c);
          const int a = dump.attribute(r, c);
          // The attribute byte holds the foreground in bits 0 to 3, the background in bits 4 to 6
          // and blink in bit 7. 0x9F is thus white (15) on blue (1), blinking. With 256 colours,
          // brown's green of 85 is shown by the nearest cube level, 95: a distance of 10, within
          // the tolerance of 12.
          ASSERT_LE(testing::channel_distance(cell.shown_foreground, testing::pc_rgb(a & 15)), kind.tolerance)
              << "column " << c << std::hex << " shows " << cell.shown_foreground;
          ASSERT_LE(testing::channel_distance(cell.shown_background, testing::pc_rgb((a >> 4) & 7)), kind.tolerance)
              << "column " << c << std::hex << " shows " << cell.shown_background;
          // On a kind that blinks by itself the attribute must be absent from all cells, also from
          // those whose dump has bit 7 set.
          ASSERT_EQ(cell.blink, (a & 0x80) != 0 && !kind.blinks_itself) << "column " << c;
        }
      }
      // The dump gives the cursor as "row,column"; stoi stops at the comma and yields the row.
      const int cursor_row = std::stoi(dump.cursor());
      int terminal_cursor_row = 0;
      for (int tr = 1; tr <= rows; ++tr)
        if (shown[static_cast<std::size_t>(tr - 1)] == cursor_row) terminal_cursor_row = tr;
      // Only the row is translated, the column is kept. If dump row 1 is left out, a cursor at
      // "12,30" is expected at "11,30". A cursor on the row left out would give row 0, which fails
      // the comparison.
      EXPECT_EQ(std::to_string(terminal_cursor_row) + dump.cursor().substr(dump.cursor().find(',')),
                std::to_string(t.cursor_row()) + "," + std::to_string(t.cursor_col()));
      EXPECT_TRUE(t.cursor_visible());

      run.type("N\r");
      const int status = run.wait_end();
      // wait_end gives up after 20 seconds and then returns a status that is not from the program,
      // so ended is checked before the status is decoded.
      ASSERT_TRUE(run.ended());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_FALSE(t.alternate_screen());
      EXPECT_TRUE(t.cursor_visible());
      // The mode can still be read here because PtyRun keeps its own descriptor of the slave side
      // open after the program has ended.
      EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
    }
  }
}

// Read in binary so that the bytes reach the work folder unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string data_file(const std::string& name) {
  std::ifstream in(std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TerminalPty, TheEntryScreenOfMufIsWhiteOnBlueInEveryKindOfTerminal) {
  const auto muf = std::filesystem::path(SOLTRAZA_BIN_DIR) / "muf";
  if (!std::filesystem::exists(muf)) GTEST_SKIP() << "muf is not built";
  for (const auto& kind : testing::terminal_kinds) {
    SCOPED_TRACE(kind.name);
    ::soltraza::testing::HeadlessSession folder("muf");
    for (const char* name : {"QTH.DAT", "WOLF", "LATLONG", "MUF.PRE", "MUF.hlp", "mapab.pic", "MAPA.MUF"})
      folder.put_file(name, data_file(name));
    PtyRun run(muf, folder.work_dir(), environment_of(kind));
    ASSERT_TRUE(run.started());
    auto& t = run.terminal();
    testing::set_up_as(t, kind);
    // The title picture (its frame in the top left corner), then any key.
    ASSERT_TRUE(run.read_until([](const auto& e) { return e.row(1, 3) == "⡏⠉⠉" || e.row(1, 3) == "█▀▀"; }));
    // Typed only once the picture is there, so that the key is an answer to the title and not to
    // something before it.
    run.type("x");
    ASSERT_TRUE(run.read_until([](const auto& e) { return shows(e, 3, "C A L C U L O S"); }));
    const auto title = t.cell(3, 17);  // the C of the title, white on blue
    EXPECT_EQ(title.ch, U'C');
    EXPECT_LE(testing::channel_distance(title.shown_foreground, testing::pc_rgb(15)), kind.tolerance)
        << std::hex << title.shown_foreground;
    EXPECT_LE(testing::channel_distance(title.shown_background, testing::pc_rgb(1)), kind.tolerance)
        << std::hex << title.shown_background;
    const auto outside = t.cell(10, 5);  // blue about the box
    EXPECT_LE(testing::channel_distance(outside.shown_background, testing::pc_rgb(1)), kind.tolerance)
        << std::hex << outside.shown_background;
    // Ends the program from the entry screen without answering its questions; wait_end then
    // collects the process.
    kill(run.pid(), SIGTERM);
    run.wait_end();
  }
}

TEST(TerminalPty, EndSignalsGiveTheTerminalBack) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  struct Case {
    int sig;
    bool crash;  // a fault of the program: no last screen printed
  };
  const Case cases[] = {
      {SIGTERM, false},   {SIGINT, false},  {SIGHUP, false},  {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false},
      {SIGVTALRM, false}, {SIGPROF, false}, {SIGXCPU, false}, {SIGIO, false},   {SIGPWR, false},  {SIGRTMIN, false},
      {SIGRTMAX, false},  {SIGSEGV, true},  {SIGABRT, true},  {SIGQUIT, true},  {SIGBUS, true},   {SIGFPE, true},
      {SIGILL, true},     {SIGTRAP, true},  {SIGSYS, true},
  };
  // Each signal ends its process, so each case gets a new folder, terminal and program.
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    PtyRun run(fotcalc, folder.work_dir(), terminal_env);
    ASSERT_TRUE(run.started());
    // The signal must come after the display has taken the terminal over, otherwise there would be
    // nothing to give back.
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 8, "SELECCIONA"); }));
    // Proves that the program did change the mode; without this the comparison after the end could
    // hold for a program that never touched it.
    EXPECT_FALSE(same_mode(run.mode_now(), run.mode_before()));
    kill(run.pid(), c.sig);
    const int status = run.wait_end();
    ASSERT_TRUE(run.ended());
    // The program has to die of the signal itself: an exit with a code, even after a proper
    // clean-up, would hide the cause from the parent and fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
    EXPECT_FALSE(run.terminal().alternate_screen());
    EXPECT_TRUE(run.terminal().cursor_visible());
    // For SIGHUP and the crashes nothing is asked about the text left on the main screen.
    if (c.sig != SIGHUP && !c.crash) {
      // The program's last screen is printed on the main screen.
      bool title = false;
      // All rows are searched, since the place of the printed screen depends on where the main
      // screen's cursor stood.
      for (int r = 1; r <= 25; ++r) title = title || shows(run.terminal(), r, "CALCULO DE LA FRECUENCIA");
      EXPECT_TRUE(title);
    }
  }
}

// SIGXFSZ and SIGPIPE end no program: the write they come with fails and
// is reported instead. The program goes on, and gives the terminal back at
// its end.
TEST(TerminalPty, SignalsOfAFailedWriteAreIgnored) {
  if (!std::filesystem::exists(fotcalc)) GTEST_SKIP() << "fotcalc is not built";
  // Both signals end a process by default. They are sent from outside here, without a failing
  // write, to test just how they are handled.
  for (const int sig : {SIGXFSZ, SIGPIPE}) {
    SCOPED_TRACE(strsignal(sig));
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    PtyRun run(fotcalc, folder.work_dir(), terminal_env);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 8, "SELECCIONA"); }));
    kill(run.pid(), sig);
    // The whole dialogue is typed after the signal, with N to the last question, so an exit status
    // of 0 shows that the program still reads and answers.
    run.type("E\rV\rD\r2000\rN\r");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_mode(run.mode_now(), run.mode_before()));
    EXPECT_FALSE(run.terminal().alternate_screen());
  }
}

// A save beyond the limit of file sizes (ulimit -f) is a failed write: the
// old log stays, the program says so on its last row and ends as usual.
TEST(TerminalPty, AWriteBeyondTheFileSizeLimitIsAFailedWrite) {
  const auto sfilog = std::filesystem::path(SOLTRAZA_BIN_DIR) / "sfilog";
  if (!std::filesystem::exists(sfilog)) GTEST_SKIP() << "sfilog is not built";
  ::soltraza::testing::HeadlessSession session("sfilog");
  std::string log;
  // Each line is 26 bytes, so 20000 of them make the 520 000 bytes that exceed the limit set
  // below.
  for (int i = 0; i < 20000; ++i) log += " 140          12-14-1994\r\n";
  session.put_file("VAL.FS", log);
  session.put_file("WOLF", "F140,12-14-1994\r\n");
  // Resource limits are inherited by the processes this one starts, so the test lowers its own.
  // Only the soft limit changes, which lets it be raised again without privileges.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  limited.rlim_cur = 100000;  // the log is 520 000 bytes; the dumps fit
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int status = session.run("152\n\n0\n");
  // Put back before the checks, so that neither their output nor later tests run under the small
  // limit.
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(status, 0) << session.error_output();
  // The old content must survive byte for byte: a log cut off at the limit would fail here.
  EXPECT_EQ(session.file("VAL.FS"), log);
  EXPECT_NE(session.final_dump().row(25).find("ERROR: NO SE PUDO GRABAR"), std::string::npos)
      << session.final_dump().row(25);
  EXPECT_NE(session.final_dump().row(25).find("VAL.FS"), std::string::npos) << session.final_dump().row(25);
}

// The signal goes to the process PtyRun started, while the screen shows the next level. The status
// is that of this outer process; the mode belongs to the terminal, which the processes on it
// share.
TEST(TerminalPty, AnEndingSignalDuringAChildProgramEndsBoth) {
  // There is no skip for a missing fixture: the exec would fail, the child would exit with 127 and
  // the first read_until would return false.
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
  // Closing the master side makes the kernel send SIGHUP to the session's leader, which the child
  // became through login_tty. From here on the run reads no output and only waits for the process.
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
  ASSERT_TRUE(
      run.read_until([](const auto& t) { return t.row(1, 60).starts_with("Se necesita una terminal de 80 x 24"); }));
  // The rest must be blank, so no part of the program's screen may show beside the notice.
  for (int r = 2; r <= 20; ++r) EXPECT_EQ(run.terminal().row(r, 60), std::string(60, ' ')) << "row " << r;
  // Typed blind, as the questions cannot be seen at this size; the exit status of 0 shows that the
  // answers were taken all the same.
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
  // The cursor is waited for as well as the text, because the rows and the cursor's column are
  // recorded next and must be those of the finished question.
  ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 10, "ESTACION DEL") && t.cursor_row() == 10; }));
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(run.terminal().row(r, 80));
  const int column_before = run.terminal().cursor_col();
  // One row below the least height of 24. The notice names columns first, so 23 rows and 80
  // columns read as 80 x 23.
  run.resize(23, 80);
  ASSERT_TRUE(run.read_until([](const auto& t) {
    return t.row(1, 80).starts_with("Se necesita una terminal de 80 x 24 (esta es de 80 x 23)");
  }));
  // A larger terminal shows the screen in its middle.
  run.resize(30, 100);
  // (The cursor is placed last: waited for with the rows.)
  EXPECT_TRUE(
      run.read_until([](const auto& t) { return shows(t, 5, "CALCULO DE LA FRECUENCIA") && t.cursor_row() == 12; }));
  // The 25 x 80 screen in 30 x 100 leaves (100 - 80) / 2 = 10 columns on each side and (30 - 25) /
  // 2 = 2 rows above, with the odd row below: it takes rows 3 to 27, and a cursor on row 10 moves
  // to row 12.
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(run.terminal().row(r + 2, 100),
              std::string(10, ' ') + before[static_cast<std::size_t>(r - 1)] + std::string(10, ' '))
        << "row " << r;
  // Row 1 lies above the centred screen and row 28 is the first below it; both must hold nothing
  // left over from the earlier sizes.
  EXPECT_EQ(run.terminal().row(1, 100), std::string(100, ' '));
  EXPECT_EQ(run.terminal().row(28, 100), std::string(100, ' '));
  EXPECT_EQ(run.terminal().cursor_col(), column_before + 10);
  // Goes on from the second question, since E was answered before the resizing.
  run.type("V\rD\r2000\rN\r");
  const int status = run.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The picture goes out as sixel only if the terminal reports it (attribute 4 in its answer), gives
// a cell size and has a row to spare below the 25. Each of the other cases lacks one of these and
// must get the graphic in text cells.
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
      {"sixel terminal without a row to spare, the cursor mode unknown", "\x1b[?62;4;22c", 25, 16, false},
      {"sixel terminal that gives no cell size", "\x1b[?62;4;22c", 26, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    // Cells are half as wide as high: 8 x 16 pixels make the 80 x 25 screen 640 x 400, the size
    // looked for in the sixel header. A height of 0 reports no pixel size at all.
    PtyRun run(fixture, folder.work_dir(), terminal_env, c.rows, 80, c.cell_height_px / 2, c.cell_height_px);
    // Has to be set before the first read_until, because the program's query is answered while its
    // output is being read.
    if (*c.device_attributes) run.answer_device_attributes(c.device_attributes);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 1, "PRUEBA DE TECLAS"); }));
    run.type("g");
    if (c.sixel) {
      // The picture is looked for in the raw bytes, where its header gives the exact size in
      // pixels.
      ASSERT_TRUE(
          run.read_until([&](const auto&) { return run.raw().find("\x1bP0;1;0q\"1;1;640;400") != std::string::npos; }));
    } else {
      ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 3, "GRAFICO LEGIBLE"); }));
      // ESC P opens a sixel picture, so it may not occur anywhere in the output so far.
      EXPECT_EQ(run.raw().find("\x1bP"), std::string::npos);
    }
    // Back in the text mode the cells are text again.
    run.type("t");
    // 116 is the code of the letter t, the second key typed after g.
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 5, "TECLA 116 N=2"); }));
    EXPECT_FALSE(shows(run.terminal(), 3, "GRAFICO"));
    run.type("q");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// A sixel terminal of 80 x 24 or 80 x 25 that knows the mode leaving the
// cursor beside a picture gets the picture over all its rows: the mode set
// before it and put back after it, the picture from the top left corner,
// 24 or 25 rows of cells high, and nothing that scrolls (no line feed, no
// index) while it is shown.
TEST(TerminalPty, SixelFillsA24Or25RowTerminalWithoutScrolling) {
  const auto fixture = std::filesystem::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture";
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(rows);
    ::soltraza::testing::HeadlessSession folder("fotcalc");
    // Cells of 10 x 20 pixels make the picture 800 wide and 480 or 500 high, for 24 or 25 rows.
    PtyRun run(fixture, folder.work_dir(), terminal_env, rows, 80, 10, 20);
    run.answer_device_attributes("\x1b[?62;4;22c");
    // The 2 in the report means that the mode is known and at present reset, so it can be set for
    // the picture.
    run.answer_sixel_cursor_mode("\x1b[?8452;2$y");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_until([](const auto& t) { return shows(t, 1, "PRUEBA DE TECLAS"); }));
    // Marks where the output after the key begins, so that start-up sequences cannot satisfy or
    // fail the searches below.
    const std::size_t before = run.raw().size();
    run.type("g");
    // The mode and the header are one string, so nothing may come between setting the mode and
    // starting the picture.
    const std::string picture = "\x1b[?8452h\x1bP0;1;0q\"1;1;800;" + std::to_string(rows * 20);
    ASSERT_TRUE(run.read_until([&](const auto&) { return run.raw().find(picture, before) != std::string::npos; }));
    ASSERT_TRUE(
        run.read_until([&](const auto&) { return run.raw().find("\x1b[?8452l", before) != std::string::npos; }));
    const std::string shown = run.raw().substr(before);
    const std::size_t at = shown.find(picture);
    // A sixel picture starts at the cursor, so the move to the top left corner has to come before
    // it.
    EXPECT_NE(shown.rfind("\x1b[1;1H", at), std::string::npos);
    // ESC and a backslash end the picture; what follows them does not belong to the bands counted
    // below.
    const std::size_t end = shown.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    // The sixel bands: one less graphics new line than bands of six.
    const std::string sixel = shown.substr(at, end - at);
    // The division rounds up: 480 pixels are 80 bands with 79 new lines, 500 are 84 with 83. One
    // more after the last band would move below the picture. The minus sign is no sixel data
    // character, so counting it is exact.
    EXPECT_EQ(static_cast<int>(std::count(sixel.begin(), sixel.end(), '-')), (rows * 20 + 5) / 6 - 1);
    // Line feed, index, next line and scroll up. The literals are split because D and E are
    // hexadecimal digits and would otherwise be read as part of the \x1b escape. The message
    // leaves out the first character, the escape, to stay readable.
    for (const std::string scrolls : {"\n",
                                      "\x1b"
                                      "D",
                                      "\x1b"
                                      "E",
                                      "\x1b[S"})
      EXPECT_EQ(shown.find(scrolls), std::string::npos) << "scrolls: " << scrolls.substr(1);
    // Quits while the picture is still shown, without going back to the text mode first.
    run.type("q");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace
}  // namespace soltraza::display
