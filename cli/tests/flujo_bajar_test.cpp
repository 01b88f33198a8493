// soltraza flujo bajar against an HTTPS server of the test's own on
// 127.0.0.1 (a self-signed certificate, trusted through --ca), serving the
// published tables and every way a download goes wrong; the network's own
// failures in a network namespace without interfaces.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;

// The server and "flujo importar" are both given this folder, so a fetched table and an imported
// one start from the same bytes.
const std::string fixtures = std::string(SOLTRAZA_SOURCE_DIR) + "/fluxlog/import/tests/fixtures";

// Reads without translating line ends. A missing file gives an empty string, so tests that must
// notice one compare with text that is not empty.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A directory of its own, removed with its owner; not copyable, since a copy would remove the same
// path a second time.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "soltraza-bajar-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    // Errors are collected in ec and dropped, because a destructor must not throw.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return read_bytes(path_ / name); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  // Every name in the folder, sorted, with its bytes.
  std::vector<std::pair<std::string, std::string>> contents() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& entry : fs::directory_iterator(path_))
      all.emplace_back(entry.path().filename().string(), read_bytes(entry.path()));
    // Directory order is unspecified; sorted, the result can be compared with a literal list, and
    // a single extra file makes it differ.
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  fs::path path_;
};

// A self-signed certificate for localhost and 127.0.0.1, made by openssl.
void make_certificate(const fs::path& folder, const std::string& name) {
  const std::string command = "cd '" + folder.string() +
                              "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                              "-keyout " +
                              name + ".key -out " + name +
                              ".pem -days 2 -subj /CN=localhost "
                              "-addext subjectAltName=DNS:localhost,IP:127.0.0.1";
  // Run through a shell for the sake of cd and "&&".
  const ProcessResult made = run_command_line({"/bin/sh", "-c", command});
  if (made.status != 0) throw std::runtime_error("openssl req: " + made.err);
}

// tls_fixture_server.py, running while this lives; it ends when its input closes.
class TlsServer {
 public:
  // Makes the certificates, starts the server as a child with its input and output on pipes, and
  // returns once the child has printed its two port numbers. A test can therefore use url() as
  // soon as the object exists.
  TlsServer() {
    make_certificate(folder_.path(), "server");
    // Has the same subject as the server's certificate but another key. The server never presents
    // it, so giving it as --ca has to end in a refusal.
    make_certificate(folder_.path(), "stranger");
    // in carries this process's end of input to the child; out brings back the line with the
    // ports.
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      // The child must not keep its copy of in[1]: while any write end is open its input never
      // ends, and the destructor would wait for ever.
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      const std::string script = std::string(SOLTRAZA_SOURCE_DIR) + "/cli/tests/tls_fixture_server.py";
      const std::string cert = (folder_.path() / "server.pem").string(), key = (folder_.path() / "server.key").string();
      const std::string log = (folder_.path() / "requests.log").string();
      ::execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), fixtures.c_str(), log.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Nothing is written to it; holding it open keeps the server running.
    input_ = in[1];
    std::string line;
    // Read one byte at a time up to the line end, blocking until the server has answered. If
    // python3 cannot be started the child exits with 127, the pipe closes, line stays empty and
    // the check below throws.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (std::sscanf(line.c_str(), "%d %d", &port_, &silent_port_) != 2)
      throw std::runtime_error("tls_fixture_server.py did not start (python3 missing?)");
  }
  // Closing the input comes first, as it is what tells the server to end; waiting before that
  // would block for ever. The wait also leaves no zombie behind.
  ~TlsServer() {
    ::close(input_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // Port 0 stands for the server's main port; the silent port is passed when a test wants a
  // listener that says nothing.
  std::string url(const std::string& path, int port = 0) const {
    return "https://127.0.0.1:" + std::to_string(port != 0 ? port : port_) + "/" + path;
  }
  int port() const { return port_; }
  int silent_port() const { return silent_port_; }
  // A self-signed certificate is its own issuer, so the server's certificate serves as the
  // authority file for --ca.
  std::string ca() const { return (folder_.path() / "server.pem").string(); }
  std::string stranger_ca() const { return (folder_.path() / "stranger.pem").string(); }
  std::string requests() const { return folder_.file("requests.log"); }

 private:
  // Members are destroyed after the destructor's body, so the key, the certificates and the log
  // stay in place until the server has ended.
  TempFolder folder_;
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
  int silent_port_ = 0;
};

ProcessResult flujo(const TempFolder& data, std::vector<std::string> args,
                    std::map<std::string, std::string> environment = {}) {
  // emplace leaves an existing key alone, so a variable given by the caller wins over the defaults
  // below.
  args.insert(args.begin(), "flujo");
  environment.emplace("SOLTRAZA_DATA_DIR", data.path().string());
  // Month first: 2 January 2024, the day after the newest record the table adds. Fixed, because
  // the date goes into WOLF and would otherwise change the expected text from day to day.
  environment.emplace("SOLTRAZA_CLOCK", "01-02-2024 10:00:00");
  return run_process(cli_program(), args, data.path(), environment);
}

// Eight days logged: the mean of WOLF is of eight records either way.
const std::string old_log =
    " 140          12-21-2023\r\n 141          12-22-2023\r\n 142          12-23-2023\r\n"
    " 143          12-24-2023\r\n 144          12-25-2023\r\n 145          12-26-2023\r\n"
    " 146          12-27-2023\r\n 147          12-28-2023\r\n";
// Agrees with old_log: 1148 / 8 = 143.5, kept as 144, with the date of the last record.
const std::string old_wolf = "\"F144\",\"12-28-2023\"\r\n";

void put_old_files(const TempFolder& data) {
  data.put("VAL.FS", old_log);
  data.put("WOLF", old_wolf);
}

// From "Días nuevos" on: what the import found and wrote.
std::string merge_report(const std::string& out) {
  // What comes before the marker names the origin of the table, which differs between bajar and
  // importar. Without the marker the whole text is returned, so a comparison fails showing it,
  // where substr would throw.
  const auto at = out.find("Días nuevos");
  return at == std::string::npos ? out : out.substr(at);
}

// Uses importar as the reference: the same old log and the same table must give the same VAL.FS,
// WOLF and report whether the table came over HTTPS or from disk.
TEST(FlujoBajar, EachSourceWritesWhatImportarWritesForTheSameTable) {
  const TlsServer server;
  struct Case {
    std::string source;
    std::string path;  // on the server
    std::string fixture;
  };
  // The "redirect" and "trimmed" paths are held to the same result as the plain fixture they stand
  // for.
  const std::vector<Case> cases = {
      {"swpc", "fixture/daily_solar_data.txt", "daily_solar_data.txt"},
      {"penticton", "fixture/penticton.txt", "penticton.txt"},
      {"swpc", "redirect", "daily_solar_data.txt"},
      {"penticton", "trimmed/penticton.txt", "penticton.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Two separate folders with equal contents, so that one command does not see what the other
    // wrote.
    TempFolder fetched, imported;
    put_old_files(fetched);
    put_old_files(imported);
    const ProcessResult bajar =
        flujo(fetched, {"bajar", "--fuente", c.source, "--url", server.url(c.path), "--ca", server.ca(), "--grabar"});
    ASSERT_EQ(bajar.status, 0) << bajar.err;
    EXPECT_EQ(bajar.err, "");
    const ProcessResult importar = flujo(imported, {"importar", fixtures + "/" + c.fixture});
    ASSERT_EQ(importar.status, 0) << importar.err;
    EXPECT_EQ(fetched.file("VAL.FS"), imported.file("VAL.FS"));
    EXPECT_EQ(fetched.file("WOLF"), imported.file("WOLF"));
    EXPECT_EQ(merge_report(bajar.out), merge_report(importar.out));
    // rfind with position 0 tests for a beginning. The line carries the address that was asked
    // for, also when the server redirected the request.
    EXPECT_EQ(bajar.out.rfind(c.source + " (" + server.url(c.path) + "): ", 0), 0u) << bajar.out;
  }
  // Every request said who asked.
  for (const std::string& line : lines_of(server.requests())) {
    SCOPED_TRACE(line);
    EXPECT_NE(line.find(" soltraza/"), std::string::npos);
  }
}

TEST(FlujoBajar, WithoutGrabarItSaysWhatItWouldAddAndWritesNothing) {
  const TlsServer server;
  TempFolder data;
  put_old_files(data);
  // No --fuente here: the source is then swpc.
  const ProcessResult run =
      flujo(data, {"bajar", "--url", server.url("fixture/daily_solar_data.txt"), "--ca", server.ca()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The last eight: 143 to 147, 158, 162, 165: 1210 / 8 = 151.25.
  EXPECT_EQ(merge_report(run.out),
            "Días nuevos: 3; ya registrados con el mismo valor: 0\n"
            "Con --grabar, VAL.FS tendría 11 registros; nuevos:\n"
            "  12-29-2023  158\n"
            "  12-31-2023  162\n"
            "  01-01-2024  165\n"
            "WOLF quedaría en F151 del 01-02-2024 (media de los 8 últimos días: 151.2).\n"
            "No se ha grabado nada (--grabar lo graba).\n");
  // Names and bytes are both compared, so neither a changed log nor an additional file passes.
  EXPECT_EQ(data.contents(),
            (std::vector<std::pair<std::string, std::string>>{{"VAL.FS", old_log}, {"WOLF", old_wolf}}));
}

// For each case the status is 1, standard output is empty, standard error is exactly one line, and
// the folder is as before.
TEST(FlujoBajar, EachFailureIsOneLineNamingTheSourceAndWritesNothing) {
  const TlsServer server;
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string url;
    std::string cause;  // the end of the line
  };
  // The certificate and timeout messages name the server with its port, which differs between
  // runs.
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const std::string ca = server.ca();
  // The sized cut is noticed by arithmetic: 942 bytes announced, 471 received, 471 missing. The
  // unsized one announces nothing to compare with, so the missing line end is what gives it away.
  // 10^8 bytes pass the limit of 16 MiB (16777216) whether the length is announced or has to be
  // counted on arrival. "html-as-text" has to be recognised by its body, as its declared type says
  // text. --espera 1 keeps the two silent servers from holding up the suite.
  const std::vector<Case> cases = {
      {"the system's certificates do not know the server",
       {},
       server.url("fixture/daily_solar_data.txt"),
       "el certificado de " + host + " no es de confianza (SSL certificate problem: self-signed certificate)"},
      {"another certificate given with --ca",
       {"--ca", server.stranger_ca()},
       server.url("fixture/daily_solar_data.txt"),
       "el certificado de " + host + " no es de confianza (SSL certificate problem: self-signed certificate)"},
      {"404", {"--ca", ca}, server.url("missing"), "el servidor respondió HTTP 404"},
      {"an HTML page with 200",
       {"--ca", ca},
       server.url("html"),
       "el servidor dio una página HTML en lugar de la tabla"},
      {"an HTML page said to be text",
       {"--ca", ca},
       server.url("html-as-text"),
       "el servidor dio una página HTML en lugar de la tabla"},
      {"a server that takes the request and never answers",
       {"--ca", ca, "--espera", "1"},
       server.url("hang"),
       "el servidor " + host + " no respondió a tiempo (1 s)"},
      {"a server that never says a word",
       {"--ca", ca, "--espera", "1"},
       server.url("x", server.silent_port()),
       "el servidor 127.0.0.1:" + std::to_string(server.silent_port()) + " no respondió a tiempo (1 s)"},
      {"a connection closed in the middle of the file",
       {"--ca", ca},
       server.url("cut/daily_solar_data.txt"),
       "la transferencia se cortó tras 471 bytes (transfer closed with 471 bytes remaining to read)"},
      {"a close that looks like the end, in the middle of a line",
       {"--ca", ca},
       server.url("cut-unsized/daily_solar_data.txt"),
       "el fichero llegó cortado (935 bytes, sin fin de línea, sin longitud anunciada)"},
      {"a body of 10^8 bytes, said beforehand", {"--ca", ca}, server.url("huge"), "el fichero pasa de 16 MiB"},
      {"a body of 10^8 bytes, not said", {"--ca", ca}, server.url("huge-unsized"), "el fichero pasa de 16 MiB"},
      {"a redirection to plain HTTP",
       {"--ca", ca},
       server.url("redirect-http"),
       "redirigido a una dirección que no es https (Protocol \"http\" not supported or disabled in libcurl)"},
      {"another product of the same centre",
       {"--ca", ca},
       server.url("fixture/daily_particle_data.txt"),
       "no es la tabla que se esperaba: línea 1 ilegible (datos diarios de partículas, sin flujo solar): :Product: "
       "Daily Particle Data      DPD.txt"},
      {"the other source's table",
       {"--ca", ca},
       server.url("fixture/penticton.txt"),
       "no es la tabla que se esperaba (datos solares diarios (Daily Solar Data), flujo de 10,7 cm) sino: tabla de "
       "Penticton, flujo observado de mediodía (20:00 UT)"},
      {"a two-column text for Penticton",
       {"--fuente", "penticton", "--ca", ca},
       server.url("fixture/two_columns.txt"),
       "no es la tabla que se esperaba (tabla de Penticton, flujo observado de mediodía (20:00 UT)) sino: texto de "
       "dos columnas, fecha y flujo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder data;
    put_old_files(data);
    // --grabar is given in every case, so an unchanged folder shows that the failure stopped the
    // write and not that no write was asked for.
    std::vector<std::string> args = {"bajar", "--grabar", "--url", c.url};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = flujo(data, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Finds the source by position: --fuente has to be the first pair in a case's args, as in the
    // Penticton case. The size is checked first because one case has no args at all.
    const std::string source = c.args.size() > 1 && c.args[1] == "penticton" ? "penticton" : "swpc";
    EXPECT_EQ(run.err, "soltraza flujo bajar: " + source + " (" + c.url + "): " + c.cause + "\n");
    EXPECT_EQ(data.contents(),
              (std::vector<std::pair<std::string, std::string>>{{"VAL.FS", old_log}, {"WOLF", old_wolf}}));
  }
}

// Another writer holds the writers' lock of the data folder (flock, as the
// suite's writers take it) for two seconds: bajar waits for it, and writes
// only after it.
TEST(FlujoBajar, ItWritesOnlyWhenNoOtherWriterHoldsTheLog) {
  const TlsServer server;
  // The lock holder's marks go to seen, so that they do not mix with the files of the data folder.
  TempFolder data, seen;
  put_old_files(data);
  // held appears once the lock is taken. VAL.FS is copied after the two seconds, with the lock
  // still held, so a write that did not wait would be in that copy.
  const std::string holder = "echo > '" + (seen.path() / "held").string() + "'; sleep 2; cat '" +
                             (data.path() / "VAL.FS").string() + "' > '" + (seen.path() / "during").string() + "'";
  // flock creates the lock file if need be, runs sh while holding it and lets go when sh ends.
  const pid_t other = ::fork();
  if (other == 0) {
    ::execl("/usr/bin/flock", "flock", (data.path() / ".soltraza.lock").c_str(), "sh", "-c", holder.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waits up to 500 x 10 ms = 5 s for the lock to be taken. Starting bajar earlier could let it
  // lock first, and the test would then prove nothing.
  for (int i = 0; i < 500 && !fs::exists(seen.path() / "held"); ++i) ::usleep(10000);
  ASSERT_TRUE(fs::exists(seen.path() / "held")) << "flock did not take the lock";

  const ProcessResult run =
      flujo(data, {"bajar", "--url", server.url("fixture/daily_solar_data.txt"), "--ca", server.ca(), "--grabar"});
  // The holder is waited for before the assertions: a failing one returns at once, and the folders
  // would be removed while the holder was still using them. It also makes sure that the copy in
  // "during" is complete.
  int status = 0;
  ::waitpid(other, &status, 0);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(seen.file("during"), old_log);
  // What the log should be after the wait: the same table imported with no other writer about.
  TempFolder imported;
  put_old_files(imported);
  ASSERT_EQ(flujo(imported, {"importar", fixtures + "/daily_solar_data.txt"}).status, 0);
  EXPECT_EQ(data.file("VAL.FS"), imported.file("VAL.FS"));
  EXPECT_EQ(data.file("WOLF"), imported.file("WOLF"));
}

// The arguments by which a network namespace of its own is made: as root,
// or else in a user namespace of its own; none when neither can be.
std::optional<std::vector<std::string>> namespace_without_network() {
  // Each way is tried with "true" as the program. -n alone needs root; -r first maps the user to
  // root inside a new user namespace, which some systems forbid.
  for (const std::vector<std::string>& way : {std::vector<std::string>{"-n"}, std::vector<std::string>{"-r", "-n"}}) {
    std::vector<std::string> probe = way;
    probe.push_back("true");
    probe.insert(probe.begin(), "/usr/bin/unshare");
    if (run_command_line(probe).status == 0) return way;
  }
  // The caller skips its test on this, since the machine and not the program is at fault.
  return std::nullopt;
}

TEST(FlujoBajar, WithoutNetworkOrNameServerItSaysSo) {
  if (testing::emulated()) GTEST_SKIP() << "the emulator here cannot start unshare from an emulated test";
  const auto way = namespace_without_network();
  if (!way) GTEST_SKIP() << "unshare cannot make a network namespace here (neither as root nor in a user namespace)";
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The first two cases use the built-in addresses and stop at the name lookup. The third has a
  // numeric address, needs no lookup, and so gets as far as the failed connection.
  const std::vector<Case> cases = {
      {{},
       "swpc (https://services.swpc.noaa.gov/text/daily-solar-indices.txt): no se encontró la dirección de "
       "services.swpc.noaa.gov (sin red o sin servidor de nombres)"},
      {{"--fuente", "penticton"},
       "penticton (https://www.spaceweather.gc.ca/solar_flux_data/daily_flux_values/fluxtable.txt): no se encontró "
       "la dirección de www.spaceweather.gc.ca (sin red o sin servidor de nombres)"},
      {{"--url", "https://127.0.0.1:4433/fluxtable.txt"},
       "swpc (https://127.0.0.1:4433/fluxtable.txt): no se pudo conectar con 127.0.0.1:4433 (sin red o servidor "
       "apagado)"},
  };
  for (const Case& c : cases) {
    TempFolder data;
    put_old_files(data);
    std::vector<std::string> args = *way;
    // unshare is the program started here, with its options first and the soltraza command after
    // them; that is why flujo() is not used.
    args.insert(args.end(), {cli_program(), "flujo", "bajar", "--grabar"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.line);
    const ProcessResult run =
        run_process("/usr/bin/unshare", args, data.path(), {{"SOLTRAZA_DATA_DIR", data.path().string()}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "soltraza flujo bajar: " + c.line + "\n");
    EXPECT_EQ(data.contents(),
              (std::vector<std::pair<std::string, std::string>>{{"VAL.FS", old_log}, {"WOLF", old_wolf}}));
  }
}

// The libraries a run loads, as the dynamic loader tells them.
std::string loaded_libraries(const TempFolder& data, const std::vector<std::string>& args) {
  // LD_DEBUG=files makes the dynamic loader write its work to standard error, mixed with the
  // program's own messages.
  return flujo(data, args, {{"LD_DEBUG", "files"}}).err;
}

// Holds libcurl to being loaded on demand: commands that fetch nothing must run without it.
TEST(FlujoBajar, OnlyAFetchLoadsLibcurl) {
  if (testing::emulated()) GTEST_SKIP() << "the loader of an emulated program does not answer LD_DEBUG here";
  const TlsServer server;
  TempFolder data;
  put_old_files(data);
  EXPECT_EQ(loaded_libraries(data, {"importar", fixtures + "/daily_solar_data.txt"}).find("libcurl"),
            std::string::npos);
  // An unknown source is refused before the library is needed.
  EXPECT_EQ(loaded_libraries(data, {"bajar", "--fuente", "nadie"}).find("libcurl"), std::string::npos);
  // A fetch that ends in 404 is enough, as the library has to be loaded to get that answer.
  // "file=libcurl" is the loader's wording, so an error text that merely mentions libcurl does not
  // count.
  EXPECT_NE(loaded_libraries(data, {"bajar", "--url", server.url("missing"), "--ca", server.ca()}).find("file=libcurl"),
            std::string::npos);
}

// These are refused with status 2 from the arguments alone, and the folder, empty at the start,
// must still be empty at the end.
TEST(FlujoBajar, ABadArgumentIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"--fuente", "nadie"}, "fuente desconocida: nadie (swpc, penticton)"},
      {{"--url", "http://example.org/fluxtable.txt"},
       "dirección no válida: http://example.org/fluxtable.txt (--url https://...)"},
      {{"--url", "https://"}, "dirección no válida: https:// (--url https://...)"},
      {{"--espera", "0"}, "espera no válida: 0 (--espera 1 a 600 segundos)"},
      {{"--espera", "diez"}, "espera no válida: diez (--espera 1 a 600 segundos)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempFolder data;
    std::vector<std::string> args = {"bajar"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = flujo(data, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "soltraza flujo bajar: " + c.line + "\n");
    EXPECT_TRUE(data.contents().empty());
  }
  TempFolder data;
  // The argument is well formed but the file it names cannot be read, so the status is 1 and not
  // 2.
  const ProcessResult missing_ca = flujo(data, {"bajar", "--ca", (data.path() / "none.pem").string()});
  EXPECT_EQ(missing_ca.status, 1);
  EXPECT_EQ(missing_ca.err, "soltraza flujo bajar: no se pudo leer el fichero de certificados " +
                                (data.path() / "none.pem").string() + " (--ca)\n");
}

}  // namespace
}  // namespace soltraza::cli_test
