// soltraza web: the suite's page and its API on this machine's own HTTP
// server, until Ctrl-C or SIGTERM.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/inputs.h"
#include "common/files/file_names.h"
#include "web/server.h"

namespace {

namespace fs = std::filesystem;
using namespace soltraza;

// The option names must match those serve asks for. The defaults quoted here are only text: serve
// sets the port and address when the options are given, and otherwise the values of ServerSettings
// stand.
const cli::CommandSyntax web_syntax{
    "web",
    "[opciones]",
    "Sirve la página de soltraza (la previsión del circuito, la gráfica de bandas, el mapa) y su API JSON en este "
    "equipo, hasta Ctrl-C.",
    {{"--puerto", "N", "el puerto TCP (por defecto 8073)"},
     {"--direccion", "IP",
      "la dirección en que escucha (por defecto 127.0.0.1, solo este equipo; 0.0.0.0 la red local)"}},
    0,
    0,
    "La página: http://127.0.0.1:8073/ (con los parámetros en la dirección:\n"
    "/?desde=EA4&hasta=W2&fecha=2026-12-15). La API: /api/prevision, /api/mapa,\n"
    "/api/mapa.png, /api/buscar?q=, /api/actividad (cli/ESQUEMA.md).\n"
    "Solo lee los ficheros de la suite ($SOLTRAZA_DATA_DIR o la carpeta actual).\n"};

// Five digits at most keep the sum under 100000, so the int cannot overflow; "70000" passes the
// loop and fails the last check. Signs and spaces are refused, and 0 is accepted.
int parse_port(const std::string& text) {
  if (text.empty() || text.size() > 5) throw cli::UsageError("puerto no válido: " + text + " (--puerto de 0 a 65535)");
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') throw cli::UsageError("puerto no válido: " + text + " (--puerto de 0 a 65535)");
    port = port * 10 + (c - '0');
  }
  if (port > 65535) throw cli::UsageError("puerto no válido: " + text + " (--puerto de 0 a 65535)");
  return port;
}

// The page's folder: share/soltraza/web beside the installed programs
// (libexec/soltraza), or in the build tree beside bin/.
fs::path page_folder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // From bin/ the first path reaches the prefix's share; from libexec/soltraza/ it takes the
  // second, one level higher. A folder counts only if it holds index.html.
  for (const char* up : {"../share/soltraza/web", "../../share/soltraza/web"}) {
    const fs::path candidate = exe.parent_path() / up;
    if (fs::is_regular_file(candidate / "index.html", error)) return fs::canonical(candidate, error);
  }
  throw cli::Failure("no se encuentra la página (share/soltraza/web)");
}

// Room for the connections the server holds: the soft limit of open files
// raised to the hard one.
std::size_t connection_room() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 256;
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  ::getrlimit(RLIMIT_NOFILE, &files);
  // Keeps 64 descriptors back for everything that is not a connection. A limit of 1024 gives 512,
  // the cap; 256 gives 192; 128 or less gives 16. The limit is read again above, so the figure is
  // the one in force even if raising it failed.
  const rlim_t spare = 64;
  return files.rlim_cur > 2 * spare ? static_cast<std::size_t>(std::min<rlim_t>(files.rlim_cur - spare, 512)) : 16;
}

std::string shown_address(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

int serve(const cli::Arguments& a) {
  web::ServerSettings settings;
  if (const auto p = a.value("--puerto")) settings.port = parse_port(*p);
  if (const auto d = a.value("--direccion")) {
    if (!web::is_ip_address(*d))
      throw cli::UsageError("dirección no válida: " + *d + " (--direccion IP, como 127.0.0.1 o 0.0.0.0)");
    settings.address = *d;
  }
  std::error_code error;
  settings.data_folder = fs::absolute(cli::data_dir(), error);
  if (!files::find_file(settings.data_folder, "LATLONG"))
    throw cli::Failure("no se encuentra LATLONG en " + settings.data_folder.string());
  settings.page_folder = page_folder();
  settings.max_connections = connection_room();

  // Ctrl-C, SIGTERM and SIGHUP are taken by a thread of their own; no other
  // thread sees them.
  sigset_t ending;
  // Must come before the server and the watcher exist: threads inherit the mask of their creator,
  // and sigwait needs the signals blocked. Unblocked, any of the three would end the process by
  // default.
  sigemptyset(&ending);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  web::WebServer server(settings);
  try {
    server.bind();
  } catch (const std::runtime_error& e) {
    throw cli::Failure(e.what());
  }
  // The port is asked of the server after bind, since with --puerto 0 the number is not known
  // earlier.
  std::string where = shown_address(settings.address, server.port());
  if (!web::is_loopback_address(settings.address)) where += " (también desde otros equipos de la red)";
  // The tests' WebProcess matches the start of this line and reads the port after its last colon,
  // so no colon may follow the address. The flush matters when stdout is a pipe, where the line
  // would otherwise sit in the buffer.
  std::printf("soltraza web: escuchando en %s (Ctrl-C para terminar)\n", where.c_str());
  std::fflush(stdout);

  std::thread watcher([&] {
    int signal_number = 0;
    sigwait(&ending, &signal_number);
    // Repeats stop() every 20 ms until listening() turns false, rather than relying on a single
    // call.
    do {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (server.listening());
  });
  // Holds this thread until the server ends. If no signal came, the watcher is still in sigwait
  // and join would never return, hence the SIGTERM sent below; if one did come, the extra signal
  // stays blocked and pending.
  server.serve();
  // A server that ended of itself wakes the watcher too.
  if (!server.listening()) ::kill(::getpid(), SIGTERM);
  watcher.join();
  std::printf("soltraza web: terminado\n");
  return cli::status_ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::run_command(web_syntax, args, serve);
}
