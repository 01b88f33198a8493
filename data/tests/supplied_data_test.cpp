// The files supplied with the suite: the prefix table LATLONG, the default
// station QTH.DAT and the default solar activity WOLF, read by the programs'
// own readers (the prefix table and station record of the station library,
// the WOLF reader of the propagation library).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/files/field_reader.h"
#include "propagation/wolf_file.h"
#include "stations/station_files.h"

namespace soltraza {
namespace {

using stations::PrefixRecord;

const std::filesystem::path data_dir = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";

// The supplied folder as the current directory, where the programs read.
class InDataFolder {
 public:
  InDataFolder() : before_(std::filesystem::current_path()) { std::filesystem::current_path(data_dir); }
  ~InDataFolder() { std::filesystem::current_path(before_); }
  InDataFolder(const InDataFolder&) = delete;
  InDataFolder& operator=(const InDataFolder&) = delete;

 private:
  std::filesystem::path before_;
};

// Every record as the DX search reads them, up to and with the end record.
std::vector<PrefixRecord> read_latlong() {
  InDataFolder here;
  stations::PrefixTable file;
  std::vector<PrefixRecord> table;
  PrefixRecord r;
  do {
    file.next(r);
    table.push_back(r);
  } while (r.prefix != stations::end_prefix && table.size() < 100000);
  return table;
}

// The lines after the end record: the calls listed one by one.
std::vector<std::string> listed_lines() {
  std::ifstream in(data_dir / "LATLONG", std::ios::binary);
  std::vector<std::string> lines;
  bool after_end = false;
  for (std::string line; std::getline(in, line);) {
    if (after_end) lines.push_back(line);
    if (line.starts_with("\"ZZZ\",")) after_end = true;
  }
  return lines;
}

TEST(SuppliedLatlong, TheListedCallsFollowTheEndRecordOneALineInByteOrder) {
  const std::vector<std::string> lines = listed_lines();
  ASSERT_GT(lines.size(), 10000u);
  std::string before;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(line.ends_with("\r"));
    auto reader = files::FieldReader::from_bytes(line);
    const std::string call = reader.read_text();
    ASSERT_GE(call.size(), 2u);
    EXPECT_EQ(call[0], '=');
    for (const char c : call.substr(1))
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/') << "character " << c;
    EXPECT_LT(before, call);  // in order, each once
    before = call;
    const std::string name = reader.read_text();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 24u);
    const float lat = reader.read_number(), lon = reader.read_number();
    EXPECT_TRUE(lat >= -90.0f && lat <= 90.0f && lon >= -180.0f && lon <= 180.0f);
    EXPECT_GT(lat, -80.0f);  // no Antarctic call at the pole
    EXPECT_TRUE(reader.at_end());
  }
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
  EXPECT_EQ(offered[0].name,
            "Espa\xa4"
            "a");                                  // code page 437
  EXPECT_NEAR(offered[0].lat_deg, 40.42f, 0.01f);  // Madrid
  EXPECT_NEAR(offered[0].lon_deg, 3.70f, 0.01f);   // west positive
  std::map<std::string, std::string> names;
  for (const PrefixRecord& r : offered) EXPECT_TRUE(names.emplace(r.prefix, r.name).second) << r.prefix;
  EXPECT_EQ(names["EA4"],
            "Espa\xa4"
            "a 4 (Centro)");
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
  InDataFolder here;
  const stations::StoredStation station = stations::read_local_station();
  EXPECT_EQ(station.call, "EA");
  EXPECT_EQ(station.locality, "Madrid");
  EXPECT_FLOAT_EQ(station.lat_deg, 40.4f);
  EXPECT_FLOAT_EQ(station.lon_deg, 3.7f);
  EXPECT_EQ(station.spare, 0.0f);
  files::FieldReader reader(data_dir / "QTH.DAT");
  for (int field = 0; field < 5; ++field) reader.read_text();
  EXPECT_TRUE(reader.at_end());
}

TEST(SuppliedWolf, OneLineWithTheFluxAndADate) {
  const propagation::WolfFields fields = propagation::read_wolf_fields(data_dir);
  EXPECT_EQ(fields.field1, "F150");
  EXPECT_EQ(fields.date, "12-24-2026");
  // muf and orbica take it as the flux 150, the Wolf number 105.
  const propagation::SolarActivity activity = propagation::interpret_wolf_field(fields.field1);
  EXPECT_TRUE(activity.flux_entered);
  EXPECT_EQ(activity.wolf, 105.0f);
  files::FieldReader reader(data_dir / "WOLF");
  reader.read_text();
  reader.read_text();
  EXPECT_TRUE(reader.at_end());
}

}  // namespace
}  // namespace soltraza
