#pragma once
// A word on standard error when the activity a command takes from WOLF is
// old: a WOLF more than three days old may well not be today's sun.
#include <filesystem>
#include <string>
#include <string_view>

namespace soltraza::cli {

// The line "soltraza NAME: aviso: WOLF es de hace N días (del mm-dd-aaaa)"
// when WOLF in folder is more than three days old by the command's clock
// (its age from field 2 when that is a date, else from the file's last
// change); empty when it is younger, missing or unreadable. A command says it
// once its own output is out, so that a failure stays its one line.
std::string old_wolf_warning(const std::filesystem::path& folder, std::string_view command);

// Writes the line (when there is one) on standard error.
void say_warning(const std::string& line);

}  // namespace soltraza::cli
