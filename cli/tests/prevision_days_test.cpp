// The band columns of prevision as --bandas chooses them, whether an hour is
// open ("cerrado" in the table), and prevision --dias: each day's row is the
// row of that day's own forecast at the chosen hour or at its peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli_test {
namespace {

using testing::TempFolder;

// Checks the forecast command mostly against itself. The fixture runs it in a temporary folder
// under a fixed clock, and csv() turns its output into rows keyed by column name, which the tests
// compare with the table, with the JSON or with a second forecast. A --dias row is checked by
// asking for the full 24 hours of that date and picking the matching hour with expected_hour().
// Fixed texts are used for headings, error messages and a few dates.
const std::string latlong =
    "EA,\"Madrid\",40.4,3.7\r\n"
    "K,\"Estados Unidos\",40.7,74\r\n"
    "VK,\"Australia\",-33.9,-151.2\r\n"
    "ZZZ,\"FIN DE TABLA\",0,0\r\n";

// A CSV as rows of named fields.
using CsvRow = std::map<std::string, std::string>;
// The first line gives the keys. A row shorter than the header lacks the last keys, so at() on
// them throws instead of reading an empty value; fields beyond the header are dropped. Empty
// output gives no rows.
std::vector<CsvRow> csv_rows(const std::string& csv) {
  const auto lines = lines_of(csv);
  std::vector<CsvRow> rows;
  if (lines.empty()) return rows;
  const auto header = fields_of(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields_of(lines[i]);
    CsvRow row;
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

// Takes the names that are a b followed by a digit, in header order, so a column whose name merely
// begins with b is left out. Output without any line makes at(0) throw.
std::vector<std::string> band_columns(const std::string& csv) {
  std::vector<std::string> bands;
  for (const auto& name : fields_of(lines_of(csv).at(0)))
    if (name.size() > 1 && name[0] == 'b' && (std::isdigit(static_cast<unsigned char>(name[1])))) bands.push_back(name);
  return bands;
}

class PrevisionBandsAndDays : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("LATLONG", latlong);
    folder_.write("WOLF", "F150,12-21-1994\r\n");
  }
  // The arguments are taken by value because the command's name is put in front of them.
  ProcessResult run(std::vector<std::string> args) {
    args.insert(args.begin(), "prevision");
    return run_cli(args, folder_.path(),
                   {{"SOLTRAZA_DATA_DIR", folder_.path().string()}, {"SOLTRAZA_CLOCK", "12-15-2026 12:00:00"}});
  }
  std::vector<CsvRow> csv(const std::vector<std::string>& args) {
    auto with_csv = args;
    with_csv.push_back("--csv");
    const auto r = run(with_csv);
    // A failed run does not stop here, and whatever was printed is still parsed. Callers therefore
    // assert the number of rows before they index them.
    EXPECT_EQ(r.status, 0) << r.err;
    return csv_rows(r.out);
  }
  TempFolder folder_;
};

TEST_F(PrevisionBandsAndDays, BandasChoosesTheBandColumns) {
  struct Case {
    const char* list;
    std::vector<std::string> columns;
  };
  // A null list leaves the option out and expects all eleven bands. The last case mixes megahertz
  // with metre names in either letter case: 7.0 is b7, 160M is b1.8, 6m is b50 and 5.3 is b5.3.
  const Case cases[] = {
      {nullptr, {"b1.8", "b3.5", "b5.3", "b7", "b10.1", "b14", "b18.1", "b21", "b24.9", "b28", "b50"}},
      {"30m,17m,12m", {"b10.1", "b18.1", "b24.9"}},
      {"21,7,14,7", {"b7", "b14", "b21"}},  // lowest first, each once
      {"7.0,160M,6m,5.3", {"b1.8", "b5.3", "b7", "b50"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list ? c.list : "(todas)");
    std::vector<std::string> args = {"EA", "K", "--fecha", "2026-12-15", "--actividad", "100"};
    if (c.list) args.insert(args.end(), {"--bandas", c.list});
    auto csv_args = args;
    csv_args.push_back("--csv");
    const auto r = run(csv_args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(band_columns(r.out), c.columns);
    // The JSON names the chosen bands.
    args.push_back("--json");
    const auto json = run(args);
    ASSERT_EQ(json.status, 0) << json.err;
    // Builds the expected array from the column names without their b: b10.1, b18.1 and b24.9
    // become [10.1,18.1,24.9]. The closing bracket is part of the search, so an extra band at the
    // end would not match.
    std::string chosen = "\"bandas_elegidas\":[";
    for (std::size_t i = 0; i < c.columns.size(); ++i) chosen += (i ? "," : "") + c.columns[i].substr(1);
    EXPECT_NE(json.out.find(chosen + "]"), std::string::npos) << json.out;
  }
  // One unknown band refuses the whole list, although the 7 before it is valid, and nothing goes
  // to standard output.
  const auto bad = run({"EA", "K", "--bandas", "7,13"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err,
            "soltraza prevision: banda no válida: 13 (--bandas LISTA, separada por comas: 1.8 3.5 5.3 7 10.1 14 18.1 "
            "21 24.9 28 50 MHz o 160m 80m 60m 40m 30m 20m 17m 15m 12m 10m 6m)\n");
  EXPECT_EQ(bad.out, "");
  // An empty item between two commas is an error too; it is not skipped.
  EXPECT_EQ(run({"EA", "K", "--bandas", "7,,14"}).status, 2);
}

TEST_F(PrevisionBandsAndDays, ABandIsOpenBetweenTheLufAndTheMuf) {
  // A long circuit at a low activity: hours open on some bands, and hours
  // whose MUF falls below the LUF.
  const std::vector<std::string> circuit = {"EA", "VK", "--fecha", "2026-06-15", "--actividad", "1"};
  const auto rows = csv(circuit);
  ASSERT_EQ(rows.size(), 24u);
  // Kept as float, like the values read with stof below, so that a band lying exactly on a limit
  // compares equal.
  const std::map<std::string, float> bands = {{"b1.8", 1.8f},   {"b3.5", 3.5f}, {"b5.3", 5.3f},   {"b7", 7.0f},
                                              {"b10.1", 10.1f}, {"b14", 14.0f}, {"b18.1", 18.1f}, {"b21", 21.0f},
                                              {"b24.9", 24.9f}, {"b28", 28.0f}, {"b50", 50.0f}};
  int closed = 0, open = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE("utc " + row.at("utc"));
    const float muf = std::stof(row.at("muf")), luf = std::stof(row.at("luf"));
    // The MUF of a closed hour is shown raised to its LUF.
    const bool hour_open = luf < muf;
    // Equal values are allowed and mean a closed hour, which is why the comparison above is
    // strict.
    EXPECT_GE(muf, luf);
    EXPECT_EQ(row.at("abierta"), hour_open ? "1" : "0");
    (hour_open ? open : closed) += 1;
    // Both ends count as open. The hour itself must be tested as well: with LUF and MUF both shown
    // as 7.0, the 7 MHz band would pass the two comparisons although the hour is closed.
    for (const auto& [column, mhz] : bands)
      EXPECT_EQ(row.at(column), hour_open && luf <= mhz && mhz <= muf ? "1" : "0") << column;
  }
  // Without at least one hour of each kind, the checks above would leave half of the rule untried.
  EXPECT_GT(closed, 0);
  EXPECT_GT(open, 0);

  // The table reads "cerrado" in place of the MUF and FOT of exactly those hours.
  const auto table = run(circuit);
  ASSERT_EQ(table.status, 0) << table.err;
  const auto lines = lines_of(table.out);
  ASSERT_GE(lines.size(), 30u);
  for (int utc = 0; utc < 24; ++utc) {
    const std::string& line = lines.at(static_cast<std::size_t>(6 + utc));
    SCOPED_TRACE(line);
    ASSERT_EQ(std::stoi(line.substr(0, 4)), utc);
    const bool closed_hour = rows[static_cast<std::size_t>(utc)].at("abierta") == "0";
    // The word is right-aligned over 12 characters, five spaces and seven letters, from character
    // 14 on. Comparing in both directions also catches an open hour marked as closed.
    EXPECT_EQ(line.substr(14, 12) == "     cerrado", closed_hour);
  }
  EXPECT_EQ(lines.back(), "cerrado: la MUF del modelo no pasa de la LUF; ninguna banda abierta.");
}

// The hour of the day a --dias row stands for: the chosen one, or the open
// hour of the highest MUF (the earliest of equal ones).
const CsvRow& expected_hour(const std::vector<CsvRow>& day, int chosen_utc) {
  // The chosen hour serves directly as an index, which relies on the day's rows running from 0 to
  // 23 UTC.
  if (chosen_utc >= 0) return day.at(static_cast<std::size_t>(chosen_utc));
  const CsvRow* peak = nullptr;
  for (const auto& row : day)
    if (row.at("abierta") == "1" && (!peak || std::stof(row.at("muf")) > std::stof(peak->at("muf")))) peak = &row;
  return *peak;
}

TEST_F(PrevisionBandsAndDays, EachDayIsThatDaysForecast) {
  struct Case {
    const char* from;
    const char* to;
    const char* first_day;
    int days;
    int hour_utc;  // -1: the peak
    std::vector<const char*> dates;
  };
  // The dates cross the end of a year, reach 29 February in the leap year 2028, and go from 28
  // February straight to 1 March in 2027. Between them the cases cover the peak and a chosen hour,
  // and stations given by prefix and by coordinates.
  const Case cases[] = {
      {"EA", "K", "2026-12-30", 4, -1, {"2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02"}},
      {"EA", "VK", "2028-02-27", 3, 8, {"2028-02-27", "2028-02-28", "2028-02-29"}},
      {"40.4,-3.7", "-33.9,151.2", "2027-02-28", 2, 21, {"2027-02-28", "2027-03-01"}},
  };
  // Columns that must agree as text between the two outputs. The date and the UTC hour are
  // compared separately in the loop.
  const std::vector<std::string> same = {
      "hora_local", "hora_local_dx", "muf",  "fot",   "luf",          "abierta", "b1.8",   "b3.5",       "b5.3",
      "b7",         "b10.1",         "b14",  "b18.1", "b21",          "b24.9",   "b28",    "b50",        "desde",
      "hasta",      "camino",        "wolf", "flujo", "distancia_km", "azimut",  "saltos", "orto_desde", "ocaso_desde",
      "orto_hasta", "ocaso_hasta"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.first_day);
    std::vector<std::string> args = {c.from, c.to, "--fecha", c.first_day, "--dias", std::to_string(c.days)};
    if (c.hour_utc >= 0) args.insert(args.end(), {"--hora", std::to_string(c.hour_utc)});
    const auto days = csv(args);
    // Stops on a wrong count, because the loop uses the same index in `dates`.
    ASSERT_EQ(days.size(), c.dates.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
      SCOPED_TRACE(c.dates[i]);
      EXPECT_EQ(days[i].at("fecha"), c.dates[i]);
      // One activity for all the days: that of WOLF.
      const auto day = csv({c.from, c.to, "--fecha", c.dates[i]});
      ASSERT_EQ(day.size(), 24u);
      // A reference into `day`, which therefore has to be a named variable that outlives it.
      const CsvRow& hour = expected_hour(day, c.hour_utc);
      EXPECT_EQ(days[i].at("utc"), hour.at("utc"));
      for (const auto& column : same) EXPECT_EQ(days[i].at(column), hour.at(column)) << column;
    }
  }
}

TEST_F(PrevisionBandsAndDays, DaysAsTableAndJson) {
  const std::vector<std::string> args = {"EA", "K", "--fecha", "2026-12-28", "--dias", "7", "--actividad", "100"};
  const auto table = run(args);
  ASSERT_EQ(table.status, 0) << table.err;
  const auto lines = lines_of(table.out);
  ASSERT_EQ(lines.size(), 6u + 1 + 7 + 1) << table.out;
  EXPECT_EQ(lines[2], "Días   2026-12-28 a 2027-01-03  camino corto  Wolf 100  flujo 145");
  EXPECT_EQ(lines[4], "Hora   la de la MUF más alta de cada día (UTC)");
  EXPECT_EQ(lines[6], "Fecha           UTC   MUF   FOT   LUF  1.8 3.5 5.3 7 10.1 14 18.1 21 24.9 28 50");
  // 28 December 2026 is a Monday; 2 January 2027 a Saturday.
  EXPECT_TRUE(lines[7].starts_with("lu 2026-12-28   ")) << lines[7];
  EXPECT_TRUE(lines[12].starts_with("sá 2027-01-02   ")) << lines[12];
  const auto peak = csv(args);
  ASSERT_EQ(peak.size(), 7u);
  // The hour starts at byte 16: two for the weekday, a space, ten for the date and three spaces.
  // Offsets count bytes, so a Saturday row, whose á takes two in UTF-8, would have it one further
  // on.
  EXPECT_EQ(lines[7].substr(16, 2), peak[0].at("utc"));

  auto json_args = args;
  // The hour is typed with a leading zero but must come out as the number 8, since JSON does not
  // allow 08.
  json_args.insert(json_args.end(), {"--hora", "08", "--json"});
  const auto json = run(json_args);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(json.out.starts_with("{\"esquema\":\"soltraza-prevision-dias/1\",\"desde\":{\"entrada\":\"EA\","))
      << json.out;
  EXPECT_NE(json.out.find(",\"fecha\":\"2026-12-28\",\"camino\":\"corto\",\"wolf\":100,\"flujo\":145,"
                          "\"oeste_positivo\":false,\"hora_utc\":8,"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"fecha\":\"2027-01-03\",\"utc\":8,"), std::string::npos);
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{'), 1 + 2 + 7);  // the circuit, its stations, 7 days
  // The whole document is a single line, ended by one line feed.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1);
}

TEST_F(PrevisionBandsAndDays, DaysInABatch) {
  folder_.write("lote.txt", "EA K\nEA VK --largo\n");
  const auto r =
      run({"--lote", (folder_.path() / "lote.txt").string(), "--dias", "3", "--fecha", "2026-12-15", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = csv_rows(r.out);
  // Two circuits of three days each, one circuit after the other: rows 0 to 2 belong to K and rows
  // 3 to 5 to VK. Row 5 is the third day, 15 + 2 = 17 December. The --largo of the second line is
  // checked on its own row, while --dias and --fecha come from the command line for both.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3].at("hasta"), "VK");
  EXPECT_EQ(rows[3].at("camino"), "largo");
  EXPECT_EQ(rows[5].at("fecha"), "2026-12-17");
}

TEST_F(PrevisionBandsAndDays, BadDaysAndHoursAreOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The limits are tried from just outside, 0 and 32 for days and 24 for the hour. 8:30 is a real
  // time of day and gets its own message, because the forecast only has whole hours.
  const Case cases[] = {
      {{"EA", "K", "--dias", "0"}, "número de días no válido: 0 (--dias N, de 1 a 31)"},
      {{"EA", "K", "--dias", "32"}, "número de días no válido: 32 (--dias N, de 1 a 31)"},
      {{"EA", "K", "--dias", "7d"}, "número de días no válido: 7d (--dias N, de 1 a 31)"},
      {{"EA", "K", "--dias", "3", "--hora", "8:30"},
       "hora no válida: 8:30 (--hora HH, una hora entera UTC: la previsión es hora a hora)"},
      {{"EA", "K", "--dias", "3", "--hora", "24"}, "hora no válida: 24 (--hora HH o HH:MM, UTC)"},
      {{"EA", "K", "--hora", "8"}, "--hora va con --dias (sin ella la previsión da las 24 horas)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto r = run(c.args);
    // Wrong arguments end with 2, and standard output stays empty, so that a redirected file would
    // receive no part of a forecast.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "soltraza prevision: " + c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace soltraza::cli_test
