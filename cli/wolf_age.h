#pragma once
// A word on standard error when the activity a command takes from WOLF is
// old: a WOLF more than three days old may well not be today's sun.
#include <filesystem>
#include <string_view>

namespace soltraza::cli {

// "soltraza NAME: aviso: WOLF es de hace N días (del mm-dd-aaaa)" when
// WOLF in folder is more than three days old by the command's clock (its age
// from field 2 when that is a date, else from the file's last change).
// Nothing when it is younger, missing or unreadable.
void warn_if_wolf_old(const std::filesystem::path& folder, std::string_view command);

}  // namespace soltraza::cli
