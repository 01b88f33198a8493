#include "common/display/child_process.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string_view>

#include "common/display/ending_signals.h"
#include "common/text/fault.h"

extern char** environ;

namespace soltraza::display {

std::vector<std::string> child_environment(const std::vector<std::string>& replaced,
                                           const std::vector<std::string>& added,
                                           const console::ChildCommand& command) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool left_out = false;
    for (const auto& name : replaced) left_out = left_out || entry.starts_with(name + "=");
    if (!left_out) environment.emplace_back(entry);
  }
  environment.insert(environment.end(), added.begin(), added.end());
  for (const auto& [name, value] : command.environment) environment.push_back(name + "=" + value);
  return environment;
}

namespace {

// Makes the group the terminal's foreground; a program not in front may do
// so only with SIGTTOU held off.
void give_terminal(int terminal_fd, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  (void)tcsetpgrp(terminal_fd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// How long a child may take to end after the ending signal was passed on.
constexpr auto ending_grace = std::chrono::seconds(3);

// Waits for the child; false when the deadline passed first.
bool wait_until(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(10000);
  }
}

}  // namespace

int run_and_wait(const console::ChildCommand& command, const std::vector<std::string>& environment, int (*end_signal)(),
                 void (*in_child)(), int terminal_fd) {
  std::vector<std::string> env_strings = environment;
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings{command.executable};
  arg_strings.insert(arg_strings.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The terminal is handed to the child only when it is ours to hand.
  const bool in_front = terminal_fd >= 0 && tcgetpgrp(terminal_fd) == getpgrp();
  const int death_signal = command.interactive ? SIGHUP : SIGTERM;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw Fault(ErrorNumber::device_io_error, "fork failed");
  if (pid == 0) {
    // Ends with its parent; a parent already gone before that was armed
    // ends it at once.
    prctl(PR_SET_PDEATHSIG, death_signal);
    if (getppid() != parent) _exit(128 + death_signal);
    if (in_front) {
      setpgid(0, 0);
      give_terminal(terminal_fd, getpid());
    }
    // The signals this program ignores are the child's to take.
    for (const int sig : ignored_signals) signal(sig, SIG_DFL);
    if (in_child) in_child();
    execve(command.executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // Set on both sides, so that neither waits for the other.
  if (in_front) {
    setpgid(pid, pid);
    give_terminal(terminal_fd, pid);
  }
  const pid_t target = in_front ? -pid : pid;
  int status = 0;
  bool passed_on = false;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;
    const int sig = end_signal();
    if (sig == 0 || passed_on) continue;
    passed_on = true;
    // A shell ignores SIGTERM and SIGINT; SIGHUP ends it and its jobs.
    kill(target, command.interactive ? SIGHUP : sig);
    kill(target, SIGCONT);
    if (!wait_until(pid, status, std::chrono::steady_clock::now() + ending_grace)) {
      kill(target, SIGKILL);
      continue;
    }
    break;
  }
  if (in_front) give_terminal(terminal_fd, getpgrp());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    throw Fault(ErrorNumber::file_not_found, "child program could not start");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace soltraza::display
