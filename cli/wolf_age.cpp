#include "cli/wolf_age.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/inputs.h"
#include "propagation/wolf_file.h"

namespace soltraza::cli {

void warn_if_wolf_old(const std::filesystem::path& folder, std::string_view command) {
  const auto today = std::chrono::floor<std::chrono::days>(now_utc());
  const auto age = propagation::wolf_age(folder, today);
  if (!age || age->days <= propagation::wolf_stale_days) return;
  const std::string message = "aviso: WOLF es de hace " + std::to_string(age->days) + " días (" +
                              (age->from_field ? "del " : "cambiado el ") + age->since + ")";
  std::fputs(error_line(command, message).c_str(), stderr);
}

}  // namespace soltraza::cli
