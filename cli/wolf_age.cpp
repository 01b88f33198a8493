/*
 * Compares the age of the WOLF file in whole days with a limit, builds the warning line when it is
 * older, and writes such a line to standard error.
 */
#include "cli/wolf_age.h"

#include <chrono>
#include <cstdio>

#include "cli/command_line.h"
#include "cli/inputs.h"
#include "propagation/wolf_file.h"

namespace soltraza::cli {

std::string old_wolf_warning(const std::filesystem::path& folder, std::string_view command) {
  const auto today = std::chrono::floor<std::chrono::days>(now_utc());
  const auto age = propagation::wolf_age(folder, today);
  // An age equal to the limit gives no warning yet.
  if (!age || age->days <= propagation::wolf_stale_days) return {};
  return error_line(command, "aviso: WOLF es de hace " + std::to_string(age->days) + " días (" +
                                 (age->from_field ? "del " : "cambiado el ") + age->since + ")");
}

void say_warning(const std::string& line) {
  if (!line.empty()) std::fputs(line.c_str(), stderr);
}

}  // namespace soltraza::cli
