#pragma once
// Kills and failures at each file call of an operation, through the seam of
// common/files: the operation is run again and again, stopped (SIGKILL, in a
// child process) or made to fail (here) at its first, second, ... file call,
// so a test can look at the files after each and see that every one holds its
// complete old or its complete new contents.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/files/file_calls.h"

namespace soltraza::testing {

// One file call of an operation, as the seam saw it.
struct SeenCall {
  files::FileCall call;
  std::filesystem::path path;
};

// The file calls the operation makes, in order, when nothing fails.
inline std::vector<SeenCall> file_calls_of(const std::function<void()>& operation) {
  std::vector<SeenCall> seen;
  files::set_file_call_hook([&](files::FileCall call, const std::filesystem::path& path) {
    seen.push_back({call, path});
    return 0;
  });
  operation();
  files::set_file_call_hook({});
  return seen;
}

// Runs the operation in a child process that is killed (SIGKILL) just before
// its file call number at (from 0) is made. True when it was killed there;
// false when the operation ended before making that many calls.
inline bool killed_at_file_call(long at, const std::function<void()>& operation) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (child == 0) {
    long seen = 0;
    files::set_file_call_hook([&](files::FileCall, const std::filesystem::path&) {
      if (seen++ == at) ::raise(SIGKILL);
      return 0;
    });
    try {
      operation();
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << "the operation ended with " << status;
  return false;
}

// Runs the operation here with its file call number at (from 0) failing with
// the error, the call not made. True when that call was reached.
inline bool failed_at_file_call(long at, int error, const std::function<void()>& operation) {
  long seen = 0;
  files::set_file_call_hook([&](files::FileCall, const std::filesystem::path&) { return seen++ == at ? error : 0; });
  operation();
  files::set_file_call_hook({});
  return seen > at;
}

// The name of the file a call works on: the file itself, or the one a
// temporary (".NAME.PID-N-R.tmp") stands for.
inline std::string file_of_call(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) {
    const std::string inner = name.substr(1, name.size() - 5);
    const auto dot = inner.rfind('.');
    if (dot != std::string::npos) return inner.substr(0, dot);
  }
  return name;
}

// The temporaries left in a folder (names starting with a dot, ending .tmp).
inline std::vector<std::string> temporaries_in(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
  }
  return found;
}

}  // namespace soltraza::testing
