// Any command line given to the framework's parser and to the readers of the
// station forms, dates, hours and activities: each either takes the text or
// refuses it with a UsageError (or a Failure for a missing file), never
// anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/inputs.h"

namespace {
const soltraza::cli::CommandSyntax syntax{
    "fuzz", "DESDE HASTA", "", {{"--fecha", "AAAA-MM-DD", ""}, {"--largo", "", ""}, {"--salida", "F", "", "-o"}}, 0, 2};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza::cli;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // One argument a line.
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    args.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  try {
    parse_arguments(syntax, args);
  } catch (const UsageError&) {
  }
  // A folder without the suite's files: a prefix search is a Failure.
  StationFinder finder("/nonexistent-soltraza-fuzz");
  for (const auto& arg : args) {
    for (const bool west : {false, true}) {
      try {
        finder.find(arg, west);
      } catch (const UsageError&) {
      } catch (const Failure&) {
      }
    }
    try {
      parse_date(arg);
    } catch (const UsageError&) {
    }
    try {
      parse_hour(arg);
    } catch (const UsageError&) {
    }
    try {
      parse_activity(arg, WolfFloor::above_zero);
    } catch (const UsageError&) {
    }
  }
  return 0;
}
