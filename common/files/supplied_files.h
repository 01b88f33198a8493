#pragma once
// The files the suite supplies (LATLONG, QTH.DAT, WOLF, the screen images),
// where this executable's copies of them are, and the ones a program looked
// for in its folder and could not open, so that it can say so when it ends.
// Also where the manual page of a build tree is.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soltraza::files {

// The folder of the supplied copies for the running executable: an
// installed suite's <prefix>/share/soltraza/supplied, or for the programs of
// a build tree the data/ of its source tree. None where it is neither.
std::optional<std::filesystem::path> supplied_folder();

// The manual page built into the build tree, for the programs of that tree;
// none for an installed suite, whose page is soltraza(1).
std::optional<std::filesystem::path> built_manual_page();

// The words of the help that name the manual page: "soltraza(1)", or how to
// read the page of the build tree.
std::string manual_page_words();

// Notes that the file name of dir could not be opened for reading, with the
// system's error number (ENOENT when there is no file of that name). Only
// files of the current folder are kept.
void note_unopened(const std::filesystem::path& dir, std::string_view name, int error_number);

// A file of the current folder that could not be opened, first time first.
struct UnopenedFile {
  std::string name;
  int error_number;
};

// The unopened files that are supplied ones (a file of that name, without
// case, is in the folder of the supplied copies), each once.
std::vector<UnopenedFile> unopened_supplied_files(const std::filesystem::path& supplied);

// The lines a program says on standard error when it ends: one naming the
// supplied files it did not find and where their copies are, one for each
// it could not read. None when every file it looked for was there.
std::vector<std::string> unopened_supplied_lines(std::string_view program_name, const std::filesystem::path& supplied);

// The Spanish words for why a system call failed ("no existe la carpeta").
std::string failure_words(int error_number);

}  // namespace soltraza::files
