// The writer of QTH.DAT: the record in the quoted form, and the file
// written with its backup in a folder, names without case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/testing/temp_folder.h"
#include "stations/qth_writer.h"

namespace soltraza {
namespace {

TEST(QthWriter, StationRecordInTheQuotedForm) {
  struct Case {
    stations::StoredStation station;
    const char* bytes;
  };
  // A double quote inside a field comes out as an apostrophe, since it would otherwise close the
  // field, while a comma stays because the quotes hold it. Numbers drop a zero before the point
  // and an empty fraction: 0.5 gives .5 and 7.0 gives 7.
  const Case cases[] = {
      {{"EA4XX", "MADRID", 40.4f, 3.7f, 0.0f}, "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n"},
      {{"VK2XX", "SIDNEY", -33.9f, -151.2f, 7.0f}, "\"VK2XX\",\"SIDNEY\",-33.9,-151.2,7\r\n"},
      {{"EA\"1", "A, B", 0.5f, -0.5f, 0.0f}, "\"EA'1\",\"A, B\",.5,-.5,0\r\n"},
      {{"", "", 0.0f, 0.0f, 0.0f}, "\"\",\"\",0,0,0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(stations::station_record(c.station), c.bytes);
  }
}

TEST(QthWriter, TheOldFileBecomesTheBackupUnderItsOwnSpelling) {
  const testing::TempFolder folder;
  folder.write("qth.dat", "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
  // An earlier backup is there already, so the write has to replace its text, not add to it.
  folder.write("Qth.Bak", "older\r\n");
  stations::write_local_station(folder.path(), {"EA1AA", "OVIEDO", 43.4f, 5.8f, 0.0f});
  EXPECT_EQ(folder.read("qth.dat"), "\"EA1AA\",\"OVIEDO\",43.4,5.8,0\r\n");
  EXPECT_EQ(folder.read("Qth.Bak"), "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
  // A second file in capitals would mean the existing spelling was missed; these checks need a
  // file system that tells case apart.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "QTH.DAT"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "QTH.BAK"));
}

}  // namespace
}  // namespace soltraza
