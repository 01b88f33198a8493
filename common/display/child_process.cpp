#include "common/display/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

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

int run_and_wait(const console::ChildCommand& command, const std::vector<std::string>& environment,
                 int (*end_signal)(), void (*in_child)()) {
  std::vector<std::string> env_strings = environment;
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings{command.executable};
  arg_strings.insert(arg_strings.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw Fault(ErrorNumber::device_io_error, "fork failed");
  if (pid == 0) {
    if (in_child) in_child();
    execve(command.executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  bool passed_on = false;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    if (const int sig = end_signal(); sig != 0 && !passed_on) {
      kill(pid, sig);
      passed_on = true;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    throw Fault(ErrorNumber::file_not_found, "child program could not start");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace soltraza::display
