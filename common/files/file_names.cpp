#include "common/files/file_names.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "common/files/file_calls.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace fs = std::filesystem;

namespace {

// Only a to z change ('a' 97 becomes 'A' 65); other bytes, accented letters included, must match
// exactly.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

enum class EntryKind { file, folder };

bool fits(const fs::file_status& status, EntryKind kind) {
  return kind == EntryKind::file ? fs::is_regular_file(status) : fs::is_directory(status);
}

// A folder whose names could not be listed: the name asked for may well be
// there, so this is never taken for its absence.
[[noreturn]] void listing_failed(int error, const fs::path& dir) {
  const ErrorNumber number =
      error == EACCES || error == EPERM ? ErrorNumber::permission_denied : ErrorNumber::device_io_error;
  throw Fault(number, "Cannot list " + dir.string() + ": " + std::generic_category().message(error));
}

// The entry of dir named like name without case, of the kind asked for:
// the exact spelling first, else the first match in byte order.
std::optional<fs::path> find_entry(const fs::path& dir, std::string_view name, EntryKind kind) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  // The exact spelling needs no listing, so a folder that cannot be listed
  // still gives the file of that very name.
  const fs::path exact = dir / std::string(name);
  std::error_code ec;
  if (fits(fs::status(exact, ec), kind) && !ec) return exact;

  if (const int injected = injected_error(FileCall::list_folder, dir); injected != 0) listing_failed(injected, dir);
  fs::directory_iterator it(dir, ec);
  // A folder that is not there holds no file.
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return std::nullopt;
  if (ec) listing_failed(ec.value(), dir);
  std::optional<std::string> best;
  bool other_kind = false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string entry_name = it->path().filename().string();
    if (!same_name(entry_name, name)) continue;
    std::error_code kind_ec;
    const fs::file_status status = it->status(kind_ec);
    // A link to nothing is no entry of either kind.
    if (kind_ec == std::errc::no_such_file_or_directory) continue;
    if (kind_ec || !fits(status, kind)) {
      other_kind = true;
      continue;
    }
    if (!best || entry_name < *best) best = entry_name;
  }
  if (ec) listing_failed(ec.value(), dir);
  if (best) return dir / *best;
  // Only files are refused for standing there as something else: a folder,
  // a FIFO or a device named like the file is neither read nor replaced.
  if (other_kind && kind == EntryKind::file)
    throw Fault(ErrorNumber::path_file_access_error, "Not a file: " + (dir / std::string(name)).string());
  return std::nullopt;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::optional<fs::path> find_file(const fs::path& dir, std::string_view name) {
  return find_entry(dir, name, EntryKind::file);
}

fs::path resolve_for_write(const fs::path& dir, std::string_view name) {
  if (auto found = find_file(dir, name)) return *found;
  return dir / std::string(name);
}

std::optional<fs::path> find_folder(const fs::path& dir, std::string_view name) {
  return find_entry(dir, name, EntryKind::folder);
}

std::optional<fs::path> user_data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return fs::path(xdg) / "soltraza";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return fs::path(home) / ".local" / "share" / "soltraza";
  return std::nullopt;
}

std::optional<fs::path> drive_folder(char drive_letter) {
  const char letter = fold(drive_letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const std::string variable = std::string("SOLTRAZA_DRIVE_") + letter;
  if (const char* set = std::getenv(variable.c_str()); set != nullptr && *set != '\0') {
    return fs::path(set);
  }
  const auto folder = user_data_folder();
  if (!folder) return std::nullopt;
  return *folder / std::string(1, letter);
}

std::optional<fs::path> map_drive_path(std::string_view dos_path) {
  // The drive: a letter, a colon and a backslash.
  if (dos_path.size() < 4 || dos_path[1] != ':' || dos_path[2] != '\\') return std::nullopt;
  std::optional<fs::path> folder = drive_folder(dos_path[0]);
  if (!folder) return std::nullopt;
  std::error_code ec;
  if (!fs::is_directory(*folder, ec)) return std::nullopt;

  // Each folder on the way must exist; the last name is the file.
  std::string_view rest = dos_path.substr(3);
  // For "C:\JQ\WWV.DAT", the first pass enters JQ and the second, finding no backslash, resolves
  // WWV.DAT there.
  while (true) {
    const std::size_t slash = rest.find('\\');
    const std::string_view name = rest.substr(0, slash);
    // Empty names come from doubled or trailing backslashes. Dot names and a slash, a separator
    // here, could lead outside the folder being searched.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) return resolve_for_write(*folder, name);
    folder = find_folder(*folder, name);
    if (!folder) return std::nullopt;
    rest = rest.substr(slash + 1);
  }
}

}  // namespace soltraza::files
