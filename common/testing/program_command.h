#pragma once
// How a test starts a program of the build: directly, or, in a cross build,
// through the emulator that runs the build's programs on this machine
// (SOLTRAZA_EMULATOR: the emulator and its arguments separated by blanks,
// empty for a native build).
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace soltraza::testing {

// The command line that runs the program: the emulator's words first, if any.
inline std::vector<std::string> program_command(const std::string& program) {
  std::vector<std::string> words;
  std::istringstream emulator(SOLTRAZA_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(program);
  return words;
}

// Whether the build's programs run only through an emulator here.
inline bool emulated() { return !std::string_view(SOLTRAZA_EMULATOR).empty(); }

}  // namespace soltraza::testing
