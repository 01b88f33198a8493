// Calls as operators type them, with the supplied LATLONG: each lands where
// the station is, through `soltraza prevision` and through the DX dialogue of
// muf, which offers the one record of a full call and, that one rejected,
// the coordinates by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/headless_run.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::Dump;
using testing::HeadlessSession;

const fs::path supplied_dir = fs::path(SOLTRAZA_SOURCE_DIR) / "data";

std::string supplied(const char* name) {
  std::ifstream in(supplied_dir / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Great-circle distance on a sphere of 6371 km; degrees, north and east positive.
double distance_km(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::acos(-1.0) / 180.0;
  const double a = std::sin((lat2 - lat1) * rad / 2) * std::sin((lat2 - lat1) * rad / 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin((lon2 - lon1) * rad / 2) *
                       std::sin((lon2 - lon1) * rad / 2);
  return 2 * 6371.0 * std::asin(std::sqrt(a));
}

struct Place {
  const char* text;         // as typed
  const char* form;         // "prefijo", "localizador"; nullptr: refused
  const char* name;         // the place as the table names it (UTF-8), empty for a locator
  double lat, lon, km;      // where it is (north and east positive), and how near
  bool calls_only = false;  // with --indicativo
};

const Place places[] = {
    // Mainland Italy, not Sicily or Sardinia; Sicily by its own prefix.
    {"IU3JDN", "prefijo", "Italia", 41.90, 12.50, 400},
    {"IW2KUY", "prefijo", "Italia", 41.90, 12.50, 400},
    {"IQ1ZZ", "prefijo", "Italia", 41.90, 12.50, 400},
    {"IT9ABC", "prefijo", "Sicilia", 38.12, 13.36, 200},
    // European Russia, not Kaliningrad or Siberia.
    {"R2DA", "prefijo", "Rusia europea", 55.75, 37.62, 50},
    {"RC7KF", "prefijo", "Rusia europea", 55.75, 37.62, 50},
    // Calls the list places one by one: McMurdo, the United States, Bouvet, Heard.
    {"KC4USV", "prefijo", "Antártida", -77.85, 166.67, 50},
    {"NL7GW", "prefijo", "Estados Unidos", 40.71, -74.01, 50},
    {"KG4BIG", "prefijo", "Estados Unidos", 40.71, -74.01, 50},
    {"3Y0J", "prefijo", "Isla Bouvet", -54.42, 3.36, 50},
    {"VK0EK", "prefijo", "Isla Heard", -53.10, 73.52, 50},
    // Portable calls: where they are worked from.
    {"DL1ABC/EA8", "prefijo", "Islas Canarias", 28.12, -15.44, 100},
    {"EA8/DL1ABC", "prefijo", "Islas Canarias", 28.12, -15.44, 100},
    {"K1ABC/VE3", "prefijo", "Canadá 3", 43.65, -79.38, 50},
    {"UA1ABC/9", "prefijo", "Rusia 9", 55.01, 82.94, 50},
    {"W1AW/7", "prefijo", "EE.UU. 7", 33.45, -112.07, 50},  // the 7th area, Phoenix
    {"DL1ABC/P", "prefijo", "Alemania", 51.16, 10.45, 100},
    // Locators: near Munich; DL50DA a locator, or the special call.
    {"JN58TD25", "localizador", "", 48.137, 11.575, 5},
    {"DL50DA", "localizador", "", 20.02, -109.71, 1},
    {"DL50DA", "prefijo", "Alemania", 51.16, 10.45, 100, true},
    // No digit and no prefix of the table: refused.
    {"HELLO", nullptr, "", 0, 0, 0},
    {"XYZZY", nullptr, "", 0, 0, 0},
    {"TEST", nullptr, "", 0, 0, 0},
};

// A field of the "hasta" object of prevision's JSON.
std::string hasta_field(const std::string& json, const std::string& name) {
  std::smatch m;
  const std::regex field("\"hasta\":\\{[^}]*\"" + name + "\":(\"[^\"]*\"|[-0-9.]+)");
  if (!std::regex_search(json, m, field)) return "";
  std::string value = m[1];
  if (value.front() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

TEST(Calls, PrevisionPlacesEachCallWhereItIs) {
  testing::TempFolder folder;
  for (const char* name : {"LATLONG", "QTH.DAT", "WOLF"}) folder.write(name, supplied(name));
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(p.text) + (p.calls_only ? " --indicativo" : ""));
    std::vector<std::string> args = {"prevision",  "EA",          p.text, "--fecha",
                                     "2026-12-15", "--actividad", "100",  "--json"};
    if (p.calls_only) args.push_back("--indicativo");
    const ProcessResult r = run_cli(args, folder.path(), {{"SOLTRAZA_DATA_DIR", folder.path().string()}});
    if (!p.form) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, std::string("soltraza prevision: no es prefijo de LATLONG ni indicativo: ") + p.text + "\n");
      EXPECT_EQ(r.out, "");
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hasta_field(r.out, "forma"), p.form);
    EXPECT_EQ(hasta_field(r.out, "lugar").substr(0, std::string(p.name).size()), p.name);
    const double lat = std::stod(hasta_field(r.out, "lat")), lon = std::stod(hasta_field(r.out, "lon"));
    EXPECT_LT(distance_km(lat, lon, p.lat, p.lon), p.km) << lat << ", " << lon;
  }
}

// The number after a label in a row of muf ("LAT. 42.82").
double number_after(const std::string& row, const std::string& label) {
  const std::size_t at = row.find(label);
  return at == std::string::npos ? 1e9 : std::stod(row.substr(at + label.size()));
}

TEST(Calls, MufOffersTheRecordOfAFullCallThenTheCoordinates) {
  for (const Place& p : places) {
    // muf has no locators and no refusal: the calls it is offered.
    if (!p.form || std::string(p.form) != "prefijo") continue;
    SCOPED_TRACE(p.text);
    HeadlessSession muf("muf");
    for (const char* name : {"LATLONG", "QTH.DAT", "WOLF"}) muf.put_file(name, supplied(name));
    ASSERT_EQ(muf.run(std::string("x\n12\n15\n\n1\n") + p.text + "\n<dump offer>N\n<dump rejected>"), 0)
        << muf.error_output();
    const std::string row = muf.dump("offer").row(21);
    // The record's prefix in the first print zone, its name in the next.
    EXPECT_EQ(row.substr(14, std::string(p.name).size()), p.name) << row;
    const double lat = number_after(row, "LAT."), lon_west = number_after(row, "LON.");
    EXPECT_LT(distance_km(lat, -lon_west, p.lat, p.lon), p.km) << row;
    // Rejected, nothing else is offered: the coordinates by hand.
    EXPECT_EQ(muf.dump("rejected").at(19, 24, 24), " PREFIJO NO LOCALIZADO  ");
  }
}

}  // namespace
}  // namespace soltraza::cli_test
