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

#include "common/testing/headless_run.h"

namespace soltraza::display {
namespace {

namespace fs = std::filesystem;
const fs::path fotcalc = fs::path(SOLTRAZA_BIN_DIR) / "fotcalc";
const fs::path fixture = fs::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture";

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool have_tmux() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

// One tmux server of our own with one pane of 80 x 25 running a shell
// script: the mode before, the program (its pid in a file), its status, the
// mode after.
class TmuxPane {
 public:
  TmuxPane(const fs::path& folder, const fs::path& program, const std::string& variables)
      : folder_(folder), socket_("soltraza-terminal-" + std::to_string(getpid())) {
    const fs::path script = folder_ / "pane.sh";
    std::ofstream(folder_ / "program.sh") << "echo $$ > program.pid\n"
                                          << "exec env " << variables << " " << quoted(program.string()) << "\n";
    std::ofstream(script) << "trap 'echo interrupted' INT\n"
                          << "cd " << quoted(folder_.string()) << "\n"
                          << "stty -g > stty-before\n"
                          << "sh program.sh\n"
                          << "echo status=$?\n"
                          << "stty -g > stty-after\n"
                          << "echo pane-done\n"
                          << "sleep 600\n";
    tmux("new-session -d -x 80 -y 25 -e TERM=xterm-256color " + quoted("sh " + script.string()));
  }
  ~TmuxPane() { tmux("kill-server"); }

  std::string tmux(const std::string& args) const {
    return output_of("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  void keys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
  std::string capture() const { return tmux("capture-pane -p -t 0"); }
  // The pane's rows (tmux leaves out trailing blanks).
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream in(capture());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    out.resize(25);
    return out;
  }
  bool wait_for(const std::function<bool(const std::string&)>& condition) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      if (condition(capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&](const std::string& pane) { return pane.find(text) != std::string::npos; });
  }
  pid_t program_pid() const { return static_cast<pid_t>(std::atoi(read_file(folder_ / "program.pid").c_str())); }
  std::string mode_before() const { return read_file(folder_ / "stty-before"); }
  std::string mode_after() const { return read_file(folder_ / "stty-after"); }

 private:
  fs::path folder_;
  std::string socket_;
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const std::string terminal_variables = "SOLTRAZA_DISPLAY=terminal SOLTRAZA_CLOCK='12-21-1994 10:00:00'";

TEST(TerminalTmux, FotcalcAnswersAndTheTerminalIsGivenBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession headless("fotcalc");
  ASSERT_EQ(headless.run("E\nV\nD\n2000\n<dump result>"), 0) << headless.error_output();
  const auto dump = headless.dump("result");

  TmuxPane pane(headless.work_dir(), fotcalc, terminal_variables);
  ASSERT_TRUE(pane.wait_for_text("SELECCIONA LA CAPA"));
  pane.keys("E Enter V Enter D Enter 2000 Enter");
  ASSERT_TRUE(pane.wait_for_text("QUIERES OTRO CALCULO"));
  const auto rows = pane.rows();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], trimmed(dump.row(r))) << "row " << r;
  pane.keys("N Enter");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_NE(pane.capture().find("status=0"), std::string::npos);
  EXPECT_FALSE(pane.mode_before().empty());
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalTmux, SigtermEndsTheProgramWithTheTerminalGivenBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fotcalc");
  TmuxPane pane(folder.work_dir(), fotcalc, terminal_variables);
  ASSERT_TRUE(pane.wait_for_text("SELECCIONA LA CAPA"));
  pane.keys("F Enter");
  ASSERT_TRUE(pane.wait_for_text("ESTACION DEL"));
  ASSERT_EQ(kill(pane.program_pid(), SIGTERM), 0);
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  const std::string after = pane.capture();
  EXPECT_NE(after.find("status=143"), std::string::npos) << after;
  // The last screen stays readable above the prompt.
  EXPECT_NE(after.find("SELECCIONA LA CAPA IONOSFERICA PARA REBOTE (E-F-F1-F2)? F"), std::string::npos) << after;
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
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
  const Case cases[] = {
      {"F1", "TECLA 0;59 N=1"},    {"F2", "TECLA 0;60 N=2"},   {"F10", "TECLA 0;68 N=3"},
      {"Up", "TECLA 0;72 N=4"},    {"Left", "TECLA 0;75 N=5"}, {"Home", "TECLA 0;71 N=6"},
      {"Escape", "TECLA 27 N=7"},  {"ñ", "TECLA 164 N=8"},     {"Enter", "TECLA 13 N=9"},
      {"BSpace", "TECLA 8 N=10"},  {"x", "TECLA 120 N=11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    pane.keys(c.keys);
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
  ASSERT_NE(at, std::string::npos) << rows[2];
  EXPECT_EQ(::soltraza::testing::utf8_length(rows[2].substr(0, at)), 29u) << rows[2];
  EXPECT_NE(rows[0].find("⠉⠉⠉"), std::string::npos) << rows[0];
  EXPECT_NE(rows[24].find("⣀⣀⣀"), std::string::npos) << rows[24];  // the bottom line, drawn (no _ read into it)
  EXPECT_NE(rows[16].find("████"), std::string::npos) << rows[16];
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
  ASSERT_TRUE(pane.wait_for_text("NIVEL 1"));
  pane.keys("F1");
  ASSERT_TRUE(pane.wait_for_text("TECLA 0;59 N=1"));
  pane.keys("q");
  // The parent's screen drawn again in full, its keys working.
  ASSERT_TRUE(pane.wait_for([](const std::string& p) {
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
  TmuxPane pane(folder.work_dir(), fixture, terminal_variables + " SHELL=/bin/sh");
  ASSERT_TRUE(pane.wait_for_text("NIVEL 0"));
  pane.keys("s");
  // Typed only once the shell shows its prompt on the main screen.
  ASSERT_TRUE(pane.wait_for([](const std::string& p) {
    return p.find("NIVEL 0") == std::string::npos &&
           p.find_first_of("$#") != std::string::npos;
  })) << pane.capture();
  pane.keys("'stty -g > stty-shell; echo shell-$((6*7))' Enter");
  ASSERT_TRUE(pane.wait_for_text("shell-42"));
  pane.keys("exit Enter");
  ASSERT_TRUE(pane.wait_for([](const std::string& p) {
    return p.find("NIVEL 0") != std::string::npos && p.find("TECLA 115 N=1") != std::string::npos;
  })) << pane.capture();
  EXPECT_EQ(pane.capture().find("shell-42"), std::string::npos);
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_EQ(read_file(folder.work_dir() / "stty-shell"), pane.mode_before());
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

}  // namespace
}  // namespace soltraza::display
