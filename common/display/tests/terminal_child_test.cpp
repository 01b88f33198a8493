// A program of the suite and its child on one terminal: the terminal belongs
// to whoever is in front, a child never outlives its parent, and an ending
// signal to the parent ends both at once, also while the user's shell runs.
// The program is the terminal fixture ("c" starts itself as a child, "s"
// the shell), started by a shell script that leads the session of a pseudo
// terminal, as a program started from the user's shell is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/display/tests/terminal_pty.h"
#include "common/testing/headless_run.h"

namespace soltraza::display {
namespace {

using testing::PtyRun;
using testing::same_mode;

const auto fixture = std::filesystem::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture";

bool shows(const testing::EmulatedTerminal& t, int row, const std::string& text) {
  return t.row(row, 80).find(text) != std::string::npos;
}

// Fields of /proc/PID/stat after the command name: state, parent, group,
// session, terminal, foreground group of the terminal.
struct ProcessInfo {
  bool exists = false;
  char state = '?';
  pid_t parent = 0, group = 0, terminal_group = 0;
};

ProcessInfo process_info(pid_t pid) {
  ProcessInfo info;
  std::string text;
  // A process that ends between the open and the read makes the read fail
  // (the standard library throws for it): it no longer exists.
  try {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    text.assign(std::istreambuf_iterator<char>(in), {});
  } catch (const std::exception&) {
    return info;
  }
  const auto end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return info;
  std::istringstream fields(text.substr(end_of_name + 2));
  long session = 0, tty = 0;
  fields >> info.state >> info.parent >> info.group >> session >> tty >> info.terminal_group;
  info.exists = static_cast<bool>(fields) && info.state != 'Z' && info.state != 'X';
  return info;
}

// The processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t candidate = static_cast<pid_t>(std::stol(name));
    const ProcessInfo info = process_info(candidate);
    if (info.exists && info.parent == pid) found.push_back(candidate);
  }
  return found;
}

// Waits a generous time for the condition; true when it holds.
bool eventually(const std::function<bool()>& condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::filesystem::path script(const std::filesystem::path& folder, const std::string& name, const std::string& body) {
  const auto path = folder / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The fixture started by a shell script in a folder of its own, with a shell
// that behaves alike on every machine (no start-up files).
struct Started {
  ::soltraza::testing::HeadlessSession folder{"fotcalc"};
  std::filesystem::path shell = script(folder.work_dir(), "shell.sh", "exec /bin/bash --norc --noprofile -i");
  PtyRun run{script(folder.work_dir(), "start.sh", "\"" + fixture.string() + "\"\nexit $?"),
             folder.work_dir(),
             {{"SOLTRAZA_DISPLAY", "terminal"},
              {"SOLTRAZA_CLOCK", "12-21-1994 10:00:00"},
              {"SHELL", shell.string()},
              {"HOME", folder.work_dir().string()},
              {"PS1", "SHELL-PROMPT$ "}}};
  pid_t program = 0;

  // The fixture's process, once it shows its first screen.
  bool start() {
    if (!run.started() || !run.read_until([](const auto& t) { return shows(t, 1, "NIVEL 0"); })) return false;
    const auto children = children_of(run.pid());
    if (children.size() != 1) return false;
    program = children[0];
    return true;
  }
  // The one child of the fixture, once it is in front on the terminal.
  pid_t child_in_front() {
    pid_t child = 0;
    eventually([&] {
      const auto children = children_of(program);
      child = children.size() == 1 ? children[0] : 0;
      return child != 0 && process_info(child).terminal_group == child;
    });
    return child;
  }
  bool ended(pid_t pid) {
    return eventually([&] { return !process_info(pid).exists; });
  }
};

const auto shows_prompt = [](const testing::EmulatedTerminal& t) {
  for (int r = 1; r <= 25; ++r)
    if (shows(t, r, "SHELL-PROMPT$")) return true;
  return false;
};

TEST(TerminalChild, AShellThatIsKilledGivesTheTerminalBackToTheProgram) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
  Started s;
  ASSERT_TRUE(s.start());
  s.run.type("s");
  const pid_t shell = s.child_in_front();
  ASSERT_GT(shell, 0);
  ASSERT_TRUE(s.run.read_until(shows_prompt));
  kill(shell, SIGKILL);
  // The program is in front again, and takes the keys.
  ASSERT_TRUE(eventually([&] { return process_info(s.program).terminal_group == process_info(s.program).group; }));
  ASSERT_TRUE(s.run.read_until([](const auto& t) { return shows(t, 1, "NIVEL 0"); }));
  s.run.type("x");
  ASSERT_TRUE(s.run.read_until([](const auto& t) { return shows(t, 5, "TECLA 120 N=2"); }));
  EXPECT_NE(process_info(s.program).state, 'T');
  s.run.type("q");
  const int status = s.run.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(same_mode(s.run.mode_now(), s.run.mode_before()));
}

TEST(TerminalChild, AShellLeftWithExitGivesTheTerminalBackToTheProgram) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
  Started s;
  ASSERT_TRUE(s.start());
  s.run.type("s");
  ASSERT_GT(s.child_in_front(), 0);
  ASSERT_TRUE(s.run.read_until(shows_prompt));
  s.run.type("exit\r");
  ASSERT_TRUE(s.run.read_until([](const auto& t) { return shows(t, 1, "NIVEL 0"); }));
  s.run.type("x");
  ASSERT_TRUE(s.run.read_until([](const auto& t) { return shows(t, 5, "TECLA 120 N=2"); }));
  s.run.type("q");
  EXPECT_EQ(s.run.wait_end(), 0);
}

TEST(TerminalChild, AnEndingSignalWhileTheShellRunsEndsBothAtOnce) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Started s;
    ASSERT_TRUE(s.start());
    s.run.type("s");
    const pid_t shell = s.child_in_front();
    ASSERT_GT(shell, 0);
    ASSERT_TRUE(s.run.read_until(shows_prompt));
    kill(s.program, sig);
    EXPECT_TRUE(s.ended(s.program));
    EXPECT_TRUE(s.ended(shell));
    s.run.wait_end();
    EXPECT_TRUE(same_mode(s.run.mode_now(), s.run.mode_before()));
  }
}

TEST(TerminalChild, AChildProgramNeverOutlivesItsParent) {
  for (const int sig : {SIGKILL, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    Started s;
    ASSERT_TRUE(s.start());
    s.run.type("c");
    ASSERT_TRUE(s.run.read_until([](const auto& t) { return shows(t, 1, "NIVEL 1"); }));
    const pid_t child = s.child_in_front();
    ASSERT_GT(child, 0);
    kill(s.program, sig);
    EXPECT_TRUE(s.ended(s.program));
    EXPECT_TRUE(s.ended(child));
  }
}

}  // namespace
}  // namespace soltraza::display
