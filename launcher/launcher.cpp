#include "launcher/launcher.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/display/command_line.h"
#include "common/files/supplied_files.h"

namespace soltraza::launcher {

namespace {

namespace fs = std::filesystem;

// The commands without screens: those of soltraza-cli, and the web server,
// an executable of its own.
constexpr std::string_view cli_commands[] = {"prevision", "mapa", "ahora", "flujo", "estacion"};
constexpr std::string_view web_command = "web";

// The data folder, as the XDG rules say: $XDG_DATA_HOME/soltraza when it is
// an absolute path, else ~/.local/share/soltraza; none without a home.
std::string data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/soltraza";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/share/soltraza";
  return "";
}

[[noreturn]] void refuse(const std::string& why, std::string_view argument) {
  std::fprintf(stderr, "soltraza: %s: «%.*s» (soltraza --help muestra el uso)\n", why.c_str(),
               static_cast<int>(argument.size()), argument.data());
  std::exit(2);
}

// Stops with one line where the data folder is needed and there is none.
void need_folder(const std::string& folder) {
  if (!folder.empty()) return;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    std::fputs("soltraza: HOME no está definida: no hay carpeta de datos (defina HOME o XDG_DATA_HOME)\n", stderr);
  } else {
    std::fprintf(stderr, "soltraza: HOME no es una ruta absoluta: «%s»: no hay carpeta de datos\n", home);
  }
  std::exit(2);
}

std::string usage(std::span<const Program> programs, const std::string& folder) {
  std::string text =
      "Uso: soltraza [PROGRAMA] [--help | --version]\n"
      "Arranca un programa de soltraza (muf si no se nombra otro) en la carpeta del\n"
      "usuario, completada y puesta al día con los ficheros de la suite (los del\n"
      "usuario se quedan como están):\n"
      "  " +
      (folder.empty() ? std::string("(ninguna: HOME no está definida)") : folder) +
      "\n"
      "Programas (PROGRAMA --help dice más de cada uno):\n";
  for (const Program& p : programs)
    text += "  " + std::string(p.name) + std::string(10 - std::min<std::size_t>(p.name.size(), 10), ' ') +
            std::string(p.summary) + "\n";
  text += "Órdenes (ORDEN --help dice más): prevision, mapa, ahora, flujo, estacion, web\n";
  text += display::display_variables_text();
  text +=
      "Opciones:\n"
      "  --help     muestra esta ayuda y termina\n"
      "  --version  muestra la versión y termina\n"
      "Más en " +
      files::manual_page_words() + "\n";
  return text;
}

// The folder of this executable (the programs and seed-data are beside it),
// its links followed.
fs::path own_folder() {
  std::error_code unknown;
  const fs::path self = fs::read_symlink("/proc/self/exe", unknown);
  return unknown ? fs::path(".") : self.parent_path();
}

std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// What the stamp names: the version, and the name, size and time of change
// of each supplied file (the list of earlier versions too); any new file,
// new version or other installation changes it.
struct Supplied {
  std::string stamp;
  std::vector<std::string> names;
};

Supplied supplied_files(const fs::path& supplied) {
  std::vector<std::string> lines;
  Supplied out;
  const auto line_of = [](const std::string& name, const struct stat& info) {
    return name + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + "\n";
  };
  std::error_code unknown;
  for (fs::directory_iterator it(supplied, unknown), end; !unknown && it != end; it.increment(unknown)) {
    const std::string name = it->path().filename().string();
    struct stat info {};
    // A file as seed-data takes it: a regular file, through a link too.
    if (::stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    lines.push_back(line_of(name, info));
    out.names.push_back(name);
  }
  struct stat info {};
  if (::stat((supplied / "versions" / "earlier.sha256").c_str(), &info) == 0)
    lines.push_back(line_of("versions/earlier.sha256", info));
  std::sort(lines.begin(), lines.end());
  out.stamp = std::string("soltraza ") + SOLTRAZA_VERSION + "\n";
  for (const auto& line : lines) out.stamp += line;
  return out;
}

// Where the stamp of a data folder's last complete refresh is kept: in the
// user's cache ($XDG_CACHE_HOME, else ~/.cache), one for each data folder,
// so that the data folder holds only the suite's files and the user's.
// None without a cache folder: then every start refreshes.
std::optional<fs::path> stamp_file(const std::string& folder) {
  fs::path cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    cache = fs::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  char name[64];
  std::snprintf(name, sizeof name, "suministrados-%016llx",
                static_cast<unsigned long long>(std::hash<std::string>{}(folder)));
  return cache / "soltraza" / name;
}

// Whether the stamp names these supplied files for this folder and the
// folder holds a file of each of their names (in any case, as the programs
// find names).
bool up_to_date(const fs::path& stamp_path, const std::string& stamp, const fs::path& folder,
                const Supplied& supplied) {
  std::ifstream in(stamp_path, std::ios::binary);
  if (!in) return false;
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (kept != stamp) return false;
  std::set<std::string> present;
  std::error_code unknown;
  for (fs::directory_iterator it(folder, unknown), end; !unknown && it != end; it.increment(unknown))
    present.insert(upper(it->path().filename().string()));
  if (unknown) return false;
  return std::all_of(supplied.names.begin(), supplied.names.end(),
                     [&](const std::string& name) { return present.contains(upper(name)); });
}

// Fills the data folder with seed-data when the supplied files changed since
// its last complete refresh (or one of them is missing); seed-data writes the
// stamp after a refresh that put every file in place. A seed-data that fails
// ends the launcher with its status.
void seed(const fs::path& libexec, const std::string& folder) {
  const auto supplied_folder = files::supplied_folder();
  // Where an installed suite keeps them, should the folder be missing.
  const fs::path supplied = supplied_folder ? *supplied_folder : libexec / ".." / ".." / "share" / "soltraza";
  const Supplied files = supplied_files(supplied);
  const auto stamp_path = stamp_file(folder);
  const std::string stamp = "carpeta " + folder + "\n" + files.stamp;
  if (stamp_path && up_to_date(*stamp_path, stamp, folder, files)) return;
  const std::string program = (libexec / "seed-data").string();
  const std::string supplied_text = supplied.string();
  const std::string stamp_text = stamp_path ? stamp_path->string() : std::string();
  std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>(supplied_text.c_str()),
                             const_cast<char*>(folder.c_str())};
  if (stamp_path) {
    args.push_back(const_cast<char*>(stamp_text.c_str()));
    args.push_back(const_cast<char*>(stamp.c_str()));
  }
  args.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(program.c_str(), args.data());
    std::fprintf(stderr, "soltraza: no se pudo arrancar %s: %s\n", program.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) < 0) {
    std::fprintf(stderr, "soltraza: no se pudo arrancar %s: %s\n", program.c_str(), std::strerror(errno));
    std::exit(2);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// Runs a main of this executable as if it were started as libexec/name.
int run_as(int (*main)(int, char**), const fs::path& libexec, std::string_view name, std::span<char* const> arguments) {
  const std::string program = (libexec / name).string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(nullptr);
  return main(static_cast<int>(argv.size() - 1), argv.data());
}

// The data folder of a command: $SOLTRAZA_DATA_DIR when set, else the
// user's, seeded, which becomes the command's.
void give_data_folder(const fs::path& libexec, const std::string& folder) {
  if (const char* set = std::getenv("SOLTRAZA_DATA_DIR"); set != nullptr && *set != '\0') return;
  need_folder(folder);
  seed(libexec, folder);
  ::setenv("SOLTRAZA_DATA_DIR", folder.c_str(), 1);
}

}  // namespace

int launch(std::span<const Program> programs, int (*commands_main)(int, char**), int argc, char** argv) {
  static char default_program[] = "muf";
  std::vector<char*> args(argv + std::min(argc, 1), argv + argc);
  if (args.empty()) args.push_back(default_program);
  const std::string_view first = args[0];
  const std::string folder = data_folder();

  // A question, a program with screens, or a command.
  if (first == "--help" || first == "--version") {
    if (args.size() > 1) refuse("argumento de más", args[1]);
    const std::string text =
        first == "--help" ? usage(programs, folder) : std::string("soltraza ") + SOLTRAZA_VERSION + "\n";
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const fs::path libexec = own_folder();
  if (std::find(std::begin(cli_commands), std::end(cli_commands), first) != std::end(cli_commands)) {
    // The commands run in the current folder, so that the files named on
    // their command line are found, with the data folder as theirs.
    give_data_folder(libexec, folder);
    return run_as(commands_main, libexec, "soltraza-cli", args);
  }
  if (first == web_command) {
    give_data_folder(libexec, folder);
    const std::string server = (libexec / "soltraza-web").string();
    std::vector<char*> server_args = {const_cast<char*>(server.c_str())};
    server_args.insert(server_args.end(), args.begin() + 1, args.end());
    server_args.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(server.c_str(), server_args.data());
    std::fprintf(stderr, "soltraza: no se pudo arrancar %s: %s\n", server.c_str(), std::strerror(errno));
    return 127;
  }
  const auto program =
      std::find_if(programs.begin(), programs.end(), [&](const Program& p) { return p.name == first; });
  if (program == programs.end()) refuse("programa desconocido", first);

  // A question to the program is answered without touching the data folder.
  const std::span<char* const> rest(args.data() + 1, args.size() - 1);
  if (!rest.empty()) return run_as(program->main, libexec, program->name, rest);
  need_folder(folder);
  seed(libexec, folder);
  if (::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "soltraza: no se pudo entrar en %s: %s\n", folder.c_str(), std::strerror(errno));
    return 2;
  }
  return run_as(program->main, libexec, program->name, {});
}

}  // namespace soltraza::launcher
