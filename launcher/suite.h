#pragma once
// The suite's one executable holds every program: it is installed once, and
// each program is a link to it by the program's name (libexec/soltraza/muf),
// so the programs share one copy of the libraries and of the C++ runtime.
#include <span>
#include <string_view>

namespace soltraza::launcher {

// A program of the executable: the name it is started by and its main.
struct NamedMain {
  std::string_view name;
  int (*main)(int argc, char** argv);
};

// The name the executable was started by: the last part of argv[0].
std::string_view called_name(int argc, char** argv);

// Runs the main whose name is the last part of argv[0] and returns its
// status; for a name none has, one line on standard error and status 2.
int run_named(std::span<const NamedMain> mains, int argc, char** argv);

}  // namespace soltraza::launcher
