// `soltraza prevision --csv` against muf itself: for each circuit muf is run
// in the headless display with a key script, and its screens are read back:
// the hourly table (MUF, FOT, LUF of every hour), the band chart (the hour
// labels of every column and the points of its three curves in the picture),
// the result lines (distance, azimuth, hops, Wolf number, flux) and the
// sunrise and sunset read-out of key O. The CSV must say the same.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/headless_run.h"

namespace soltraza::cli_test {
namespace {

using testing::Dump;
using testing::HeadlessSession;

struct CircuitCase {
  const char* name;
  const char* lat_local;  // degrees north
  const char* lon_local;  // degrees east (west negative), as maps give them
  const char* lat_dx;
  const char* lon_dx;
  int month, day;
  const char* activity;  // as typed: a Wolf number or F and a flux
  bool long_path;
};

const CircuitCase circuits[] = {
    {"Madrid - New York, 15 December, R 100", "40.4", "-3.7", "40.7", "-74", 12, 15, "100", false},
    {"Madrid - New York, long path", "40.4", "-3.7", "40.7", "-74", 12, 15, "100", true},
    {"Madrid - Sydney, 21 June, F150", "40.4", "-3.7", "-33.9", "151.2", 6, 21, "F150", false},
    {"Buenos Aires - Tokyo, 31 December, long path", "-34.6", "-58.4", "35.7", "139.7", 12, 31, "50", true},
    {"Cape Town - Rio de Janeiro, 20 March, R 10", "-33.9", "18.4", "-22.9", "-43.2", 3, 20, "10", false},
    {"Longyearbyen - Anchorage, 10 January, polar night", "78.2", "15.6", "61.2", "-149.9", 1, 10, "80", false},
    {"McMurdo - Wellington, 21 June, polar night", "-77.8", "166.7", "-41.3", "174.8", 6, 21, "30", false},
    {"Honolulu - Moscow, 31 December", "21.3", "-157.9", "55.8", "37.6", 12, 31, "120", false},
    {"Quito - Nairobi, 22 September, R 200", "-0.2", "-78.5", "-1.3", "36.8", 9, 22, "200", false},
    {"Reykjavik - Perth, 5 October, long path", "64.1", "-21.9", "-31.95", "115.9", 10, 5, "75", true},
    {"Madrid - Alert, 31 December, polar DX", "40.4", "-3.7", "82.5", "-62.3", 12, 31, "F120", false},
    {"Tokyo - Los Angeles, 1 August, F200", "35.7", "139.7", "34.05", "-118.25", 8, 1, "F200", false},
    {"10 E 40 N - 10 W 40 S, 30 April: the stations moved apart", "40", "10", "-40", "-10", 4, 30, "60", false},
};

void PrintTo(const CircuitCase& c, std::ostream* os) { *os << c.name; }

// The west-positive text of an east-positive longitude, as muf asks for it.
std::string west_positive(const std::string& east) {
  if (east.starts_with('-')) return east.substr(1);
  return "-" + east;
}

std::string date_of(int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "2026-%02d-%02d", month, day);
  return buf;
}

// The whole number the table shows for a value (half away from zero).
long shown(float v) { return std::lround(v); }

// The 640 x 200 pixels of a PBM dump.
class Pixels {
 public:
  explicit Pixels(const std::string& pbm) {
    const std::size_t header = pbm.find('\n', pbm.find('\n') + 1);
    if (header != std::string::npos) bits_ = pbm.substr(header + 1);
  }
  bool present() const { return bits_.size() >= 16000; }
  bool on(int x, int y) const {
    return (static_cast<unsigned char>(bits_[static_cast<std::size_t>(y * 80 + x / 8)]) >> (7 - x % 8)) & 1;
  }

 private:
  std::string bits_;
};

// The hour label of a chart column on one of its label rows (three
// characters a column). The sunrise and sunset marks stand over some labels,
// so the label is counted on from the first one that can be read.
int chart_label(const Dump& d, int row, int column) {
  for (int j = 0; j < 25; ++j) {
    const std::string two = d.at(row, 1 + 3 * j, 2);
    if (two.size() == 2 && std::isdigit(static_cast<unsigned char>(two[0])) &&
        std::isdigit(static_cast<unsigned char>(two[1])))
      return (std::stoi(two) - j + column + 48) % 24;
  }
  return -1;
}

// The numbers of a table row of muf (from its column): hour, MUF, FOT, LUF.
struct TableRow {
  int hour = -1;
  long muf = 0, fot = 0, luf = 0;
};
TableRow table_row(const Dump& d, int row, int column) {
  const std::string text = d.at(row, column, 37);
  TableRow t;
  std::smatch m;
  static const std::regex shape(R"(│\s*(\d+):00 │\s*(-?\d+)\s*│\s*(-?\d+)\s*│\s*(-?\d+)\s*│)");
  if (std::regex_search(text, m, shape)) {
    t.hour = std::stoi(m[1]);
    t.muf = std::stol(m[2]);
    t.fot = std::stol(m[3]);
    t.luf = std::stol(m[4]);
  }
  return t;
}

// "Orto:" and "Ocaso:" of a read-out line: hour and minutes.
bool read_time(const std::string& line, const char* label, int& hour, int& minute) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return false;
  return std::sscanf(line.c_str() + at + std::string(label).size(), "%d:%d", &hour, &minute) == 2;
}

std::string csv_time(int hour, int minute) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

class PrevisionAgainstMuf : public ::testing::TestWithParam<CircuitCase> {};

TEST_P(PrevisionAgainstMuf, CsvIsWhatTheScreensOfMufShow) {
  const CircuitCase& c = GetParam();

  // muf: a typed local station, the date, the activity, the path, and the DX
  // station typed by hand; then the chart, the hourly table and the sun times.
  HeadlessSession muf("muf");
  const std::string keys = std::string("x") + "LOCAL\n" + c.lat_local + "\n" + west_positive(c.lon_local) + "\n" +
                           std::to_string(c.month) + "\n" + std::to_string(c.day) + "\n" + c.activity + "\n" +
                           (c.long_path ? "2" : "1") + "\n<lt>\nDX\n" + c.lat_dx + "\n" + west_positive(c.lon_dx) +
                           "\n<dump chart>T<dump table>\nO<dump sun>";
  ASSERT_EQ(muf.run(keys, "12-21-1994 10:00:00"), 0) << muf.error_output();
  const Dump chart = muf.dump("chart");
  const Dump table = muf.dump("table");
  const Dump sun = muf.dump("sun");
  ASSERT_TRUE(chart.present() && table.present() && sun.present());
  const Pixels pixels(muf.dump_file("chart.pbm"));
  ASSERT_TRUE(pixels.present());

  // The same circuit through the command.
  std::vector<std::string> args = {"prevision",
                                   std::string(c.lat_local) + "," + c.lon_local,
                                   std::string(c.lat_dx) + "," + c.lon_dx,
                                   "--fecha",
                                   date_of(c.month, c.day),
                                   "--actividad",
                                   c.activity,
                                   "--csv"};
  if (c.long_path) args.push_back("--largo");
  const ProcessResult r = run_cli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 25u) << r.out;
  const auto header = fields_of(lines[0]);
  std::map<std::string, std::size_t> col;
  for (std::size_t i = 0; i < header.size(); ++i) col[header[i]] = i;
  for (const char* name : {"utc", "hora_local", "hora_local_dx", "muf", "fot", "luf", "distancia_km", "azimut",
                           "saltos", "wolf", "flujo", "orto_desde", "ocaso_desde", "orto_hasta", "ocaso_hasta"})
    ASSERT_TRUE(col.count(name)) << name;

  // The result lines over the chart.
  std::smatch m;
  const std::string row1 = chart.row(1), row2 = chart.row(2);
  ASSERT_TRUE(std::regex_search(row1, m, std::regex(R"(WOLF:\s*(\S+)\s+F\.S\.:\s*(\S+))"))) << row1;
  const std::string muf_wolf = m[1], muf_flux = m[2];
  ASSERT_TRUE(
      std::regex_search(row2, m, std::regex(R"(Azi\.\s*(\d+)\s*Dist\. a DX\s*(\d+)\s*Kms\.\s*F-SALTOS:\s*(\d+))")))
      << row2;
  const std::string muf_azimuth = m[1], muf_distance = m[2], muf_hops = m[3];

  std::set<int> utc_seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields_of(lines[i]);
    ASSERT_EQ(f.size(), header.size()) << lines[i];
    SCOPED_TRACE(lines[i]);
    const int utc = std::stoi(f[col["utc"]]);
    const int column = std::stoi(f[col["hora_local"]]);
    utc_seen.insert(utc);
    ASSERT_TRUE(column >= 0 && column < 24);
    const float muf_mhz = std::stof(f[col["muf"]]), fot_mhz = std::stof(f[col["fot"]]),
                luf_mhz = std::stof(f[col["luf"]]);

    // The hour labels of the chart column: GMT on row 22, the DX's on row 24.
    EXPECT_EQ(chart_label(chart, 22, column), utc);
    EXPECT_EQ(chart_label(chart, 24, column), std::stoi(f[col["hora_local_dx"]]));

    // The row of the hourly table: hours 0-11 on the left, 12-23 on the right.
    const TableRow t = column < 12 ? table_row(table, 3 + column, 3) : table_row(table, 3 + column - 12, 42);
    EXPECT_EQ(t.hour, column);
    EXPECT_EQ(t.muf, shown(muf_mhz));
    EXPECT_EQ(t.fot, shown(fot_mhz));
    EXPECT_EQ(t.luf, shown(luf_mhz));

    // The points of the three curves in the chart's column (4 pixels per MHz
    // above y = 170, 24 pixels per hour from x = 2), where nothing is printed over them.
    for (const float v : {muf_mhz, fot_mhz, luf_mhz}) {
      const long y = std::lround(170.0f - 4.0f * v);
      if (y >= 48 && y <= 165) {
        EXPECT_TRUE(pixels.on(2 + 24 * column, static_cast<int>(y))) << v << " MHz";
      }
    }

    // The circuit's figures, the same on every row.
    EXPECT_EQ(f[col["wolf"]], muf_wolf);
    EXPECT_EQ(f[col["flujo"]], muf_flux);
    EXPECT_EQ(f[col["distancia_km"]], muf_distance);
    EXPECT_EQ(f[col["azimut"]], muf_azimuth);
    EXPECT_EQ(f[col["saltos"]], muf_hops);
  }
  EXPECT_EQ(utc_seen.size(), 24u);

  // Sunrise and sunset: muf's read-out of key O, local station then DX.
  const auto first = fields_of(lines[1]);
  struct SunCheck {
    int row;
    const char* rise_col;
    const char* set_col;
  };
  for (const SunCheck s : {SunCheck{3, "orto_desde", "ocaso_desde"}, SunCheck{4, "orto_hasta", "ocaso_hasta"}}) {
    const std::string line = sun.row(s.row);
    SCOPED_TRACE(line);
    if (line.find("Dia o Noche continua") != std::string::npos) continue;  // muf shows no times there
    int rh = -1, rm = -1, sh = -1, sm = -1;
    ASSERT_TRUE(read_time(line, "Orto:", rh, rm));
    ASSERT_TRUE(read_time(line, "Ocaso:", sh, sm));
    if (first[col[s.rise_col]].empty()) {
      // No sunrise that day: muf keeps the times of a fresh run.
      EXPECT_EQ(rh * 60 + rm + sh * 60 + sm, 0);
      EXPECT_EQ(first[col[s.set_col]], "");
    } else {
      EXPECT_EQ(first[col[s.rise_col]], csv_time(rh, rm));
      EXPECT_EQ(first[col[s.set_col]], csv_time(sh, sm));
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<CircuitCase>& param_info) {
  std::string name;
  for (const char* p = param_info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Circuits, PrevisionAgainstMuf, ::testing::ValuesIn(circuits), case_name);

}  // namespace
}  // namespace soltraza::cli_test
