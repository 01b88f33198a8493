// soltraza flujo as a user runs it: published flux tables imported into
// VAL.FS and WOLF (compared with sfilog typing the same values), and the
// Wolf number fitted to observed MUFs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/headless_run.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;

// The tests look for this same spelling of the path in the report and in the error lines, so it
// must reach the command unchanged.
std::string fixture_path(const std::string& name) {
  return std::string(SOLTRAZA_SOURCE_DIR) + "/fluxlog/import/tests/fixtures/" + name;
}

// Binary mode keeps the CR LF line ends that the comparisons depend on. A file that is missing
// gives an empty string rather than an exception, so a comparison with real contents fails in the
// ordinary way.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a program is started on it.
void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A data folder of its own for one run.
class DataFolder {
 public:
  // mkdtemp fills in the six X in place, which is why it gets the string's own buffer. When it
  // fails the constructor throws, so the destructor does not run and remove_all is never called
  // with an unset path.
  DataFolder() {
    std::string pattern = (fs::temp_directory_path() / "soltraza-flujo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  // The error_code form keeps a failed removal from throwing out of a destructor.
  ~DataFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return read_bytes(path_ / name); }
  void put(const std::string& name, const std::string& bytes) const { write_bytes(path_ / name, bytes); }

  // Runs the real program with the folder both as its working directory and as its data folder.
  // The clock is fixed because the import writes its date into WOLF; the default is the one the
  // tests expect there, 12-23-1994.
  ProcessResult flujo(std::vector<std::string> args, const std::string& clock = "12-23-1994 10:00:00") const {
    args.insert(args.begin(), "flujo");
    return run_process(cli_program(), args, path_, {{"SOLTRAZA_DATA_DIR", path_.string()}, {"SOLTRAZA_CLOCK", clock}});
  }

 private:
  fs::path path_;
};

// Each record is a blank, the value, blanks up to column 14, the date from column 15 and CR LF.
// Both days come before those of the tables imported on top of this log, so new days belong at its
// end.
const std::string old_log = " 140          10-20-2004\r\n 145.5        10-21-2004\r\n";
// The 36 is far from the mean of the log above (142.75) and from any value expected after a write,
// so a WOLF left alone cannot be mistaken for one written again.
const std::string old_wolf = "\"F36\",\"10-21-2004\"\r\n";

// One fixture with its expected reading. The size of typed is also the number of new days the
// report must give.
struct Table {
  std::string fixture;
  std::string series;  // what the report says was read
  // The values and dates sfilog is given for the same days.
  std::vector<std::pair<std::string, std::string>> typed;
};

// The same days go in by two routes, import and typing, from equal starting files, and the results
// are compared byte for byte. The reference is what sfilog itself writes, so no expected log is
// spelt out here.
TEST(FlujoImportar, EachTableGivesTheFilesSfilogWritesForTheSameValues) {
  // A day that the series line counts as having no value gets no entry in typed: Penticton's "3
  // días (1 día sin valor)" goes with three pairs.
  const std::vector<Table> tables = {
      {"penticton.txt",
       "tabla de Penticton, flujo observado de mediodía (20:00 UT): 3 días (1 día sin valor)",
       {{"135.1", "10-28-2004"}, {"128", "10-29-2004"}, {"116", "10-31-2004"}}},
      {"daily_solar_data.txt",
       "datos solares diarios (Daily Solar Data), flujo de 10,7 cm: 3 días (1 día sin valor)",
       {{"158", "12-29-2023"}, {"162", "12-31-2023"}, {"165", "01-01-2024"}}},
      {"geophysical_alert.txt",
       "mensaje de alerta geofísica (Geophysical Alert Message), flujo solar del día: 1 día",
       {{"150", "01-01-2024"}}},
      {"two_columns.txt",
       "texto de dos columnas, fecha y flujo: 5 días",
       {{"148.2", "03-01-2024"},
        {"151", "03-02-2024"},
        {"149.5", "03-03-2024"},
        {"150", "03-04-2024"},
        {"152.5", "03-05-2024"}}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.fixture);
    DataFolder folder;
    folder.put("VAL.FS", old_log);
    folder.put("WOLF", old_wolf);
    const ProcessResult run = folder.flujo({"importar", fixture_path(t.fixture)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(fixture_path(t.fixture) + ": " + t.series + "\n"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("Días nuevos: " + std::to_string(t.typed.size()) + "; ya registrados con el mismo valor: 0\n"),
        std::string::npos)
        << run.out;

    // sfilog works in a folder of its own, given the same two old files, so neither program sees
    // what the other wrote.
    testing::HeadlessSession sfilog("sfilog");
    sfilog.put_file("VAL.FS", old_log);
    sfilog.put_file("WOLF", old_wolf);
    std::string keys;
    // Each record is typed as value, Enter, date, Enter, and the 0 added below stands where the
    // next value would, to end the entry: "135.1", "10-28-2004", "128" and so on to "0".
    for (const auto& [value, date] : t.typed) keys += value + "\n" + date + "\n";
    // The clock must equal the default of DataFolder::flujo. WOLF carries the date of the run, and
    // another day here would make the two files differ.
    ASSERT_EQ(sfilog.run(keys + "0\n", "12-23-1994 10:00:00", {{"SOLTRAZA_DRIVE_C", sfilog.work_dir().string()}}), 0);
    EXPECT_EQ(folder.file("VAL.FS"), sfilog.file("VAL.FS"));
    EXPECT_EQ(folder.file("WOLF"), sfilog.file("WOLF"));
  }
}

// The imported days are sfilog's own: its listing and its averages show them.
TEST(FlujoImportar, SfilogListsTheImportedDaysAndTheirMeans) {
  DataFolder folder;
  folder.put("VAL.FS", old_log);
  folder.put("WOLF", old_wolf);
  ASSERT_EQ(folder.flujo({"importar", fixture_path("penticton.txt")}).status, 0);

  testing::HeadlessSession sfilog("sfilog");
  sfilog.put_file("VAL.FS", folder.file("VAL.FS"));
  sfilog.put_file("WOLF", folder.file("WOLF"));
  // The screen is saved under the name "list" before the 0 is typed. The clock is one day later
  // than the import's, so 12-23-1994 on the results screen tells the import's WOLF from anything
  // dated by this run.
  ASSERT_EQ(sfilog.run("<dump list>0\n", "12-24-1994 10:00:00", {{"SOLTRAZA_DRIVE_C", sfilog.work_dir().string()}}), 0);
  const testing::Dump list = sfilog.dump("list");
  const std::vector<std::pair<std::string, std::string>> rows = {{"140 ", "10-20-2004"},
                                                                 {"145.5 ", "10-21-2004"},
                                                                 {"135.1 ", "10-28-2004"},
                                                                 {"128 ", "10-29-2004"},
                                                                 {"116 ", "10-31-2004"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Screen rows count from 1, so record 0 stands on row 1. The width of 7 for "Reg. 1 " below
    // fits one-digit record numbers only; a list of ten or more would need a wider one.
    const int row = static_cast<int>(i) + 1;
    SCOPED_TRACE(row);
    EXPECT_EQ(list.at(row, 1, 7), "Reg. " + std::to_string(row) + " ");
    // "Flujo Solar: " takes 13 columns and the value follows with its blank, so the width varies:
    // 17 for "140 ", 19 for "145.5 ".
    EXPECT_EQ(list.at(row, 29, 13 + static_cast<int>(rows[i].first.size())), "Flujo Solar: " + rows[i].first);
    EXPECT_EQ(list.at(row, 57, 17), "Fecha: " + rows[i].second);
  }
  // All five: 664.6 / 5 rounds to 133; so does the mean of the last eight,
  // which are the five there are, and that is what the import left in WOLF.
  const testing::Dump results = sfilog.final_dump();
  EXPECT_EQ(results.at(10, 1, 53), "MEDIA DEL FLUJO SOLAR CALCULADO (Total de datos)  133");
  EXPECT_EQ(results.at(10, 62, 17), "w133 = 12-23-1994");
  EXPECT_EQ(results.at(12, 1, 53), "MEDIA DEL FLUJO SOLAR CALCULADO (Ultimos 8 dias)  133");
  EXPECT_EQ(results.at(12, 62, 17), "F133 = 12-23-1994");
}

TEST(FlujoImportar, ALoggedDayIsCountedAndAnotherValueReported) {
  // The three runs below share this folder, and each starts from the files the one before it left,
  // so their order matters.
  DataFolder folder;
  const std::string log = " 135.1        10-28-2004\r\n 130          10-29-2004\r\n";
  folder.put("VAL.FS", log);
  folder.put("WOLF", old_wolf);

  // 10-28 as logged, 10-29 logged as 130 where the table has 128, 10-31 new.
  const ProcessResult kept = folder.flujo({"importar", fixture_path("penticton.txt")});
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.out.find("Días nuevos: 1; ya registrados con el mismo valor: 1\n"
                          "  10-29-2004: registrado 130, la tabla da 128 (se deja; --reemplazar lo cambia)\n"),
            std::string::npos)
      << kept.out;
  // The differing day keeps its logged 130, and only the new day is added.
  EXPECT_EQ(folder.file("VAL.FS"), log + " 116          10-31-2004\r\n");
  // Fewer than eight days: (135.1 + 130 + 116) / 3 = 127.03
  EXPECT_EQ(folder.file("WOLF"), "\"F127\",\"12-23-1994\"\r\n");

  // On the second run 10-28 and 10-31 both agree with the log, which gives the count of 2. 10-29
  // still differs and is counted neither as new nor as equal.
  const ProcessResult again = folder.flujo({"importar", fixture_path("penticton.txt")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Días nuevos: 0; ya registrados con el mismo valor: 2\n"), std::string::npos);
  EXPECT_NE(again.out.find("VAL.FS y WOLF no cambian.\n"), std::string::npos);

  const ProcessResult replaced = folder.flujo({"importar", "--reemplazar", fixture_path("penticton.txt")});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_NE(replaced.out.find("  10-29-2004: registrado 130, la tabla da 128 (cambiado)\n"), std::string::npos);
  // The replaced value takes the place of the old line, so the log stays in date order and has no
  // second record for 10-29.
  EXPECT_EQ(folder.file("VAL.FS"),
            " 135.1        10-28-2004\r\n 128          10-29-2004\r\n 116          10-31-2004\r\n");
}

TEST(FlujoImportar, AnUnreadableTableOrAFailedWriteChangesNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::string in_the_way;  // a folder standing where a file is written
    std::string error;
  };
  // Where a good table is named before the bad one, its days must not reach the log either: one
  // unreadable table stops the whole import.
  const std::vector<Case> cases = {
      {"a malformed line",
       {fixture_path("penticton.txt"), fixture_path("malformed_line.txt")},
       "",
       "soltraza flujo importar: " + fixture_path("malformed_line.txt") +
           ": línea 3 ilegible (se esperaba una fecha y un flujo): 2024-03-03 ciento cincuenta\n"},
      {"particle data",
       {fixture_path("daily_particle_data.txt")},
       "",
       "soltraza flujo importar: " + fixture_path("daily_particle_data.txt") +
           ": línea 1 ilegible (datos diarios de partículas, sin flujo solar): :Product: Daily Particle Data      "
           "DPD.txt\n"},
      {"a table that is not there",
       {"no-such-table.txt"},
       "",
       "soltraza flujo importar: no se pudo leer no-such-table.txt: no existe\n"},
      {"a folder named as a table",
       {fixture_path("penticton.txt"), "/"},
       "",
       "soltraza flujo importar: no se pudo leer /: es una carpeta\n"},
      {"a device named as a table",
       {"/dev/null"},
       "",
       "soltraza flujo importar: no se pudo leer /dev/null: no es un fichero normal\n"},
      {"a text without a single day (a heading alone)",
       {fixture_path("penticton.txt"), fixture_path("no_day.txt")},
       "",
       "soltraza flujo importar: " + fixture_path("no_day.txt") + ": ningún día con flujo; no se cambia nada\n"},
      {"WOLF cannot be written",
       {fixture_path("penticton.txt")},
       "WOLF",
       "soltraza flujo importar: ERROR: NO SE PUDO GRABAR WOLF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    folder.put("VAL.FS", old_log);
    // The old WOLF is left out when a folder is to take its name, since both cannot stand there.
    if (c.in_the_way.empty()) folder.put("WOLF", old_wolf);
    if (!c.in_the_way.empty()) fs::create_directory(folder.path() / c.in_the_way);
    std::vector<std::string> args = {"importar"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProcessResult run = folder.flujo(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error);
    // This holds for the WOLF case too: the log could have been written, yet it must be as before,
    // so that it never gets ahead of its mean.
    EXPECT_EQ(folder.file("VAL.FS"), old_log);
    if (c.in_the_way.empty()) {
      EXPECT_EQ(folder.file("WOLF"), old_wolf);
    }
  }
}

TEST(FlujoImportar, UsageErrors) {
  DataFolder folder;
  // In turn: no table named, an unknown option, an unknown subcommand and no subcommand at all.
  // These end with status 2, while a table that cannot be read ends with 1.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"importar"}, {"importar", "--todo", "x"}, {"exportar"}, {}}) {
    const ProcessResult run = folder.flujo(args);
    // The last case has no arguments, so args[0] may be used only after the check.
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
    // One line end means the error is a single line, with no usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  const ProcessResult help = folder.flujo({"importar", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Penticton"), std::string::npos);
}

// Madrid - New York, 15 December: at 14 UTC the model gives 24.55 MHz with
// R 100 (flux 145); 24.5 MHz is a Wolf number just under 100.
TEST(FlujoAjustar, TheActivityOfAnObservedMufAndWolfWritten) {
  DataFolder folder;
  folder.put("WOLF", old_wolf);
  const ProcessResult run =
      folder.flujo({"ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado", "14:24.5", "--grabar"},
                   "12-15-2026 18:00:00");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Nº de WOLF ajustado: 100 (flujo solar 145)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("   14          24.5 MHz        24.5 MHz\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Intervalo fiable: Nº de WOLF "), std::string::npos);
  EXPECT_EQ(run.out.find("no se alcanza"), std::string::npos);
  // ajustar writes its line without the quotes the import uses. The number after F is the solar
  // flux, 145, not the fitted Wolf number, 100.
  EXPECT_EQ(folder.file("WOLF"), "F145,12-15-2026\r\n");
}

// The hours of ajustar are the UTC hours the user reads in prevision's table:
// MUFs read from prevision's own CSV at a known activity, for homes at a
// dozen longitudes (both hemispheres, both sides of the date line) and both
// paths, are fitted, and prevision at the fitted Wolf number gives back the
// same whole-MHz MUFs at those hours.
TEST(FlujoAjustar, TheFittedActivityGivesBackPrevisionsOwnTable) {
  struct Home {
    const char* name;
    const char* place;  // latitude,longitude, north and east positive
  };
  const std::vector<Home> homes = {
      {"London", "51.5,-0.1"},          {"Madrid", "40.4,-3.7"},  {"Cape Town", "-33.9,18.4"},
      {"New Delhi", "28.6,77.2"},       {"Tokyo", "35.7,139.7"},  {"Sydney", "-33.9,151.2"},
      {"Suva", "-18.1,178.4"},          {"Apia", "-13.8,-171.8"}, {"Honolulu", "21.3,-157.9"},
      {"Los Angeles", "34.05,-118.25"}, {"New York", "40.7,-74"}, {"Buenos Aires", "-34.6,-58.4"},
      {"Reykjavik", "64.1,-21.9"},
  };
  DataFolder folder;
  const std::string date = "2026-03-20";
  // Counts the circuits really checked, since those with too few open hours are skipped and the
  // test could otherwise pass with nothing compared.
  int fitted_circuits = 0;
  for (std::size_t h = 0; h < homes.size(); ++h) {
    const Home& home = homes[h];
    // The other end is four places further on, wrapping round: London goes with Tokyo, Reykjavik
    // with New Delhi. With 13 homes no place is paired with itself.
    const Home& dx = homes[(h + 4) % homes.size()];
    for (const bool long_path : {false, true}) {
      const std::string wolf = h % 2 == 0 ? "50" : "120";
      SCOPED_TRACE(std::string(home.name) + " - " + dx.name + (long_path ? ", long path" : ", short path") + ", R " +
                   wolf);
      const auto prevision = [&](const std::string& activity) {
        std::vector<std::string> args = {"prevision", home.place,    dx.place, "--fecha",
                                         date,        "--actividad", activity, "--csv"};
        if (long_path) args.push_back("--largo");
        const ProcessResult run = run_process(cli_program(), args, folder.path());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // map.
        EXPECT_EQ(run.status, 0) << run.err;
        // The MUF and LUF of each UTC hour, as the table has them.
        std::map<int, std::pair<std::string, float>> by_hour;
        const auto lines = lines_of(run.out);
        for (std::size_t i = 1; i < lines.size(); ++i) {
          const auto fields = fields_of(lines[i]);
          by_hour[std::stoi(fields.at(0))] = {fields.at(3), std::stof(fields.at(5))};
        }
        return by_hour;
      };
      const auto table = prevision(wolf);
      // With all 24 hours present, the lookups by hour in this table cannot miss.
      ASSERT_EQ(table.size(), 24u);
      // Three hours at which the MUF stands above the LUF, spread over the day,
      // each observed in the middle of its whole MHz and fitted alone.
      std::vector<int> open_hours;
      for (const auto& [hour, values] : table) {
        if (std::stof(values.first) > values.second) open_hours.push_back(hour);
      }
      if (open_hours.size() < 3) continue;
      // First, middle and last: of ten open hours, those at positions 0, 5 and 9. From three hours
      // up the picks are always different.
      for (const int hour : {open_hours.front(), open_hours[open_hours.size() / 2], open_hours.back()}) {
        // A MUF of 24 at 14 UTC becomes "14:24.5", as far as possible from both neighbouring whole
        // numbers, so a small miss in the fit does not change the printed MHz.
        const std::string observed = std::to_string(hour) + ":" + table.at(hour).first + ".5";
        std::vector<std::string> args = {"ajustar", home.place, dx.place, "--fecha", date, "--observado", observed};
        if (long_path) args.push_back("--largo");
        const ProcessResult fit = folder.flujo(args);
        ASSERT_EQ(fit.status, 0) << fit.err << fit.out;
        const auto at = fit.out.find("Nº de WOLF ajustado: ");
        ASSERT_NE(at, std::string::npos) << fit.out;
        const std::size_t from = at + std::string("Nº de WOLF ajustado: ").size();
        // Takes the text up to the next blank: "100" from "100 (flujo solar 145)". Both find and
        // size count bytes, so the two-byte º in the label does no harm.
        const std::string fitted = fit.out.substr(from, fit.out.find(' ', from) - from);
        SCOPED_TRACE(observed + " MHz, fitted R " + fitted);
        // The MUFs are compared, not the Wolf numbers: several activities can give the same whole
        // MHz, so the fitted number need not be the 50 or 120 it started from.
        EXPECT_EQ(prevision(fitted).at(hour).first, table.at(hour).first);
      }
      ++fitted_circuits;
    }
  }
  // Nearly every circuit has three open hours.
  EXPECT_GE(fitted_circuits, 20);
}

TEST(FlujoAjustar, AnUnreachableObservationIsSaidAndNotWritten) {
  DataFolder folder;
  folder.put("WOLF", old_wolf);
  const ProcessResult run =
      folder.flujo({"ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado", "14:80", "--grabar"});
  // The reason goes to the output and the refusal to write to the error stream. WOLF must stay as
  // it was although --grabar was given.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("La MUF observada a las 14 UTC (80.0 MHz) no se alcanza con ninguna actividad del modelo"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "soltraza flujo ajustar: WOLF no se graba: hay observaciones que el modelo no alcanza\n");
  EXPECT_EQ(folder.file("WOLF"), old_wolf);
}

// Observations the model reaches at no activity leave nothing to fit: no
// Wolf number is given as if it were an answer, and the command fails.
TEST(FlujoAjustar, NoObservationInReachGivesNoFit) {
  DataFolder folder;
  const ProcessResult one =
      folder.flujo({"ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado", "14:80"});
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.out.find("La MUF observada a las 14 UTC (80.0 MHz) no se alcanza"), std::string::npos) << one.out;
  // Not even the label of the result may appear, or a script searching for it would take a number
  // that fits nothing.
  EXPECT_EQ(one.out.find("ajustado"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("Intervalo fiable"), std::string::npos) << one.out;
  EXPECT_EQ(one.err, "soltraza flujo ajustar: ninguna observación se alcanza con la actividad del modelo\n");

  // One observation in reach among others is still fitted, and said.
  const ProcessResult some = folder.flujo(
      {"ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado", "14:24.5", "--observado", "16:80"});
  // Without --grabar, one observation in reach is enough for status 0, and the other is only
  // reported.
  EXPECT_EQ(some.status, 0) << some.err;
  EXPECT_NE(some.out.find("Nº de WOLF ajustado: "), std::string::npos) << some.out;
  EXPECT_NE(some.out.find("La MUF observada a las 16 UTC (80.0 MHz) no se alcanza"), std::string::npos) << some.out;
}

TEST(FlujoAjustar, ObservationsMustBeHourAndMuf) {
  DataFolder folder;
  // The hour must be below 24 and both parts must be there; a negative MUF, a word and a
  // four-digit hour are refused too. The error repeats the text as it was typed.
  for (const char* observed : {"24:20", "14", "14:", ":20", "14:-3", "14:veinte", "1400:20"}) {
    SCOPED_TRACE(observed);
    const ProcessResult run = folder.flujo({"ajustar", "40.4,-3.7", "40.7,-74", "--observado", observed});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("soltraza flujo ajustar: observación no válida: ") + observed +
                           " (HH:MUF, por ejemplo 14:26.5)\n");
  }
  // With no observation at all there is nothing to fit, and that is a usage error as well.
  const ProcessResult none = folder.flujo({"ajustar", "40.4,-3.7", "40.7,-74"});
  EXPECT_EQ(none.status, 2);
}

}  // namespace
}  // namespace soltraza::cli_test
