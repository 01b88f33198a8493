#pragma once
// File names without case, as on a PC: "emu" opens EMU, a rewrite keeps the
// spelling the file already has, and the DOS drive path of the bulletin is
// mapped to a folder of this machine.
#include <filesystem>
#include <optional>
#include <string_view>

namespace soltraza::files {

// True when the two names are the same apart from the case of a to z.
bool same_name(std::string_view a, std::string_view b);

// The regular file in dir whose name equals name without case: the exact
// spelling when it is one, else the first match in byte order. None when the
// folder holds no entry of that name (or is not there at all). A folder that
// cannot be listed is a Fault (permission denied, device I/O error) unless
// the exact spelling is a file, which is then found without the listing; so
// is a name held only by something that is no regular file (a folder, a FIFO,
// a device): Fault (path/file access error). A file that is there is never
// taken for one that is not.
std::optional<std::filesystem::path> find_file(const std::filesystem::path& dir, std::string_view name);

// The path a file of that name is written to: the existing file's spelling
// when there is one, else the name as given. The Faults of find_file.
std::filesystem::path resolve_for_write(const std::filesystem::path& dir, std::string_view name);

// The folder in dir whose name equals name without case (exact spelling
// first, else the first match in byte order). None when there is none; a
// folder that cannot be listed is a Fault, as for find_file.
std::optional<std::filesystem::path> find_folder(const std::filesystem::path& dir, std::string_view name);

// The user's folder of the suite: <data home>/soltraza, the data home taken
// from $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. None
// when neither can be formed.
std::optional<std::filesystem::path> user_data_folder();

// The folder standing for a DOS drive letter: $SOLTRAZA_DRIVE_<letter> when
// set, else the letter's folder in the user's folder of the suite. None when
// neither can be formed.
std::optional<std::filesystem::path> drive_folder(char drive_letter);

// Maps a DOS path such as "C:\JQ\WWV.DAT" to the file of this machine
// ($SOLTRAZA_DRIVE_C/JQ/WWV.DAT). Folders are matched without case against
// the existing ones and never created; the file name keeps the spelling of an
// existing file, else the one given. None when the path is not of the form
// letter, colon, backslash, names, or when a folder on the way does not exist.
std::optional<std::filesystem::path> map_drive_path(std::string_view dos_path);

}  // namespace soltraza::files
