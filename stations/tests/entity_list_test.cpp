// ENTIDADES read by the suite's field rule, and the supplied list against
// the prefix table it was made from.
#include "stations/entity_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/testing/temp_folder.h"
#include "common/text/fault.h"
#include "stations/station_files.h"

namespace soltraza::stations {
namespace {

TEST(EntityList, RecordsAsTheFieldRuleReadsThem) {
  testing::TempFolder folder;
  folder.write("entidades",
               "\"K\",\"Estados Unidos\",\"NA\",5,8,40.71,74.01,\"K\"\r\n"
               "\"K6\",\"EE.UU. 6 (California)\",\"NA\",3,6,34.05,118.24,\"K\"\n"
               "\"FT/J\",\"Juan de Nova, Europa\",\"AF\",39,53,-17.05,-42.72,\"FT/J\"\r\n");
  const auto list = read_entity_list(folder.path());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].prefix, "K");
  EXPECT_FALSE(list[0].call_area());
  EXPECT_EQ(list[1].name, "EE.UU. 6 (California)");
  EXPECT_EQ(list[1].cq_zone, 3);
  EXPECT_EQ(list[1].itu_zone, 6);
  EXPECT_EQ(list[1].lon_deg, 118.24f);
  EXPECT_TRUE(list[1].call_area());
  EXPECT_EQ(list[2].name, "Juan de Nova, Europa");  // a comma inside its quotes
  EXPECT_EQ(list[2].lat_deg, -17.05f);
}

TEST(EntityList, AMissingFileOrABadRecordIsAFault) {
  testing::TempFolder folder;
  try {
    read_entity_list(folder.path());
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.number(), ErrorNumber::file_not_found);
  }
  for (const char* bad : {"\"K\",\"Estados Unidos\",\"NA\",5,8,40.71\r\n",             // fields missing
                          "\"K\",\"Estados Unidos\",\"NA\",5,8,95,74.01,\"K\"\r\n",    // off the globe
                          "\"K\",\"Estados Unidos\",\"NA\",5.5,8,40,74,\"K\"\r\n"}) {  // a zone no whole number
    SCOPED_TRACE(bad);
    folder.write("ENTIDADES", bad);
    EXPECT_THROW(read_entity_list(folder.path()), Fault);
  }
}

TEST(SuppliedEntityList, EveryPointIsThatOfItsPrefixInLatlong) {
  const std::filesystem::path data = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";
  const auto list = read_entity_list(data);
  std::map<std::string, PrefixRecord> latlong;
  PrefixTable table(data);
  for (PrefixRecord r; table.next(r), r.prefix != end_prefix;) latlong[r.prefix] = r;
  std::set<std::string> entities;
  const std::set<std::string> continents = {"AF", "AS", "EU", "NA", "OC", "SA"};
  for (const auto& d : list) {
    SCOPED_TRACE(d.prefix);
    ASSERT_TRUE(latlong.count(d.prefix));
    EXPECT_EQ(latlong[d.prefix].lat_deg, d.lat_deg);
    EXPECT_EQ(latlong[d.prefix].lon_deg, d.lon_deg);
    EXPECT_TRUE(continents.count(d.continent));
    if (d.call_area()) {
      EXPECT_TRUE(entities.count(d.entity)) << "an area before its entity";
      EXPECT_EQ(latlong[d.prefix].name, d.name);
    } else {
      EXPECT_TRUE(entities.insert(d.prefix).second) << "an entity twice";
    }
  }
  // The DXCC list has some 340 entities; the areas of the countries that
  // have them (W, VE, JA, VK, ZL, UA, PY, LU, CE, BY, ZS, XE, YB, EA).
  EXPECT_GE(entities.size(), 330u);
  EXPECT_LE(entities.size(), 345u);
  const auto kind = [&](const std::string& prefix) {
    for (const auto& d : list)
      if (d.prefix == prefix) return d.call_area() ? "area" : "entidad";
    return "ninguno";
  };
  for (const char* area : {"K1", "K6", "VE3", "JA1", "VK2", "ZL4", "UA4", "PY1", "EA4"})
    EXPECT_STREQ(kind(area), "area");
  // The Canaries and Asiatic Russia are entities of their own.
  for (const char* entity : {"EA8", "UA9", "K", "JA"}) EXPECT_STREQ(kind(entity), "entidad");
}

}  // namespace
}  // namespace soltraza::stations
