#pragma once
// soltraza, the command a user types: a program of the suite (muf by
// default) started in the user's data folder, or a command without screens
// with that folder as its data folder. The folder is filled with the
// supplied files it lacks and the new versions of those the user has not
// changed (seed-data, beside the executable); a stamp in the user's cache
// names the supplied files of that folder's last complete refresh, so that
// while they stay the same a start only compares the stamp and looks that
// none is missing.
#include <span>
#include <string_view>

namespace soltraza::launcher {

// A program with screens: its name, the summary its help and the
// launcher's list give, and its main.
struct Program {
  std::string_view name;
  std::string_view summary;
  int (*main)(int argc, char** argv);
};

// Runs the launcher with its command line: the programs it starts, and the
// main of the commands without screens (argv[1] the command). Returns the
// status of what it ran.
int launch(std::span<const Program> programs, int (*commands_main)(int argc, char** argv), int argc, char** argv);

}  // namespace soltraza::launcher
