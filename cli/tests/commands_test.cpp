// The commands as a script uses them: every form of a station, the batch,
// --help and --version, the output file that appears whole or not at all,
// and the errors: status and one line on standard error naming the bad
// argument, nothing on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Runs the built command-line program as a separate process and checks its exit status, standard
// output, standard error and the files it leaves. Each test starts with a temporary folder holding
// small LATLONG, QTH.DAT and WOLF tables, and the fixture's run method points the program at that
// folder and fixes its clock. Outputs are mostly compared with each other or by their shape, such
// as line counts, column positions and opening text, and error messages are compared whole.
// Longitudes in these tables are positive to the west, so Madrid is 3.7 here and -3.7 in the
// coordinates given to the commands.
const std::string latlong =
    "EA,\"Madrid\",40.4,3.7\r\n"
    "EA8,\"Canarias\",28.1,15.4\r\n"
    "K,\"Estados Unidos\",40.7,74\r\n"
    "VK,\"Australia\",-33.9,-151.2\r\n"
    "ZZZ,\"FIN DE TABLA\",0,0\r\n";
// The coordinates equal those of EA in LATLONG, so a station given as "-" must yield the same
// circuit as the prefix.
const std::string qth_dat = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";
// A solar flux of 150, which the forecasts report as Wolf number 105.
const std::string wolf = "F150,12-21-1994\r\n";

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("LATLONG", latlong);
    folder_.write("QTH.DAT", qth_dat);
    folder_.write("WOLF", wolf);
  }
  ProcessResult run(const std::vector<std::string>& args, const std::string& input = {}) {
    return run_cli(args, folder_.path(),
                   {{"SOLTRAZA_DATA_DIR", folder_.path().string()}, {"SOLTRAZA_CLOCK", "12-15-2026 12:00:00"}}, input);
  }
  // Columns of the CSV of prevision: utc to luf, abierta, the eleven
  // bands, then the circuit's.
  static constexpr std::size_t desde_column = 18, hasta_column = 19, fecha_column = 20, wolf_column = 22,
                               flujo_column = 23, csv_columns = 31;
  // The hourly columns of a CSV (utc to b50) and the circuit's figures
  // (distancia_km to ocaso_hasta), without the names of the stations.
  static std::vector<std::string> values(const std::string& csv) {
    std::vector<std::string> out;
    for (const auto& line : lines_of(csv)) {
      auto f = fields_of(line);
      if (f.size() != csv_columns) return {};
      f.erase(f.begin() + desde_column, f.begin() + hasta_column + 1);
      std::string joined;
      for (const auto& x : f) joined += x + ",";
      out.push_back(joined);
    }
    return out;
  }
  TempFolder folder_;
};

TEST_F(Commands, EveryFormOfAStationGivesTheSameCircuit) {
  // Madrid to New York by coordinates, the reference.
  const auto reference = run({"prevision", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--csv"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_EQ(lines_of(reference.out).size(), 25u);
  struct Case {
    std::vector<std::string> stations;
    const char* desde;  // the names in the CSV
    const char* hasta;
  };
  const Case cases[] = {
      {{"EA", "K"}, "EA", "K"},                                              // prefixes
      {{"ea4abc", "K2XYZ"}, "EA", "K"},                                      // full calls, lower case too
      {{"-", "40.7,-74"}, "EA4XX", "40.7,-74"},                              // QTH.DAT
      {{"40.4,3.7", "40.7,74", "--oeste-positivo"}, "40.4,3.7", "40.7,74"},  // west positive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desde);
    std::vector<std::string> args = {"prevision"};
    args.insert(args.end(), c.stations.begin(), c.stations.end());
    args.insert(args.end(), {"--fecha", "2026-12-15", "--csv"});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(values(r.out), values(reference.out));
    const auto row = fields_of(lines_of(r.out).at(1));
    EXPECT_EQ(row.at(desde_column), c.desde);
    EXPECT_EQ(row.at(hasta_column), c.hasta);
  }
}

TEST_F(Commands, JsonNamesEachStationItsFormAndItsCentre) {
  const auto r = run({"prevision", "IN80", "-33.9,151.2", "--fecha", "2026-06-21", "--actividad", "F150", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      r.out.starts_with("{\"esquema\":\"soltraza-prevision/2\","
                        "\"desde\":{\"entrada\":\"IN80\",\"forma\":\"localizador\",\"nombre\":\"IN80\","
                        "\"lugar\":\"\",\"lat\":40.5,\"lon\":-3,"))
      << r.out;
  EXPECT_NE(r.out.find("\"hasta\":{\"entrada\":\"-33.9,151.2\",\"forma\":\"coordenadas\",\"nombre\":\"-33.9,151.2\","
                       "\"lugar\":\"\",\"lat\":-33.9,\"lon\":151.2,"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"fecha\":\"2026-06-21\",\"camino\":\"corto\",\"wolf\":105,\"flujo\":150,"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 1 + 2 + 24);  // the circuit, its stations, 24 hours
}

TEST_F(Commands, DefaultsTodayAndTheActivityOfWolf) {
  const auto r = run({"prevision", "EA", "K", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto row = fields_of(lines_of(r.out).at(1));
  EXPECT_EQ(row.at(fecha_column), "2026-12-15");  // SOLTRAZA_CLOCK's day
  EXPECT_EQ(row.at(wolf_column), "105");          // F150 of WOLF
  EXPECT_EQ(row.at(flujo_column), "150");
}

TEST_F(Commands, TheReadableTable) {
  const auto r = run({"prevision", "EA", "K", "--fecha", "2026-12-15", "--actividad", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 31u) << r.out;
  EXPECT_TRUE(lines[0].starts_with("Desde  EA (Madrid)")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("Hasta  K (Estados Unidos)")) << lines[1];
  EXPECT_EQ(lines[2], "Fecha  2026-12-15  camino corto  Wolf 100  flujo 145");
  EXPECT_TRUE(lines[3].starts_with("Distancia ")) << lines[3];
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], " UTC  HSL HSDX   MUF   FOT   LUF  1.8 3.5 5.3 7 10.1 14 18.1 21 24.9 28 50");
  EXPECT_TRUE(lines[6].starts_with("  00   00   19 ")) << lines[6];
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // no colour into a pipe
}

TEST_F(Commands, ColourOnlyOnATerminal) {
  // The same command with its output on a pseudo-terminal.
  std::vector<std::string> command = testing::program_command(cli_program());
  command.insert(command.end(), {"prevision", "EA", "K", "--fecha", "2026-12-15"});
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("SOLTRAZA_DATA_DIR", folder_.path().c_str(), 1);
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("NO_COLOR");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(shown.find("\x1b[1m UTC  HSL"), std::string::npos) << shown;
}

TEST_F(Commands, ErrorsAreOneLineWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {{"prevision", "EA", "K", "--fecga", "2026-12-15"}, 2, "soltraza prevision: opción desconocida: --fecga"},
      {{"prevision", "EA", "K", "--fecha", "2026-02-30"},
       2,
       "soltraza prevision: fecha no válida: 2026-02-30 (--fecha AAAA-MM-DD)"},
      // Of a locator's shape but no locator: a call, which the table lacks.
      {{"prevision", "JN11zz", "K"}, 2, "soltraza prevision: prefijo no encontrado en LATLONG: JN11zz"},
      {{"mapa", "SZ12"}, 2, "soltraza mapa: prefijo no encontrado en LATLONG: SZ12"},
      {{"prevision", "EA", "HELLO"}, 2, "soltraza prevision: no es prefijo de LATLONG ni indicativo: HELLO"},
      {{"prevision", "EA", "QQ1"}, 2, "soltraza prevision: prefijo no encontrado en LATLONG: QQ1"},
      {{"prevision", "EA"}, 2, "soltraza prevision: faltan argumentos: DESDE HASTA (o --lote FICHERO)"},
      {{"prevision", "EA", "K", "--actividad", "F60"},
       2,
       "soltraza prevision: actividad no válida: F60 (el flujo 60 da el número de Wolf -5, que ha de ser mayor que 0)"},
      {{"mapa", "EA", "--hora", "25"}, 2, "soltraza mapa: hora no válida: 25 (--hora HH o HH:MM, UTC)"},
      {{"mapa", "EA", "--png", "m.png", "--escala", "9"},
       2,
       "soltraza mapa: escala no válida: 9 (--escala N, de 1 a 8)"},
      {{"prevision", "EA", "K", "--csv", "--json"}, 2, "soltraza prevision: --csv y --json no van juntas"},
      {{"prevision", "EA", "-"}, 2, "soltraza prevision: HASTA no puede ser - (QTH.DAT es la estación de origen)"},
      {{"previsión", "EA", "K"}, 2, "soltraza: orden desconocida: previsión"},
      {{}, 2, "soltraza: falta la orden (prevision, mapa, ahora, flujo, estacion)"},
      {{"prevision", "EA", "K", "--salida", "no-existe/x.csv"},
       1,
       "soltraza prevision: no se pudo escribir no-existe/x.csv: no existe la carpeta"},
      {{"mapa", "EA", "--png", ""}, 2, "soltraza mapa: falta el valor de --png FICHERO"},
      {{"prevision", "EA", "K", "--salida="}, 2, "soltraza prevision: falta el valor de --salida FICHERO"},
      {{"prevision", "--lote", "no-existe.txt"},
       1,
       "soltraza prevision: no se pudo leer el lote no-existe.txt: no existe"},
      {{"prevision", "--lote", "/"}, 1, "soltraza prevision: no se pudo leer el lote /: es una carpeta"},
      {{"mapa", "EA", "--png", "/dev/null/mapa.png"},
       1,
       "soltraza mapa: no se pudo escribir /dev/null/mapa.png: no existe la carpeta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto r = run_cli(c.args, ".", {{"SOLTRAZA_DATA_DIR", folder_.path().string()}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// A supplied file that is missing or cannot be read is named as such, not
// taken for a table without the prefix or a picture without coastlines.
TEST_F(Commands, AMissingOrUnreadableSuppliedFileIsNamed) {
  const std::string here = folder_.path().string();
  struct Case {
    const char* latlong;  // "": missing; "000": no one may read it
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {"", {"prevision", "EA", "K"}, "soltraza prevision: no se encuentra LATLONG en " + here},
      {"000",
       {"prevision", "EA", "K"},
       "soltraza prevision: no se pudo leer LATLONG en " + here + ": permiso denegado"},
      {"000", {"mapa", "EA"}, "soltraza mapa: no se pudo leer LATLONG en " + here + ": permiso denegado"},
      {"table", {"mapa", "EA", "--png", "mapa.png"}, "soltraza mapa: no se encuentra mapab.pic en " + here},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    fs::remove(folder_.path() / "LATLONG");
    if (std::string(c.latlong) != "") folder_.write("LATLONG", latlong);
    if (std::string(c.latlong) == "000") ::chmod((folder_.path() / "LATLONG").c_str(), 0);
    // (The administrator reads any file: the command runs bound by the
    // permission bits.)
    const auto r = run_cli(c.args, folder_.path(),
                           {{"SOLTRAZA_DATA_DIR", here}, {"SOLTRAZA_CLOCK", "12-15-2026 12:00:00"}}, {}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(folder_.path() / "mapa.png"));
  }
}

TEST_F(Commands, AnOutputFileIsWholeOrNotThere) {
  const fs::path out = folder_.path() / "circuito.csv";
  folder_.write("circuito.csv", "anterior\n");
  // A failed command leaves the old file as it was, and nothing beside it.
  auto r = run({"prevision", "EA", "QQ1", "--csv", "-o", out.string()});
  EXPECT_EQ(r.status, 2);
  std::ifstream old(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "anterior\n");
  for (const auto& entry : fs::directory_iterator(folder_.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".circuito")) << entry.path();
  // A good one replaces it whole, and writes nothing to the terminal.
  r = run({"prevision", "EA", "K", "--csv", "-o", out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::ifstream fresh(out);
  const std::string text(std::istreambuf_iterator<char>(fresh), {});
  // A heading and 24 hours; the "anterior" line would make a 26th if the file had been appended
  // to.
  EXPECT_EQ(lines_of(text).size(), 25u);
  EXPECT_TRUE(text.starts_with("utc,"));
}

TEST_F(Commands, AnOutputThatIsAPipeOrALinkIsWrittenThrough) {
  // A pipe (as /dev/stdout or /dev/null are devices) is written as it is,
  // not replaced by a file of that name.
  const fs::path pipe = folder_.path() / "tuberia";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened before the command runs, since a program that opens a pipe for
  // writing waits until there is a reader. O_NONBLOCK lets this open return at once although
  // nobody is writing yet.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto r = run({"prevision", "EA", "K", "--csv", "-o", pipe.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // If the program had put a finished file in place of the name, this would now be a regular file.
  EXPECT_TRUE(fs::is_fifo(pipe));
  std::string received(8192, '\0');
  // The data stays in the pipe after the command has ended because reader is still open. One read
  // takes at most 8192 bytes, so the CSV must fit in that for the line count below to hold.
  const ssize_t got = ::read(reader, received.data(), received.size());
  ::close(reader);
  // A failed read returns -1, which is taken as nothing received so that the size can't wrap round
  // to a huge number.
  received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  EXPECT_EQ(lines_of(received).size(), 25u);
  EXPECT_TRUE(received.starts_with("utc,")) << received;

  // A link to a file stays a link; the file it names gets the result.
  fs::create_directory(folder_.path() / "web");
  folder_.write("web/mapa.csv", "anterior\n");
  // The target is relative, and a link is resolved from the folder that holds it, so it names
  // web/mapa.csv inside the data folder.
  fs::create_symlink("web/mapa.csv", folder_.path() / "mapa.csv");
  r = run({"mapa", "EA", "--fecha", "2026-12-15", "--hora", "12", "--csv", "-o", "mapa.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Both halves matter: the link must still be a link, and the new text must be found when
  // web/mapa.csv is opened directly.
  EXPECT_TRUE(fs::is_symlink(folder_.path() / "mapa.csv"));
  std::ifstream named(folder_.path() / "web/mapa.csv");
  const std::string text(std::istreambuf_iterator<char>(named), {});
  // The map's CSV has a heading and 300 rows.
  EXPECT_EQ(lines_of(text).size(), 301u);
  for (const auto& entry : fs::directory_iterator(folder_.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST_F(Commands, TheLauncherOfTheBuildTreeRunsTheCommands) {
  // build/bin/soltraza seeds a data folder of its own and runs the command
  // in the current folder.
  if (testing::emulated()) GTEST_SKIP() << "the launcher starts the build's programs itself, not through the emulator";
  TempFolder home;
  const auto r = run_process(
      std::string(SOLTRAZA_BIN_DIR) + "/soltraza",
      {"prevision", "EA", "W2", "--fecha", "2026-12-15", "--actividad", "100", "--csv", "-o", "circuito.csv"},
      folder_.path(),
      {{"XDG_DATA_HOME", home.path().string()},
       {"XDG_CACHE_HOME", (home.path() / "cache").string()},
       {"SOLTRAZA_DATA_DIR", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(home.path() / "soltraza" / "LATLONG"));
  std::ifstream csv(folder_.path() / "circuito.csv");
  const std::string text(std::istreambuf_iterator<char>(csv), {});
  ASSERT_EQ(lines_of(text).size(), 25u);
  EXPECT_EQ(fields_of(lines_of(text)[1]).at(hasta_column), "W2");  // the supplied LATLONG's record
}

TEST_F(Commands, TheReadableOutputsFitATerminalOf80Columns) {
  // Replaces the table from SetUp with stations whose long names put the most strain on the width
  // of the lines.
  folder_.write("LATLONG",
                "UA9,\"Rusia 9 (Urales-Siberia)\",55.04,-82.93\r\n"
                "VK2,\"Australia 2 (N.S. Gales)\",-33.87,-151.21\r\n"
                "ZZZ,\"FIN DE TABLA\",0,0\r\n");
  const auto forecast = run({"prevision", "UA9", "VK2", "--fecha", "2026-12-15", "--actividad", "100"});
  ASSERT_EQ(forecast.status, 0) << forecast.err;
  const auto map = run({"mapa", "UA9", "--fecha", "2026-12-15", "--hora", "3", "--actividad", "100"});
  ASSERT_EQ(map.status, 0) << map.err;
  for (const auto& line : lines_of(forecast.out + map.out)) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
    // once. The "…" of a cut name takes three bytes but one column.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_LE(columns, 80) << line;
  }
  // A station's name too long for its line is cut; the map's title has a line of its own.
  EXPECT_TRUE(forecast.out.starts_with("Desde  UA9 (Rusia 9 (Urales-Sibe… 55.04 N   82.93 E  orto ")) << forecast.out;
  EXPECT_TRUE(map.out.starts_with("Mapa de la MUF desde UA9 (Rusia 9 (Urales-Siberia))\n")) << map.out;
}

TEST_F(Commands, EveryHelpFitsATerminalOf80Columns) {
  const std::vector<std::vector<std::string>> commands = {{"prevision", "--help"},
                                                          {"mapa", "--help"},
                                                          {"ahora", "--help"},
                                                          {"flujo", "--help"},
                                                          {"flujo", "importar", "--help"},
                                                          {"flujo", "ajustar", "--help"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(::testing::PrintToString(command));
    const auto r = run(command);
    EXPECT_EQ(r.status, 0);
    for (const auto& line : lines_of(r.out)) {
      // Characters, not bytes: one column each.
      const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_LE(columns, 79) << line;
    }
  }
  // An option's text goes on under its own column.
  const auto help = run({"prevision", "--help"}).out;
  EXPECT_NE(help.find("  -o, --salida FICHERO  escribe el resultado en FICHERO (entero o nada) y no en\n"
                      "                        la salida estándar\n"),
            std::string::npos)
      << help;
}

TEST_F(Commands, HelpAndVersionOnStandardOutput) {
  for (const char* command : {"prevision", "mapa"}) {
    SCOPED_TRACE(command);
    auto r = run({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with(std::string("Uso: soltraza ") + command + " ")) << r.out;
    EXPECT_NE(r.out.find("--actividad N|FNNN"), std::string::npos);
    EXPECT_EQ(r.err, "");
    // --help wins over anything else on the line, even a bad option.
    r = run({command, "--nada", "--help"});
    EXPECT_EQ(r.status, 0);
    r = run({command, "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "soltraza 1.0.0\n");
  }
}

TEST_F(Commands, BatchOneCircuitALine) {
  const std::string batch =
      "EA K\n"
      "# a comment, then an empty line\n"
      "\n"
      "40.4,-3.7 40.7,-74 --largo\n"
      "EA QQ1\n"
      "IN80 VK --fecha 2026-06-01\n"
      "EA K --fecha 2026-02-30\n"
      "-33.9,18.4\t-34.6,-58.4\n";
  const auto r = run({"prevision", "--lote", "-", "--fecha", "2026-12-15", "--actividad", "100", "--csv"}, batch);
  // The bad lines are named and left out; the others are all there.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "soltraza prevision: línea 5: prefijo no encontrado en LATLONG: QQ1\n"
            "soltraza prevision: línea 7: fecha no válida: 2026-02-30 (--fecha AAAA-MM-DD)\n");
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u + 4 * 24);
  EXPECT_TRUE(lines[0].starts_with("utc,"));
  // Each block is the circuit of a single command with the same options.
  const auto single = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "prevision");
    args.insert(args.end(), {"--actividad", "100", "--csv"});
    const auto one = run(args);
    EXPECT_EQ(one.status, 0) << one.err;
    auto l = lines_of(one.out);
    return std::vector<std::string>(l.begin() + 1, l.end());
  };
  const auto block = [&](int i) {
    return std::vector<std::string>(lines.begin() + 1 + 24 * i, lines.begin() + 25 + 24 * i);
  };
  EXPECT_EQ(block(0), single({"EA", "K", "--fecha", "2026-12-15"}));
  EXPECT_EQ(block(1), single({"40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--largo"}));
  EXPECT_EQ(block(2), single({"IN80", "VK", "--fecha", "2026-06-01"}));
  EXPECT_EQ(block(3), single({"-33.9,18.4", "-34.6,-58.4", "--fecha", "2026-12-15"}));

  // A file, in JSON: one object a line.
  folder_.write("lote.txt", "EA K\nEA8 VK --largo\n");
  const auto json = run({"prevision", "--lote", (folder_.path() / "lote.txt").string(), "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  const auto objects = lines_of(json.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(objects[1].starts_with("{\"esquema\":\"soltraza-prevision/2\",\"desde\":{\"entrada\":\"EA8\""));
  EXPECT_NE(objects[1].find("\"camino\":\"largo\""), std::string::npos);
  // Options a line may not carry are refused with its number.
  const auto bad = run({"prevision", "--lote", "-"}, "EA K --csv\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "soltraza prevision: línea 1: opción desconocida: --csv\n");
}

TEST_F(Commands, OutputIntoAClosedPipeIsAFailedWrite) {
  // The reading end closed before the command writes: its write fails, it
  // says so and ends with an error, where SIGPIPE would end it without a word.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  int error_pipe[2];
  ASSERT_EQ(::pipe(error_pipe), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::dup2(error_pipe[1], STDERR_FILENO);
    ::setenv("SOLTRAZA_DATA_DIR", folder_.path().c_str(), 1);
    std::vector<std::string> words = testing::program_command(cli_program());
    for (const char* word : {"prevision", "EA", "K", "--fecha", "2026-12-15"}) words.emplace_back(word);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  ::close(error_pipe[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(error_pipe[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  ::close(error_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(said.find("no se pudo escribir la salida"), std::string::npos) << said;
}

}  // namespace
}  // namespace soltraza::cli_test
