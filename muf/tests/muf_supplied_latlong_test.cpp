// The supplied prefix table as the DX search reads it: the calls operators
// type lead to their country and near the main city of their call area, and
// muf reaches the chart of New York from Madrid with no typed coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/testing/headless_run.h"
#include "common/text/cp437.h"
#include "muf/tests/muf_fixture.h"
#include "stations/call_search.h"
#include "stations/station_files.h"
#include "stations/station_table.h"

namespace soltraza {
namespace {

using testing::Dump;
using testing::HeadlessSession;

const std::filesystem::path supplied_dir = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";

std::string supplied_latlong() {
  std::ifstream in(supplied_dir / "LATLONG", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Great-circle distance on a sphere of 6371 km; degrees, north and west positive.
double distance_km(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
  const double rad = std::acos(-1.0) / 180.0;
  const double dlat = (lat2_deg - lat1_deg) * rad;
  const double dlon = (lon2_deg - lon1_deg) * rad;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1_deg * rad) * std::cos(lat2_deg * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * 6371.0 * std::asin(std::sqrt(a));
}

// The first record the search offers for a typed text, in the supplied file.
stations::PrefixRecord first_offer(const std::string& typed) {
  static const stations::StationTable table(supplied_dir);
  stations::DxSearch search(table, stations::upper_case(typed));
  stations::PrefixRecord rec;
  const bool offered = search.next_offer(rec);
  EXPECT_TRUE(offered);
  return rec;
}

TEST(SuppliedLatlongSearch, CallsLeadToTheirCountryNearTheMainCityOfTheirArea) {
  struct Case {
    const char* typed;
    const char* name_begins;  // UTF-8
    const char* city;
    double lat_deg, lon_deg;  // the city, north and west positive
  };
  const Case cases[] = {
      {"W2", "EE.UU. 2", "New York", 40.7128, 74.0060},
      {"K6", "EE.UU. 6", "Los Angeles", 34.0522, 118.2437},
      {"KL7", "Alaska", "Anchorage", 61.2181, 149.9003},
      {"KH6", "Hawái", "Honolulu", 21.3069, 157.8583},
      {"JA1", "Japón 1", "Tokyo", 35.6762, -139.6503},
      {"VK2", "Australia 2", "Sydney", -33.8688, -151.2093},
      {"ZL1", "N. Zelanda 1", "Auckland", -36.8485, -174.7633},
      {"PY1", "Brasil 1", "Rio de Janeiro", -22.9068, 43.1729},
      {"ZS6", "Sudáfrica 6", "Johannesburg", -26.2041, -28.0473},
      {"UA9", "Rusia 9", "Novosibirsk", 55.0084, -82.9357},
      {"VE3", "Canadá 3", "Toronto", 43.6532, 79.3832},
      {"EA8", "Islas Canarias", "Las Palmas de Gran Canaria", 28.1235, 15.4363},
      {"EA4ABC", "España 4", "Madrid", 40.4168, 3.7038},
      {"DL1ABC", "Alemania", "Berlin", 52.5200, -13.4050},
      {"ea4abc", "España 4", "Madrid", 40.4168, 3.7038},
      {"W6XYZ", "EE.UU. 6", "Los Angeles", 34.0522, 118.2437},
      {"KL7XX", "Alaska", "Anchorage", 61.2181, 149.9003},
      {"VK3ABC", "Australia 3", "Melbourne", -37.8136, -144.9631},
      {"PY2AA", "Brasil 2", "Sao Paulo", -23.5505, 46.6333},
      {"LU1HAB", "Argentina (C", "Cordoba", -31.4201, 64.1888},
      {"UA0AB", "Rusia 0", "Krasnoyarsk", 56.0153, -92.8932},
      {"RA3ABC", "Rusia 3", "Moscow", 55.7558, -37.6173},
      // Countries without call areas, at the city most of their people live near.
      {"UN7ABC", "Kazajist", "Almaty", 43.2220, -76.8512},
      {"OX3XR", "Groenlandia", "Nuuk", 64.1814, 51.6941},
      {"7X2ABC", "Argelia", "Algiers", 36.7538, -3.0588},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.city);
    const stations::PrefixRecord rec = first_offer(c.typed);
    const std::string name = text::cp437_to_utf8(rec.name);
    EXPECT_EQ(name.substr(0, std::string(c.name_begins).size()), c.name_begins) << name;
    EXPECT_LT(distance_km(rec.lat_deg, rec.lon_deg, c.lat_deg, c.lon_deg), 300.0)
        << rec.prefix << " at " << rec.lat_deg << ", " << rec.lon_deg;
  }
}

TEST(SuppliedLatlongSearch, AntarcticPrefixesAtTheirStations) {
  struct Case {
    const char* typed;
    const char* station;
    double lat_deg, lon_deg;  // the station, north and west positive
  };
  const Case cases[] = {
      {"CE9", "Base Frei", -62.19, 58.98}, {"LU1Z", "Marambio", -64.24, 56.62},
      {"VK0", "Davis", -68.58, -77.97},    {"ZL5", "Scott Base", -77.85, -166.76},
      {"ZS7", "SANAE IV", -71.67, 2.84},   {"FT5Y", "Dumont d'Urville", -66.66, -140.00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const stations::PrefixRecord rec = first_offer(c.typed);
    EXPECT_EQ(text::cp437_to_utf8(rec.name).substr(0, 10), "Antártida");
    EXPECT_LT(distance_km(rec.lat_deg, rec.lon_deg, c.lat_deg, c.lon_deg), 50.0) << c.station;
  }
}

TEST(SuppliedLatlongSearch, MadridToW2ReachesTheChartOfNewYorkWithNoTypedCoordinates) {
  HeadlessSession session("muf");
  session.put_file("QTH.DAT", muf_test::qth_dat);  // EA4XX, Madrid, 40.4 N, 3.7 W
  session.put_file("WOLF", muf_test::wolf_file);
  session.put_file("LATLONG", supplied_latlong());
  ASSERT_EQ(session.run(muf_test::skip_title + "\n12\n15\n100\n1\nW2\n<dump offer>\n<dump chart>"), 0)
      << session.error_output();
  EXPECT_EQ(muf_test::trimmed(session.dump("offer").row(21)),
            "W2            EE.UU. 2 (NY, NJ)           LAT. 40.71    LON. 74.01  ¿ (S/N) ?");
  const Dump chart = session.dump("chart");
  ASSERT_EQ(chart.mode(), "graphics");
  EXPECT_EQ(chart.beeps(), 0);
  EXPECT_EQ(muf_test::trimmed(chart.at(3, 1, 76)), "W2 EE.UU. 2 (NY, NJ)  LAT. 40.71   LON. 74.01");
  // Madrid - New York, 15 December, R 100: 5812 km at 295 degrees, in two hops.
  const std::string row2 = chart.at(2, 1, 62);
  ASSERT_EQ(row2.substr(0, 32), "Camino CORTO Azi. 295 Dist. a W2");
  const double dist_km = std::stod(row2.substr(32));
  EXPECT_NEAR(dist_km, 5812.0, 58.0) << row2;
  EXPECT_NE(row2.find("F-SALTOS: 2"), std::string::npos) << row2;
}

}  // namespace
}  // namespace soltraza
