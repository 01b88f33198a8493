#pragma once
// Whole-file operations: replacing a file safely, deleting and renaming.
// Every failure is a Fault (the error rule skips the step).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace soltraza::files {

// Replaces the file at path with bytes: they go to a new temporary file in the
// same folder (created exclusively, given the old file's permissions), which
// is flushed to the disk and renamed over the old file. With a backup path,
// the old file (when there is one) is first renamed to it. Only a regular
// file is replaced: a path that is (or links to) a folder, a FIFO or a device
// is a Fault (path/file access error) and nothing is written. On any failure
// the old file stays as it was, the temporary file is removed and a Fault is
// thrown (disk full, permission denied, path not found, device I/O error).
void replace_file(const std::filesystem::path& path, std::string_view bytes,
                  const std::optional<std::filesystem::path>& backup = std::nullopt);

// The whole contents of the regular file at path; none when there is no such
// file. Anything else (a folder, a FIFO, a device) is a Fault (path/file
// access error), and so is a failed read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Deletes the file: Fault (file not found) when it does not exist.
void remove_file(const std::filesystem::path& path);

// Renames the file, replacing a file of the new name: Fault (file not found)
// when the old one does not exist.
void rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace soltraza::files
