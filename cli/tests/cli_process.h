#pragma once
// Runs the launcher's command program (build/bin/soltraza-cli) as a user
// would: arguments, environment and a folder in, status, standard output
// and standard error out.
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/testing/program_command.h"

namespace soltraza::cli_test {

// status is the exit code, or 128 plus the signal number; it stays -1 if the pipes could not be
// made. The child itself exits with 126 when it cannot enter dir and 127 when the program cannot
// be started.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string cli_program() { return std::string(SOLTRAZA_BIN_DIR) + "/soltraza-cli"; }

// Runs a command line of this machine (command[0] a path) in dir;
// environment entries are set (an empty value unsets the variable); input
// goes to standard input. Bound by permissions, a command run by root runs
// without the capabilities that pass over permission bits, so that a file
// of mode 000 is unreadable to it too.
inline ProcessResult run_command_line(std::vector<std::string> command, const std::filesystem::path& dir = ".",
                                      const std::map<std::string, std::string>& environment = {},
                                      const std::string& input = {}, bool bound_by_permissions = false) {
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (::pipe(out_pipe) || ::pipe(err_pipe) || ::pipe(in_pipe)) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (bound_by_permissions && ::geteuid() == 0 &&
        (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
      ::_exit(125);
    for (const auto& [name, value] : environment) {
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_pipe[0]);
  // The input is small: written at once, then closed.
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = ::write(in_pipe[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(in_pipe[1]);
  ProcessResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[65536];
  while (open_fds > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Runs a program of the build (through the emulator of a cross build) with args.
inline ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& dir = ".",
                                 const std::map<std::string, std::string>& environment = {},
                                 const std::string& input = {}, bool bound_by_permissions = false) {
  std::vector<std::string> command = testing::program_command(program);
  command.insert(command.end(), args.begin(), args.end());
  return run_command_line(std::move(command), dir, environment, input, bound_by_permissions);
}

inline ProcessResult run_cli(const std::vector<std::string>& args, const std::filesystem::path& dir = ".",
                             const std::map<std::string, std::string>& environment = {}, const std::string& input = {},
                             bool bound_by_permissions = false) {
  return run_process(cli_program(), args, dir, environment, input, bound_by_permissions);
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  // A final line feed adds no empty line, but one in the middle counts: "a\n\nb\n" gives "a", ""
  // and "b".
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The comma-separated fields of a CSV line without quotes.
inline std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted) {
      fields.push_back(field);
      field.clear();
    } else
      field += c;
  }
  fields.push_back(field);
  return fields;
}

}  // namespace soltraza::cli_test
