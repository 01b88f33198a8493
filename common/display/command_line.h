#pragma once
// The command line of the suite's programs. They take nothing from it but
// the two questions every Linux program answers: --help prints one screen of
// usage, --version the version; anything else is refused with one line.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace soltraza::display {

// A program of the suite as the program list names it: the name it is
// started by and what it does, one line in small letters without a stop.
struct ProgramInfo {
  std::string_view name;
  std::string_view summary;
};

// Answers the arguments (those after the program's own name). Returns
// nullopt when there are none and the program is to start; otherwise the
// exit status after answering: 0 for --help (usage on out) and --version
// (one line on out), 2 for anything else (one line on err).
std::optional<int> answer_command_line(const ProgramInfo& program, std::span<const char* const> arguments,
                                       std::ostream& out, std::ostream& err);

// The usage screen of a program: "Uso: ..." first, what the program does,
// its data folder and the display variables; at most 24 lines of 80 columns.
std::string usage_text(const ProgramInfo& program);

// The lines of a usage screen that name the display's environment
// variables, under their heading.
std::string display_variables_text();

// "NAME (soltraza) VERSION".
std::string version_text(std::string_view program_name);

}  // namespace soltraza::display
