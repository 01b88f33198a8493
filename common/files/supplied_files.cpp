/*
 * Works out from the running executable's place where the supplied copies are, and words the
 * report of files that could not be opened. note_unopened gathers those files in one list that
 * lasts as long as the process; at the end unopened_supplied_lines asks unopened_supplied_files
 * for the ones that have a supplied copy and turns them into Spanish lines. Whether the executable
 * lies in the build tree decides both the data folder and the manual page named in the help.
 */
#include "common/files/supplied_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/files/file_names.h"

namespace soltraza::files {
namespace fs = std::filesystem;

namespace {

// The running executable's folder, its links followed.
std::optional<fs::path> own_folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return self.parent_path();
}

// Compares the folders themselves, not their spelling, so a link or a relative path matches. A
// folder that cannot be examined counts as different.
bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Whether the executable is one of the build tree's (build/bin).
bool in_build_tree() {
  const auto folder = own_folder();
  return folder && same_folder(*folder, SOLTRAZA_BUILD_BIN_DIR);
}

std::vector<UnopenedFile>& unopened() {
  static std::vector<UnopenedFile> files;
  return files;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name follows " y ", the others a comma: "A", "A y B", "A, B y C".
    if (i > 0) text += i + 1 == names.size() ? " y " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::optional<fs::path> supplied_folder() {
  std::error_code ec;
  if (in_build_tree()) return fs::path(SOLTRAZA_SOURCE_DATA_DIR);
  const auto folder = own_folder();
  if (!folder) return std::nullopt;
  // <prefix>/libexec/soltraza: the prefix is as many folders up.
  fs::path prefix = *folder;
  // One step up for each part: with libexec/soltraza the loop runs twice and
  // /opt/x/libexec/soltraza gives /opt/x. A trailing slash in the macro would add an empty part,
  // and so one step too many.
  for ([[maybe_unused]] const auto& part : fs::path(SOLTRAZA_PROGRAM_DIR)) prefix = prefix.parent_path();
  const fs::path supplied = prefix / SOLTRAZA_SUPPLIED_DIR;
  if (fs::is_directory(supplied, ec)) return supplied;
  return std::nullopt;
}

std::optional<fs::path> built_manual_page() {
  if (in_build_tree()) return fs::path(SOLTRAZA_BUILD_MANUAL);
  return std::nullopt;
}

std::string manual_page_words() {
  if (const auto page = built_manual_page()) return "la página de manual, que se lee con:\n  man -l " + page->string();
  return "la página de manual soltraza(1).";
}

void note_unopened(const fs::path& dir, std::string_view name, int error_number) {
  if (dir != "." && !same_folder(dir, ".")) return;
  // The first error noted for a name stands; later ones are dropped.
  for (const auto& f : unopened())
    if (same_name(f.name, name)) return;
  unopened().push_back({std::string(name), error_number});
}

std::vector<UnopenedFile> unopened_supplied_files(const fs::path& supplied) {
  std::vector<UnopenedFile> files;
  for (const auto& f : unopened())
    if (find_file(supplied, f.name)) files.push_back(f);
  return files;
}

std::vector<std::string> unopened_supplied_lines(std::string_view program_name, const fs::path& supplied) {
  const std::string program(program_name);
  std::vector<std::string> missing;
  std::vector<std::string> lines;
  for (const auto& f : unopened_supplied_files(supplied)) {
    if (f.error_number == ENOENT) {
      missing.push_back(f.name);
    } else {
      lines.push_back(program + ": no se pudo leer " + f.name + ": " + failure_words(f.error_number));
    }
  }
  if (!missing.empty()) {
    // Goes in front of the unreadable files' lines, which are already in place: two files missing
    // and one denied give two lines.
    lines.insert(lines.begin(), program + ": no encontró en esta carpeta " + joined(missing) +
                                    "; las copias de la suite están en " + supplied.string());
  }
  return lines;
}

std::string failure_words(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR: return "no existe la carpeta";
    case EACCES:
    case EPERM: return "permiso denegado";
    case EROFS: return "sistema de ficheros de solo lectura";
    case ENOSPC:
    case EDQUOT: return "no queda espacio en el disco";
    case EISDIR: return "es una carpeta";
    case EFBIG: return "fichero demasiado grande";
    case ENAMETOOLONG: return "nombre demasiado largo";
    case ELOOP: return "demasiados enlaces simbólicos";
    case EIO: return "error de entrada o salida del disco";
    // The system's own words, for errors without a Spanish wording here.
    default: return std::strerror(error_number);
  }
}

}  // namespace soltraza::files
