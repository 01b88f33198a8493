// soltraza ahora: every row is the hour of `soltraza prevision` for that
// circuit, by the short and the long path; the summary is the bands open
// towards each continent by the short path; the orders, the band filter, the forms and the
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

using CsvRow = std::map<std::string, std::string>;
// Rows are keyed by the names in the header line, so the tests don't depend on the order of the
// columns. Empty output gives no rows.
std::vector<CsvRow> csv_rows(const std::string& csv) {
  const auto lines = lines_of(csv);
  std::vector<CsvRow> rows;
  if (lines.empty()) return rows;
  const auto header = fields_of(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields_of(lines[i]);
    CsvRow row;
    // Stops at the shorter of header and line: a short line leaves its last columns out of the
    // map, and a later at() on one of them throws.
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

// Read in binary so the copy is byte for byte; a file that can't be opened comes back as an empty
// string.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Kept in rising frequency, the order in which the expected band lists are built. Skipping the
// first letter with column + 1 leaves the band as ahora prints it: "b10.1" gives "10.1".
const char* const band_columns[] = {"b1.8",  "b3.5", "b5.3",  "b7",  "b10.1", "b14",
                                    "b18.1", "b21",  "b24.9", "b28", "b50"};

// The open bands of a prevision row, as ahora lists them ("7 10.1 14").
std::string open_bands(const CsvRow& row) {
  std::string out;
  for (const char* column : band_columns)
    if (row.at(column) == "1") out += (out.empty() ? "" : " ") + std::string(column + 1);
  return out;
}

// Runs the commands against a data folder of its own and a fixed clock, so the results don't
// change with the day or with the user's files. GoogleTest builds a new fixture, and so a new
// folder, for every test.
class Ahora : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = fs::path(SOLTRAZA_SOURCE_DIR) / "data";
    for (const char* f : {"LATLONG", "ENTIDADES"}) folder_.write(f, file_bytes(data / f));
    // Longitude is positive to the west here: 3.7 is Madrid, which the command line would write as
    // -3.7.
    folder_.write("QTH.DAT", "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
    folder_.write("WOLF", "F150,12-21-1994\r\n");
  }
  ProcessResult run(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), command);
    return run_cli(args, folder_.path(),
                   {{"SOLTRAZA_DATA_DIR", folder_.path().string()}, {"SOLTRAZA_CLOCK", "12-15-2026 15:42:00"}});
  }
  // A failed run is reported but doesn't stop the test, and may give no rows; callers check the
  // size before they index.
  std::vector<CsvRow> csv(const std::string& command, std::vector<std::string> args) {
    args.push_back("--csv");
    const auto r = run(command, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return csv_rows(r.out);
  }
  TempFolder folder_;
};

TEST_F(Ahora, EveryRowIsPrevisionAtThatHour) {
  const auto rows = csv("ahora", {"--actividad", "100", "--fecha", "2026-12-15", "--hora", "15"});
  ASSERT_GT(rows.size(), 450u);  // every entity, every call area
  // A row in every dozen, by both paths, against prevision of the same
  // circuit: QTH.DAT to the destination's point.
  for (std::size_t i = 0; i < rows.size(); i += 12) {
    const CsvRow& row = rows[i];
    SCOPED_TRACE(row.at("prefijo") + " " + row.at("nombre"));
    EXPECT_EQ(row.at("utc"), "15");
    for (const bool long_path : {false, true}) {
      SCOPED_TRACE(long_path ? "largo" : "corto");
      std::vector<std::string> args = {
          "-", row.at("lat") + "," + row.at("lon"), "--actividad", "100", "--fecha", "2026-12-15"};
      // The same circuit and day otherwise, so the option alone decides which set of columns the
      // row is compared with.
      if (long_path) args.push_back("--largo");
      const auto day = csv("prevision", args);
      ASSERT_EQ(day.size(), 24u);
      // The day's rows run from 00 UTC, so index 15 is the hour asked of ahora with --hora 15.
      const CsvRow& hour = day[15];
      const std::string s = long_path ? "_largo" : "";
      EXPECT_EQ(row.at("muf" + s), hour.at("muf"));
      EXPECT_EQ(row.at("fot" + s), hour.at("fot"));
      EXPECT_EQ(row.at("luf" + s), hour.at("luf"));
      EXPECT_EQ(row.at("abierta" + s), hour.at("abierta"));
      // prevision has a 0 or 1 column per band where ahora has one list, so the columns are joined
      // before comparing.
      EXPECT_EQ(row.at("bandas" + s), open_bands(hour));
      // The unit stays last, so the long path's column is "distancia_largo_km", not
      // "distancia_km_largo".
      EXPECT_EQ(row.at("distancia" + std::string(long_path ? "_largo" : "") + "_km"), hour.at("distancia_km"));
      EXPECT_EQ(row.at("azimut" + s), hour.at("azimut"));
      EXPECT_EQ(row.at("saltos" + s), hour.at("saltos"));
      // Local times have no long-path column: they depend on the two ends, not on the way between
      // them.
      EXPECT_EQ(row.at("hora_local"), hour.at("hora_local"));
      EXPECT_EQ(row.at("hora_local_dx"), hour.at("hora_local_dx"));
      EXPECT_EQ(row.at("wolf"), hour.at("wolf"));
    }
  }
}

TEST_F(Ahora, TheSummaryIsTheBandsOpenTowardsEachContinent) {
  const auto rows = csv("ahora", {"--actividad", "60", "--hora", "21"});
  // Sets drop the repeats from many rows of one continent. Their text order would put "10.1"
  // before "7", so the expected list is walked through band_columns instead.
  std::map<std::string, std::set<std::string>> open;
  for (const auto& row : rows) {
    // By the short path.
    std::istringstream bands(row.at("bandas"));
    for (std::string b; bands >> b;) open[row.at("continente")].insert(b);
  }
  const auto r = run("ahora", {"--actividad", "60", "--hora", "21", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* continent : {"EU", "AF", "AS", "NA", "SA", "OC"}) {
    SCOPED_TRACE(continent);
    // With 7 and 14 open towards EU this grows to {"continente":"EU","bandas":[7,14]}; a continent
    // with nothing open must still appear, with an empty list.
    std::string expected = "{\"continente\":\"" + std::string(continent) + "\",\"bandas\":[";
    bool first = true;
    for (const char* column : band_columns)
      if (open[continent].count(column + 1)) {
        expected += (first ? "" : ",") + std::string(column + 1);
        first = false;
      }
    // The closing "]}" is part of the search, so an extra band at the end of the list fails too.
    EXPECT_NE(r.out.find(expected + "]}"), std::string::npos) << r.out.substr(0, 600);
  }
  // The clock's hour when --hora is not given, and the day's date.
  EXPECT_NE(r.out.find("\"fecha\":\"2026-12-15\",\"hora_utc\":21,"), std::string::npos);
  // The clock stands at 15:42 and the hour expected is 15: minutes are cut off, not rounded.
  const auto now = run("ahora", {"--actividad", "60", "--json"});
  EXPECT_NE(now.out.find("\"fecha\":\"2026-12-15\",\"hora_utc\":15,"), std::string::npos);
}

TEST_F(Ahora, OrdersAndTheBandFilter) {
  const auto by_bearing = csv("ahora", {"--hora", "12"});
  const auto by_distance = csv("ahora", {"--hora", "12", "--orden", "distancia"});
  const auto by_muf = csv("ahora", {"--hora", "12", "--orden", "muf"});
  ASSERT_EQ(by_bearing.size(), by_distance.size());
  ASSERT_EQ(by_bearing.size(), by_muf.size());
  for (std::size_t i = 1; i < by_bearing.size(); ++i) {
    // Neighbours may be equal, so ties pass. Bearing and distance rise, while the MUF falls from
    // the highest.
    EXPECT_LE(std::stoi(by_bearing[i - 1].at("azimut")), std::stoi(by_bearing[i].at("azimut")));
    EXPECT_LE(std::stol(by_distance[i - 1].at("distancia_km")), std::stol(by_distance[i].at("distancia_km")));
    EXPECT_GE(std::stof(by_muf[i - 1].at("muf")), std::stof(by_muf[i].at("muf")));
  }
  // --banda keeps the rows where that band is open by either path.
  const auto only_20m = csv("ahora", {"--hora", "12", "--banda", "20m"});
  std::size_t with_14 = 0;
  for (const auto& row : by_bearing) {
    // The spaces at both ends let " 14 " match a whole band, even first or last in its list. A row
    // open by both paths still counts once.
    const std::string both = " " + row.at("bandas") + " " + row.at("bandas_largo") + " ";
    with_14 += both.find(" 14 ") != std::string::npos;
  }
  EXPECT_EQ(only_20m.size(), with_14);
  // The filter must keep some rows and drop others, or the equality above would prove little.
  EXPECT_GT(with_14, 0u);
  EXPECT_LT(with_14, by_bearing.size());
}

TEST_F(Ahora, TheTableFitsATerminal) {
  const auto r = run("ahora", {"EA4ABC", "--hora", "3", "--actividad", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_GT(lines.size(), 450u);
  EXPECT_TRUE(lines[0].starts_with("Desde  EA4 (España 4 (Centro))")) << lines[0];
  EXPECT_EQ(lines[1], "Hora   2026-12-15 03 UTC  Wolf 10  flujo 71");
  EXPECT_TRUE(lines[2].starts_with("Abiertas EU ")) << lines[2];
  for (const auto& line : lines) {
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
    // skipped, so "España" is 7 bytes but 6 columns.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_LE(columns, 80) << line;
  }
  // A closed path reads "cerrado" in place of its MUF and LUF.
  EXPECT_NE(r.out.find(" cerrado "), std::string::npos);
}

TEST_F(Ahora, TheLauncherRunsIt) {
  // build/bin/soltraza seeds a data folder of its own (ENTIDADES among the
  // supplied files) and runs the command in the current folder.
  if (testing::emulated()) GTEST_SKIP() << "the launcher starts the build's programs itself, not through the emulator";
  // Data and cache both go under this temporary home, so the launcher doesn't seed the user's own
  // folders.
  TempFolder home;
  const auto r =
      run_process(std::string(SOLTRAZA_BIN_DIR) + "/soltraza",
                  {"ahora", "--fecha", "2026-12-15", "--hora", "12", "--actividad", "100", "--csv"}, folder_.path(),
                  {{"XDG_DATA_HOME", home.path().string()},
                   {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                   {"SOLTRAZA_DATA_DIR", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(home.path() / "soltraza" / "ENTIDADES"));
  EXPECT_GT(csv_rows(r.out).size(), 450u);
}

TEST_F(Ahora, ErrorsAreOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;
  };
  // Mistakes in the arguments, all with status 2; a data file that can't be read gives status 1,
  // checked after the loop.
  const Case cases[] = {
      {{"--orden", "rumbo"}, 2, "orden no válido: rumbo (--orden azimut, distancia o muf)"},
      {{"--banda", "7,14"}, 2, "--banda es una sola banda: 7,14"},
      {{"--hora", "8:30"}, 2, "hora no válida: 8:30 (--hora HH, una hora entera UTC: la previsión es hora a hora)"},
      {{"EA", "K"}, 2, "sobra el argumento: K"},
      {{"--csv", "--json"}, 2, "--csv y --json no van juntas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto r = run("ahora", c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "soltraza ahora: " + c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Done last, because the cases above run with the full set of tables. It removes the fixture's
  // copy, not the supplied file.
  fs::remove(folder_.path() / "ENTIDADES");
  const auto r = run("ahora", {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "soltraza ahora: no se pudo leer ENTIDADES en " + folder_.path().string() + "\n");
}

}  // namespace
}  // namespace soltraza::cli_test
