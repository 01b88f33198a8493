// LATLONG in memory: the same records as the reading record by record, found
// by how their prefixes begin; the calls listed after the end record; and the
// search of a prefix or a call, each way it can go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/testing/temp_folder.h"
#include "stations/call_search.h"
#include "stations/station_files.h"
#include "stations/station_table.h"

namespace soltraza {
namespace {

using stations::CallWay;
using stations::PrefixRecord;
using stations::StationTable;

// Every record as the reading of the file record by record gives it, each
// read into the record before it, from {"", "", 7, 8}.
std::vector<PrefixRecord> read_one_by_one(const std::string& bytes) {
  const testing::TempFolder folder;
  folder.write("LATLONG", bytes);
  stations::PrefixTable file(folder.path());
  std::vector<PrefixRecord> out;
  PrefixRecord rec{"", "", 7.0f, 8.0f};
  do {
    file.next(rec);
    out.push_back(rec);
  } while (rec.prefix != stations::end_prefix);
  return out;
}

TEST(StationTable, HoldsTheRecordsTheReadingOneByOneGives) {
  const std::string long_name(70000, 'x');
  const std::string files[] = {
      "\"EA\",\"Espa\xa4"
      "a\",40.4,3.7\r\n\"EA8\",\"Canarias\",28.1,15.4\r\n\"ZZZ\",\"FIN\",0,0\r\n",
      // Unquoted fields, blanks, lone line feeds and carriage returns, a
      // record over two lines, two records on one line.
      "EA , Espana ,  40.4 , 3.7\nEA8,\"Canarias\" ,28.1\r\n15.4\rK,USA,1,2,ZZZ,FIN,0,0\r\n",
      // A number beyond range keeps the one read before it, the first one
      // the reader's own.
      "EA,\"Espana\",1E99,3.7\r\nEA6,\"Baleares\",39.5,-1e40\r\nZZZ,FIN,0,0\r\n",
      // Cut short: the end record with what the last record gave.
      "EA,\"Espana\",40.4,3.7\r\nEA8,\"Canarias\",28.1",
      "EA,\"Espana\",40.4,3.7\r\nEA8",
      "",
      "  \r\n",
      // Bytes the field reader treats apart: NUL left out, 1Ah ends the
      // file, a line beyond its bound cut.
      std::string("E\0A,\"Esp\0ana\",40.4,3.7\r\n\"ZZZ\",\"FIN\",0,0\r\n", 41),
      "EA,\"Espana\",40.4,3.7\r\nEA8,\"Cana\x1arias\",28.1,15.4\r\nZZZ,FIN,0,0\r\n",
      "EA,\"" + long_name + "\",40.4,3.7\r\nEA8,\"Canarias\",28.1,15.4\r\nZZZ,FIN,0,0\r\n",
      // An unclosed quote ends at the line end; a quote inside a number.
      "\"EA,\"Espana,40.4,3\"7\r\nZZZ,FIN,0,0\r\n",
      // Lines that look like the usual form and are not: blanks in and
      // around the numbers, a fifth quote, a comma and a tab in the name, a
      // lone CR inside, a blank before the name, a line of 64 bytes and
      // more, a prefix of 300 characters.
      "\"EA\",\"Espana\",40.4, 3.7\r\n\"EA6\",\"Baleares\",39 .5,-2.9\r\n\"ZZZ\",\"FIN\",0,0\r\n",
      "\"EA\",\"Esp\"ana\",40.4,3.7\r\n\"EA6\",\"Bale, ares\",39.5,-2.9\r\n\"EA8\",\"Cana\trias\",28.1,15.4\r\n"
      "\"ZZZ\",\"FIN\",0,0\r\n",
      "\"EA\",\"Esp\rana\",40.4,3.7\r\n\"EA6\", \"Baleares\",39.5,-2.9\r\n\"EA8\",\"Canarias\",28.1,15.4,9\r\n"
      "\"ZZZ\",\"FIN\",0,0\r\n",
      "\"EA\",\"" + std::string(44, 'x') + "\",40.4,3.7\r\n\"EA6\",\"" + std::string(60, 'y') + "\",39.5,-2.9\r\n\"" +
          std::string(300, 'P') + "\",\"Largo\",1,2\r\n\"ZZZ\",\"FIN\",0,0\r\n",
      "\"EA\",\"Espana\",40.4,3.7\n\"EA6\",\"Baleares\",,-2.9\n\"EA8\",\"Canarias\",28.1,\n\"ZZZ\",\"FIN\",0,0",
      // The usual form, then what follows the end record (never read).
      "\"EA\",\"Espa\xa4"
      "a\",40.4,3.7\r\n\"ZZZ\",\"FIN\",0,0\r\n\"=EA4ABC\",\"Madrid\",40.4,3.7\r\n",
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes.substr(0, 80));
    const std::vector<PrefixRecord> expected = read_one_by_one(bytes);
    for (const StationTable& table : {StationTable::from_bytes(bytes), [&] {
                                        const testing::TempFolder folder;
                                        folder.write("latlong", bytes);
                                        return StationTable(folder.path());
                                      }()}) {
      ASSERT_EQ(table.size(), expected.size());
      PrefixRecord rec{"", "", 7.0f, 8.0f};
      for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        table.read(i, rec);
        EXPECT_EQ(rec.prefix, expected[i].prefix);
        EXPECT_EQ(rec.name, expected[i].name);
        EXPECT_EQ(rec.lat_deg, expected[i].lat_deg);
        EXPECT_EQ(rec.lon_deg, expected[i].lon_deg);
      }
    }
  }
}

TEST(StationTable, HoldsTheSuppliedFileAsTheReadingOneByOneGivesIt) {
  const std::filesystem::path data = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";
  stations::PrefixTable file(data);
  const StationTable table(data);
  PrefixRecord expected, got;
  for (std::size_t i = 0; i < table.size(); ++i) {
    file.next(expected);
    table.read(i, got);
    ASSERT_EQ(got.prefix, expected.prefix) << i;
    ASSERT_EQ(got.name, expected.name) << i;
    ASSERT_EQ(got.lat_deg, expected.lat_deg) << i;
    ASSERT_EQ(got.lon_deg, expected.lon_deg) << i;
  }
  EXPECT_EQ(got.prefix, "ZZZ");
  EXPECT_GT(table.size(), 8000u);
}

TEST(StationTable, AMissingFileIsTheEndRecordAlone) {
  const testing::TempFolder folder;
  const StationTable table(folder.path());
  EXPECT_FALSE(table.file_found());
  ASSERT_EQ(table.size(), 1u);
  PrefixRecord rec{"EA", "Espana", 1.0f, 2.0f};
  table.read(0, rec);
  EXPECT_EQ(rec.prefix, "ZZZ");
  EXPECT_EQ(rec.name, "Espana");  // nothing read: what the record held
  EXPECT_FALSE(table.first_beginning_with("EA"));
  EXPECT_FALSE(table.listed_call("EA4ABC"));
}

TEST(StationTable, AFolderTableIsReadAgainWhenTheFileChanges) {
  const testing::TempFolder folder;
  stations::FolderTable table(folder.path());
  EXPECT_EQ(table.current().size(), 1u);  // no file yet: the end record alone
  folder.write("LATLONG", "\"EA\",\"Espana\",40.4,3.7\r\n\"ZZZ\",\"FIN\",0,0\r\n");
  EXPECT_EQ(table.current().prefix(0), "EA");
  folder.write("LATLONG", "\"K\",\"USA\",40.7,74\r\n\"EA\",\"Espana\",40.4,3.7\r\n\"ZZZ\",\"FIN\",0,0\r\n");
  EXPECT_EQ(table.current().prefix(0), "K");
  EXPECT_EQ(table.current().size(), 3u);
}

const std::string latlong =
    "\"K\",\"USA\",40.7,74\r\n"            // 0
    "\"KH6\",\"Hawaii\",21.3,157.9\r\n"    // 1
    "\"EA\",\"Espana\",40.4,3.7\r\n"       // 2
    "\"EA6\",\"Baleares\",39.5,-2.9\r\n"   // 3
    "\"EA8\",\"Canarias\",28.1,15.4\r\n"   // 4
    "\"EA\",\"Otra\",1,1\r\n"              // 5: the same prefix again
    "\"W7\",\"USA 7\",33.4,112\r\n"        // 6
    "\"UA\",\"Rusia\",55.8,-37.6\r\n"      // 7
    "\"UA9\",\"Rusia Asia\",55,-82.9\r\n"  // 8
    "\"DL\",\"Alemania\",52.5,-13.4\r\n"   // 9
    "\"VE3\",\"Canada 3\",43.7,79.4\r\n"   // 10
    "\"XX8\",\"Borde\",-10,180\r\n"        // 11
    "\"ZZ\",\"Brasil\",-23.6,46.6\r\n"     // 12
    "\"ZZZ\",\"FIN\",0,0\r\n"              // 13
    "\"=3Y0J\",\"Bouvet\",-54.4,-3.4\r\n"
    "\"=DL50DA\",\"Alemania\",52.5,-13.4\r\n"
    "\"=KC4USV\",\"Antartida\",-77.8,-166.8\r\n"
    "\"=KC4USV\",\"Otra vez\",1,1\r\n"
    "\"=KG4BIG/P\",\"USA portatil\",40.7,74\r\n"
    "\"=NL7GW\",\"USA\",40.7,74\r\n"
    "\"=QQ1\",\"Sin numero\",1E99,0\r\n"
    "\"=VK0EK\",\"Heard\",-53.1,-73.5\r\n";

TEST(StationTable, FindsRecordsByHowTheirPrefixesBegin) {
  const StationTable table = StationTable::from_bytes(latlong);
  ASSERT_EQ(table.size(), 14u);
  EXPECT_EQ(table.end_record(), 13u);
  struct Case {
    const char* text;
    int first, from_4, longest;  // -1: none
  };
  const Case cases[] = {
      {"EA", 2, 4, 2},      {"EA8", 4, 4, 4},  {"EA8ABC", -1, -1, 4}, {"EA4ABC", -1, -1, 2}, {"E", 2, 4, -1},
      {"", 0, 4, -1},       {"K", 0, -1, 0},   {"KH6XX", -1, -1, 1},  {"Z", 12, 12, -1},     {"ZZZ", 13, 13, 12},
      {"ZZZ9", -1, -1, 12}, {"Q", -1, -1, -1}, {"UA9ABC", -1, -1, 8}, {"XX", 11, 11, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto first = table.first_beginning_with(c.text);
    EXPECT_EQ(first ? static_cast<int>(*first) : -1, c.first);
    const auto later = table.first_beginning_with(c.text, 4);
    EXPECT_EQ(later ? static_cast<int>(*later) : -1, c.from_4);
    const auto longest = table.longest_beginning_of(c.text);
    EXPECT_EQ(longest ? static_cast<int>(*longest) : -1, c.longest);
  }
  EXPECT_TRUE(table.is_prefix("K"));
  EXPECT_TRUE(table.is_prefix("EA6"));
  EXPECT_FALSE(table.is_prefix("E"));
  EXPECT_FALSE(table.is_prefix("ZZZ"));  // the end record is no station
  EXPECT_FALSE(table.is_prefix(""));
}

TEST(StationTable, TheCallsListedAfterTheEndRecord) {
  const StationTable table = StationTable::from_bytes(latlong);
  struct Case {
    const char* call;
    const char* name;  // nullptr: not listed
  };
  const Case cases[] = {
      {"3Y0J", "Bouvet"},
      {"VK0EK", "Heard"},
      {"KC4USV", "Antartida"},  // listed twice: the first line
      {"KG4BIG/P", "USA portatil"},
      {"NL7GW", "USA"},
      {"DL50DA", "Alemania"},
      {"NL7G", nullptr},
      {"NL7GWX", nullptr},
      {"EA", nullptr},
      {"ZZZ", nullptr},
      {"kc4usv", nullptr},  // the calls are in capitals
      {"QQ1", nullptr},     // a number beyond range: no record
      {"0", nullptr},
      {"ZZZZZZ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const auto rec = table.listed_call(c.call);
    ASSERT_EQ(rec.has_value(), c.name != nullptr);
    if (!rec) continue;
    EXPECT_EQ(rec->prefix, c.call);
    EXPECT_EQ(rec->name, c.name);
  }
  const StationTable none = StationTable::from_bytes("\"EA\",\"Espana\",40.4,3.7\r\n\"ZZZ\",\"FIN\",0,0");
  EXPECT_FALSE(none.listed_call("EA4ABC"));
}

TEST(CallSearch, EachWayToARecord) {
  const StationTable table = StationTable::from_bytes(latlong);
  struct Case {
    const char* text;
    CallWay way;
    const char* offered;  // the prefix of the first offer, or the listed call
  };
  const Case cases[] = {
      // Typed prefixes: the first record they begin, in file order.
      {"EA", CallWay::prefix, "EA"},
      {"E", CallWay::prefix, "EA"},
      {"", CallWay::prefix, "K"},
      {"Z", CallWay::prefix, "ZZ"},
      // Full calls: listed, else the longest record that begins them.
      {"KC4USV", CallWay::listed, "KC4USV"},
      {"NL7GW", CallWay::listed, "NL7GW"},
      {"EA4ABC", CallWay::record, "EA"},
      {"EA8XYZ", CallWay::record, "EA8"},
      {"KC4ABC", CallWay::record, "K"},
      {"ZZZ9", CallWay::record, "ZZ"},
      // Portable forms.
      {"DL1ABC/EA8", CallWay::record, "EA8"},
      {"EA8/DL1ABC", CallWay::record, "EA8"},
      {"K1ABC/VE3", CallWay::record, "VE3"},
      {"VE3/K1ABC", CallWay::record, "VE3"},
      {"UA1ABC/9", CallWay::record, "UA9"},
      {"W1AW/7", CallWay::record, "W7"},
      {"DL1ABC/P", CallWay::record, "DL"},
      {"DL1ABC/QRP", CallWay::record, "DL"},
      {"EA8ABC/MM", CallWay::record, "EA8"},
      {"EA8/DL1ABC/P", CallWay::record, "EA8"},
      {"KC4USV/P", CallWay::listed, "KC4USV"},
      {"KG4BIG/P", CallWay::listed, "KG4BIG/P"},
      {"3Y0J/A", CallWay::listed, "3Y0J"},
      // A prefix part that meets nothing: the call itself.
      {"EA8ABC/QQ", CallWay::record, "EA8"},
      {"DL1ABC/", CallWay::record, "DL"},
      // Nothing begins the text nor does it begin anything: shorter.
      {"XX7", CallWay::shortened, "XX8"},
      {"Q1", CallWay::none, ""},
      {"Q", CallWay::none, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const stations::CallMatch m = stations::find_call(table, c.text);
    EXPECT_EQ(static_cast<int>(m.way), static_cast<int>(c.way));
    if (m.way == CallWay::listed) {
      EXPECT_EQ(m.listed->prefix, c.offered);
    } else if (m.way != CallWay::none) {
      EXPECT_EQ(table.prefix(m.record), c.offered);
    }
  }
}

TEST(CallSearch, TheOffersOfTheDialogueInTurn) {
  const StationTable table = StationTable::from_bytes(latlong);
  struct Case {
    const char* text;
    std::vector<std::string> offers;
  };
  const Case cases[] = {
      {"EA", {"EA", "EA6", "EA8", "EA"}},  // every record it begins, in file order
      {"EA4ABC", {"EA"}},                  // a full call: one record
      {"KC4USV", {"KC4USV"}},
      {"Z", {"ZZ", "ZZZ"}},  // the end record last, like any other record
      {"XX7", {"XX8"}},
      {"Q1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    stations::DxSearch search(table, c.text);
    PrefixRecord rec;
    std::vector<std::string> offers;
    while (search.next_offer(rec) && offers.size() < 20) offers.push_back(rec.prefix);
    EXPECT_EQ(offers, c.offers);
    EXPECT_EQ(rec.prefix, "ZZZ");  // the search ends as at the end record
  }
}

}  // namespace
}  // namespace soltraza
