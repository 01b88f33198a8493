// The reading of the two station files, QTH.DAT and LATLONG, from the
// current directory (the programs' folder), names without case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/testing/temp_folder.h"
#include "stations/station_files.h"

namespace soltraza {
namespace {

TEST(StationFiles, LocalStationRecordInBothForms) {
  struct Case {
    const char* bytes;
    stations::StoredStation expected;
  };
  // The quoted call keeps its inner comma, while a bare field loses its leading blanks but not its
  // trailing one ("SIDNEY "). Line ends part fields as commas do, only the first record counts,
  // and fields that run out read as empty or 0.
  const Case cases[] = {
      {"\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n", {"EA4XX", "MADRID", 40.4f, 3.7f, 0.0f}},
      {"EA4XX,MADRID,40.4,3.7\r\n", {"EA4XX", "MADRID", 40.4f, 3.7f, 0.0f}},
      {"  \"VK2, SYD\" , SIDNEY , -33.9 , -151.2 , 7\r\nXX,YY,1,2,3\r\n",
       {"VK2, SYD", "SIDNEY ", -33.9f, -151.2f, 7.0f}},
      {"EA4XX\r\nMADRID\r\n40.4\r\n3.7\r\n", {"EA4XX", "MADRID", 40.4f, 3.7f, 0.0f}},
      {"EA4XX,MADRID", {"EA4XX", "MADRID", 0.0f, 0.0f, 0.0f}},
      {"", {"", "", 0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const testing::TempFolder folder;
    // The lower-case name makes every case depend on the match without case where the file system
    // tells cases apart.
    folder.write("qth.dat", c.bytes);
    // The current directory belongs to the whole process, so it is put back before the next case.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const stations::StoredStation got = stations::read_local_station();
    std::filesystem::current_path(old);
    EXPECT_EQ(got.call, c.expected.call);
    EXPECT_EQ(got.locality, c.expected.locality);
    // Compared without tolerance: the text 40.4 must give the very value of 40.4f.
    EXPECT_EQ(got.lat_deg, c.expected.lat_deg);
    EXPECT_EQ(got.lon_deg, c.expected.lon_deg);
    EXPECT_EQ(got.spare, c.expected.spare);
  }
}

TEST(StationFiles, PrefixTableEndsAtItsEndRecordOrWhereItRunsOut) {
  struct Case {
    const char* bytes;  // nullptr: no LATLONG
    std::vector<std::string> prefixes;
  };
  // K after ZZZ is never reached, a record cut short at three fields gives ZZZ instead of EA, and
  // a missing file reads like an empty one.
  const Case cases[] = {
      {"EA,ESPANA,40.4,3.7\r\nZZZ,FIN,0,0\r\nK,USA,1,2\r\n", {"EA", "ZZZ", "ZZZ"}},
      {"EA,ESPANA,40.4,3.7\r\nK,USA,1,2\r\n", {"EA", "K", "ZZZ", "ZZZ"}},
      {"EA,ESPANA,40.4", {"ZZZ", "ZZZ"}},
      {"", {"ZZZ"}},
      {nullptr, {"ZZZ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes ? c.bytes : "(none)");
    const testing::TempFolder folder;
    if (c.bytes) folder.write("latlong", c.bytes);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    stations::PrefixTable table;
    stations::PrefixRecord rec;
    // One table serves all the calls, so a repeated ZZZ checks that reading past the end keeps
    // giving the end record.
    for (const auto& prefix : c.prefixes) {
      table.next(rec);
      EXPECT_EQ(rec.prefix, prefix);
    }
    std::filesystem::current_path(old);
  }
}

TEST(StationFiles, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(stations::upper_case("ea8"), "EA8");
  EXPECT_EQ(stations::upper_case("\xA4"), "\xA4");  // ñ stays
  // The neighbours of a to z: taking 20h from { (7Bh) would give [, and from ` (60h) would give @.
  EXPECT_EQ(stations::upper_case("a{z`"), "A{Z`");
}

}  // namespace
}  // namespace soltraza
