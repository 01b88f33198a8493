// The files supplied with the suite: the prefix table LATLONG, the default
// station QTH.DAT and the default solar activity WOLF, read as the programs
// read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/files/field_reader.h"

namespace soltraza {
namespace {

const std::filesystem::path data_dir = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";

struct PrefixRecord {
  std::string prefix;
  std::string name;
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;
};

// Every record up to and with the end record; fails when there is none.
std::vector<PrefixRecord> read_latlong() {
  files::FieldReader reader(data_dir / "LATLONG");
  std::vector<PrefixRecord> table;
  while (!reader.at_end()) {
    PrefixRecord r;
    r.prefix = reader.read_text();
    r.name = reader.read_text();
    r.lat_deg = reader.read_number();
    r.lon_deg = reader.read_number();
    table.push_back(r);
    if (r.prefix == "ZZZ") break;
  }
  EXPECT_TRUE(reader.at_end()) << "records after the end record";
  return table;
}

TEST(SuppliedLatlong, EndsWithTheEndRecord) {
  const std::vector<PrefixRecord> table = read_latlong();
  ASSERT_GT(table.size(), 340u);
  EXPECT_EQ(table.back().prefix, "ZZZ");
}

TEST(SuppliedLatlong, EveryRecordIsAPrefixWithCoordinates) {
  for (const PrefixRecord& r : read_latlong()) {
    SCOPED_TRACE(r.prefix);
    ASSERT_FALSE(r.prefix.empty());
    for (char c : r.prefix) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/') << "character " << c;
    }
    EXPECT_FALSE(r.name.empty());
    EXPECT_LE(r.name.size(), 24u);  // the offer of a record fits its row
    EXPECT_GE(r.lat_deg, -90.0f);
    EXPECT_LE(r.lat_deg, 90.0f);
    EXPECT_GE(r.lon_deg, -180.0f);
    EXPECT_LE(r.lon_deg, 180.0f);
  }
}

TEST(SuppliedLatlong, APrefixComesBeforeTheLongerOnesThatBeginWithIt) {
  const std::vector<PrefixRecord> table = read_latlong();
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < table.size(); ++i) first.emplace(table[i].prefix, i);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string& prefix = table[i].prefix;
    for (std::size_t n = 1; n < prefix.size(); ++n) {
      const auto shorter = first.find(prefix.substr(0, n));
      if (shorter != first.end()) {
        EXPECT_LT(shorter->second, i) << shorter->first << " after " << prefix;
      }
    }
  }
}

TEST(SuppliedLatlong, SpainItsCallAreasAndItsIslandsInSearchOrder) {
  // The search for EA offers the records whose prefix begins with EA in file
  // order: Spain first, then its call areas and the islands, each once.
  std::vector<PrefixRecord> offered;
  for (const PrefixRecord& r : read_latlong()) {
    if (r.prefix.compare(0, 2, "EA") == 0) offered.push_back(r);
  }
  ASSERT_EQ(offered.size(), 10u);
  EXPECT_EQ(offered[0].prefix, "EA");
  EXPECT_EQ(offered[0].name, "Espa\xa4" "a");  // code page 437
  EXPECT_NEAR(offered[0].lat_deg, 40.42f, 0.01f);  // Madrid
  EXPECT_NEAR(offered[0].lon_deg, 3.70f, 0.01f);   // west positive
  std::map<std::string, std::string> names;
  for (const PrefixRecord& r : offered) EXPECT_TRUE(names.emplace(r.prefix, r.name).second) << r.prefix;
  EXPECT_EQ(names["EA4"], "Espa\xa4" "a 4 (Centro)");
  EXPECT_EQ(names["EA6"], "Islas Baleares");
  EXPECT_EQ(names["EA8"], "Islas Canarias");
  EXPECT_EQ(names["EA9"], "Ceuta y Melilla");
}

TEST(SuppliedLatlong, EachPrefixOnceAndNoAntarcticRecordAtThePole) {
  std::map<std::string, int> count;
  for (const PrefixRecord& r : read_latlong()) {
    SCOPED_TRACE(r.prefix);
    EXPECT_EQ(++count[r.prefix], 1);
    EXPECT_GT(r.lat_deg, -80.0f);  // the southernmost station, Scott Base, is at 77.9 S
  }
}

TEST(SuppliedLatlong, EastLongitudesAreNegative) {
  std::map<std::string, PrefixRecord> by_prefix;
  for (const PrefixRecord& r : read_latlong()) by_prefix.emplace(r.prefix, r);
  EXPECT_LT(by_prefix.at("JA").lon_deg, -100.0f);  // Japan
  EXPECT_GT(by_prefix.at("K").lon_deg, 60.0f);     // the United States
  EXPECT_LT(by_prefix.at("VK").lat_deg, 0.0f);     // Australia
}

TEST(SuppliedStation, QthDatHoldsAPrefixAndAPlace) {
  files::FieldReader reader(data_dir / "QTH.DAT");
  EXPECT_EQ(reader.read_text(), "EA");
  EXPECT_EQ(reader.read_text(), "Madrid");
  EXPECT_FLOAT_EQ(reader.read_number(), 40.4f);
  EXPECT_FLOAT_EQ(reader.read_number(), 3.7f);
  EXPECT_EQ(reader.read_number(), 0.0f);
  EXPECT_TRUE(reader.at_end());
}

TEST(SuppliedWolf, OneLineWithTheFluxAndADate) {
  files::FieldReader reader(data_dir / "WOLF");
  EXPECT_EQ(reader.read_text(), "F150");
  EXPECT_EQ(reader.read_text(), "12-24-2026");
  EXPECT_TRUE(reader.at_end());
}

}  // namespace
}  // namespace soltraza
