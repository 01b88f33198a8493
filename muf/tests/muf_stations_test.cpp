// muf end to end: the DX prefix search, the coordinates typed by hand and
// the station summary.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/testing/headless_run.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

using muf_test::put_station_files;
using muf_test::skip_title;
using muf_test::stored_entries;
using muf_test::trimmed;
using testing::Dump;
using testing::HeadlessSession;

const std::string to_prefix = skip_title + stored_entries;

// Row 21 of an offered record.
std::string offer_row(const Dump& d) { return trimmed(d.row(21)); }

TEST(MufStations, PrefixSearchOffersEachMatchInFileOrderThenTheTypedCoordinates) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_prefix + "<dump prefix>EA\n<dump ea>N\n<dump ea6>n\n<dump ea8>N\n<dump label>MIO\n"
                                    "<dump lat>10\n<dump lon>20\n<dump chart>"),
            0)
      << session.error_output();
  const Dump prefix = session.dump("prefix");
  EXPECT_EQ(prefix.at(19, 20, 36), "    PREFIJO DEL PAIS A LOCALIZAR  ? ");
  EXPECT_EQ(prefix.at(19, 54, 2), "? ");
  EXPECT_EQ(prefix.cursor(), "19,56");

  const Dump ea = session.dump("ea");
  EXPECT_EQ(offer_row(ea), "EA            ESPANA        LAT. 40.4     LON. 3.7  ¿ (S/N) ?");
  EXPECT_EQ(ea.attribute(21, 1), 0x0F);
  EXPECT_EQ(ea.attribute(21, 53), 0x80 | 14);
  EXPECT_EQ(ea.cursor(), "21,63");
  EXPECT_EQ(offer_row(session.dump("ea6")), "EA6           BALEARES      LAT. 39.5     LON.-2.9  ¿ (S/N) ?");
  EXPECT_EQ(offer_row(session.dump("ea8")), "EA8           CANARIAS      LAT. 28.1     LON. 15.4  ¿ (S/N) ?");

  const Dump label = session.dump("label");
  EXPECT_EQ(label.at(19, 24, 54), " PREFIJO NO LOCALIZADO  WPX DX...?                    ");
  EXPECT_EQ(label.cursor(), "19,59");
  for (int row : {18, 20, 21, 22, 23}) EXPECT_EQ(trimmed(label.row(row)), "") << row;
  const Dump lat = session.dump("lat");
  EXPECT_EQ(lat.at(20, 32, 15), "LATITUD..(+N)? ");
  const Dump lon = session.dump("lon");
  EXPECT_EQ(lon.at(21, 32, 15), "LONGITUD.(-E)? ");
  EXPECT_EQ(lon.beeps(), 0);

  const Dump chart = session.dump("chart");
  EXPECT_EQ(trimmed(chart.at(3, 1, 76)), "MIO   LAT. 10   LON. 20");
}

TEST(MufStations, SearchTextsAndTheRecordOffered) {
  struct Case {
    const char* typed;
    const char* offered;  // the start of row 21, or the not-found line at row 19
  };
  const Case cases[] = {
      {"ea8", "EA8           CANARIAS"},
      {"", "EA            ESPANA"},
      {"K", "K             ESTADOS UNIDOS"},
      {"kh", "KH6           HAWAII"},
      {"Z", "ZZZ           FIN DE TABLA"},
      {"ZZ", "ZZZ           FIN DE TABLA"},
      {"ZZZ", "ZZZ           FIN DE TABLA"},
      // A text that meets nothing is searched again one character shorter.
      // Whole calls find their country.
      {"EA8XYZ", "EA8           CANARIAS"},
      {"ea4abc", "EA            ESPANA"},
      {"KH6ABC", "KH6           HAWAII"},
      {"EA8ABCDEFGHIJKLMNOPQRSTUVWXYZ", "EA8           CANARIAS"},
      // A call area the table lacks: the country.
      {"KL7", "K             ESTADOS UNIDOS"},
      // The shorter text offers the first of the records that begin with it.
      {"XX7", "XX8           BORDE"},
      // Down to one character, never to the empty text that would meet the first record.
      {"Q1", " PREFIJO NO LOCALIZADO  WPX DX...?"},
      {"Q", " PREFIJO NO LOCALIZADO  WPX DX...?"},
      // The end record is met like any other record.
      {"ZZZ9", "ZZZ           FIN DE TABLA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(to_prefix + c.typed + "\n<dump offer>"), 0) << session.error_output();
    const Dump offer = session.dump("offer");
    const std::string row = offer_row(offer).empty() ? offer.at(19, 24, 40) : offer_row(offer);
    EXPECT_EQ(row.substr(0, std::string(c.offered).size()), c.offered);
  }
}

TEST(MufStations, RejectedOffersGoOnInFileOrderToTheEndOfTheSearch) {
  struct Case {
    const char* why;
    const char* latlong;  // nullptr: the fixture's table
    const char* typed;
    std::vector<std::string> offers;  // row 21 of each offer in turn, each rejected with N
  };
  const Case cases[] = {
      // EA4ABC, a full call, is offered the longest record that begins it;
      // rejected, nothing else: not EA6 and EA8, which it does not begin.
      {"a full call has one offer",
       nullptr,
       "EA4ABC",
       {"EA            ESPANA        LAT. 40.4     LON. 3.7  ¿ (S/N) ?"}},
      {"a table without its end record ends where the file does",
       "EA,\"ESPANA\",40.4,3.7\r\nEA8,\"CANARIAS\",28.1,15.4\r\n",
       "E",
       {"EA            ESPANA        LAT. 40.4     LON. 3.7  ¿ (S/N) ?",
        "EA8           CANARIAS      LAT. 28.1     LON. 15.4  ¿ (S/N) ?"}},
      // A text no record begins and that begins none: shorter, then the
      // records the shorter text begins, in file order.
      {"a text shortened offers every record the shorter text begins",
       "EA,\"ESPANA\",40.4,3.7\r\nEA8,\"CANARIAS\",28.1,15.4\r\nZZZ,FIN,0,0\r\n",
       "E7",
       {"EA            ESPANA        LAT. 40.4     LON. 3.7  ¿ (S/N) ?",
        "EA8           CANARIAS      LAT. 28.1     LON. 15.4  ¿ (S/N) ?"}},
      {"a number beyond range keeps the value and the search goes on",
       "EA,\"ESPANA\",1E99,3.7\r\nEA6,\"BALEARES\",39.5,-2.9\r\nZZZ,FIN,0,0\r\n",
       "EA",
       {"EA            ESPANA        LAT. 0        LON. 3.7  ¿ (S/N) ?",
        "EA6           BALEARES      LAT. 39.5     LON.-2.9  ¿ (S/N) ?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HeadlessSession session("muf");
    put_station_files(session);
    if (c.latlong) session.put_file("LATLONG", c.latlong);
    std::string keys = to_prefix + c.typed + "\n";
    for (std::size_t i = 0; i < c.offers.size(); ++i) keys += "<dump offer" + std::to_string(i) + ">N\n";
    ASSERT_EQ(session.run(keys + "<dump label>"), 0) << session.error_output();
    for (std::size_t i = 0; i < c.offers.size(); ++i)
      EXPECT_EQ(offer_row(session.dump("offer" + std::to_string(i))), c.offers[i]) << "offer " << i;
    // Nothing more is offered: the label of a station typed by hand is asked.
    EXPECT_EQ(session.dump("label").at(19, 24, 33), " PREFIJO NO LOCALIZADO  WPX DX...");
  }
}

TEST(MufStations, AcceptedRecordsAndTheirResultLines) {
  struct Case {
    const char* keys;  // from the prefix question to the chart
    const char* row3;
    int beeps;
  };
  const Case cases[] = {
      {"EA8\nS\n", "EA8 CANARIAS  LAT. 28.1   LON. 15.4", 0},
      {"EA\nN\n\n", "EA6 BALEARES  LAT. 39.5   LON.-2.9", 0},
      {"ea8\nsi\n", "EA8 CANARIAS  LAT. 28.1   LON. 15.4", 0},
      // A whole call: the DX name is the prefix of the accepted record.
      {"EA8ABC\n\n", "EA8 CANARIAS  LAT. 28.1   LON. 15.4", 0},
      // Its one offer rejected: coordinates by hand, labelled as typed then.
      {"ea4abc\nN\nMIO\n1\n2\n", "MIO   LAT. 1   LON. 2", 0},
      // "<": straight to the coordinates by hand, with a label or "???".
      {"<lt>\nMI DX\n12.5\n-30\n", "MI DX   LAT. 12.5   LON.-30", 0},
      {"<lt>\n\n12.5\n-30\n", "???   LAT. 12.5   LON.-30", 0},
      // The end record accepted: the coordinates are typed, the label is the search text.
      {"Z\n\n1\n2\n", "Z FIN DE TABLA  LAT. 1   LON. 2", 0},
      // The end record rejected: the search ends there.
      {"ZZ\nN\nMIO\n1\n2\n", "MIO   LAT. 1   LON. 2", 0},
      // A record at 180 W passes; one past it: its longitude is typed again, its latitude stays.
      {"XX8\n\n", "XX8 BORDE  LAT.-10   LON. 180", 0},
      // A record past 180 W: its longitude is typed again, its latitude stays.
      {"XX9\n\n-170\n", "XX9 LEJOS  LAT. 10   LON.-170", 1},
      // ... and one found by a whole call is labelled with the call typed.
      {"XX9AB\n\n-170\n", "XX9AB LEJOS  LAT. 10   LON.-170", 1},
      // Typed coordinates out of range are refused with a beep.
      {"<lt>\nA\n90\n-90\n89\n181\n-180\n", "A   LAT. 89   LON.-180", 3},
      {"<lt>\nA\n-89.5\n8\n1000\n5\n", "A   LAT. 8   LON. 5", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(to_prefix + c.keys + "<dump chart>"), 0) << session.error_output();
    const Dump chart = session.dump("chart");
    EXPECT_EQ(chart.mode(), "graphics");
    EXPECT_EQ(trimmed(chart.at(3, 1, 76)), c.row3);
    EXPECT_EQ(chart.beeps(), c.beeps);
  }
}

TEST(MufStations, LongitudeOfARecordPast180IsAskedAgain) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_prefix + "XX9\n\n<dump lon>"), 0) << session.error_output();
  const Dump lon = session.dump("lon");
  EXPECT_EQ(lon.beeps(), 1);
  EXPECT_EQ(lon.at(21, 32, 15), "LONGITUD.(-E)? ");
  EXPECT_EQ(trimmed(lon.row(20)), "");  // the latitude of the record stays
}

TEST(MufStations, RefusedTypedCoordinatesLeaveNothingBesideTheNextAnswer) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_prefix + "<lt>\nA\n-89.5\n8\n1000\n<dump lon>5\n"), 0) << session.error_output();
  const Dump lon = session.dump("lon");
  EXPECT_EQ(trimmed(lon.row(20)), std::string(31, ' ') + "LATITUD..(+N)? 8");
  EXPECT_EQ(trimmed(lon.row(21)), std::string(31, ' ') + "LONGITUD.(-E)?");
  EXPECT_EQ(lon.beeps(), 2);
}

TEST(MufStations, TableWithoutEndRecordOrMissingEndsTheSearch) {
  const char* tables[] = {nullptr, "", "EA,\"ESPANA\",40.4,3.7\r\n", "EA,\"ESPANA\",40.4,3.7\r\nEA6,\"BALEARES\""};
  for (const char* table : tables) {
    SCOPED_TRACE(table ? table : "(none)");
    HeadlessSession session("muf");
    session.put_file("QTH.DAT", muf_test::qth_dat);
    session.put_file("WOLF", muf_test::wolf_file);
    if (table) session.put_file("LATLONG", table);
    // K6 meets nothing, nor does K: every pass ends where the table does.
    ASSERT_EQ(session.run(to_prefix + "K6\n<dump label>"), 0) << session.error_output();
    EXPECT_EQ(session.dump("label").at(19, 24, 33), " PREFIJO NO LOCALIZADO  WPX DX...");
  }
}

TEST(MufStations, NoRedrawsTheSummaryAndAsksThePrefixAgain) {
  struct Case {
    const char* keys;
  };
  // "NO" at the label prompt, and a typed prefix "no" whose record is accepted.
  const Case cases[] = {{"<lt>\nNO\n"}, {"EA\nN\nN\nN\nNO\n"}, {"no\n\n"}, {"NO\nS\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("muf");
    put_station_files(session);
    const std::string& table = muf_test::latlong;
    session.put_file("LATLONG", table.substr(0, table.size() - muf_test::latlong_end_record.size()) +
                                    "NOR,\"NORUEGA\",60,-10\r\n" + muf_test::latlong_end_record);
    ASSERT_EQ(session.run(to_prefix + c.keys + "<dump again>K\n\n<dump chart>"), 0) << session.error_output();
    const Dump again = session.dump("again");
    EXPECT_EQ(again.mode(), "text80");
    EXPECT_EQ(again.at(6, 26, 26), " INDICATIVO LOCAL = EA4XX ");
    EXPECT_EQ(again.at(19, 20, 36), "    PREFIJO DEL PAIS A LOCALIZAR  ? ");
    EXPECT_EQ(again.cursor(), "19,56");
    EXPECT_EQ(trimmed(session.dump("chart").at(3, 1, 76)), "K ESTADOS UNIDOS  LAT. 40.7   LON. 74");
  }
}

TEST(MufStations, SummaryShowsWhatIsSettled) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_prefix + "<lt>\nNO\n<dump summary>"), 0) << session.error_output();
  const Dump d = session.dump("summary");
  std::string rule;
  for (int i = 0; i < 52; ++i) rule += "═";
  EXPECT_EQ(d.at(2, 13, 54), "╔" + rule + "╗");
  for (int row = 3; row <= 16; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(d.at(row, 13, 1), "║");
    EXPECT_EQ(d.at(row, 66, 1), "║");
  }
  EXPECT_EQ(d.at(17, 13, 54), "╚" + rule + "╝");
  EXPECT_EQ(d.at(3, 14, 52), "   C A L C U L O S   D E   P R O P A G A C I O N    ");
  EXPECT_EQ(d.at(4, 14, 52), "   S O L T R A Z A               D X  -- Z O N E    ");
  EXPECT_EQ(d.attribute(4, 14), 0x70);
  EXPECT_EQ(d.attribute(16, 14), 0x0F);
  EXPECT_EQ(d.attribute(1, 1), 0x1F);
  EXPECT_EQ(trimmed(d.at(8, 31, 35)), " Lat. (+N)    40.4");
  EXPECT_EQ(d.attribute(8, 31), 0x1F);
  EXPECT_EQ(d.attribute(8, 45), 0x0F);
  EXPECT_EQ(trimmed(d.at(9, 31, 35)), " Lon. (+O)    3.7");
  EXPECT_EQ(trimmed(d.at(11, 31, 35)), " MES =  DICIEMBRE");
  EXPECT_EQ(trimmed(d.at(12, 31, 35)), " DIA =  15");
  EXPECT_EQ(trimmed(d.at(14, 31, 35)), "PROPAG.   ALTA");
  EXPECT_EQ(trimmed(d.at(15, 31, 35)), "NUMERO WOLF : 105");
  EXPECT_EQ(trimmed(d.at(16, 31, 35)), "FLUJO SOLAR ± : 150");
  EXPECT_EQ(d.attribute(16, 31), 0x80 | 6);
}

TEST(MufStations, SummaryTruncatesCoordinatesAndMovesTheClassForHighActivity) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(skip_title + "VK2XX\n-33.95\n-151.2\n12\n15\n250\n1\n<lt>\nNO\n<dump summary>"), 0)
      << session.error_output();
  const Dump d = session.dump("summary");
  EXPECT_EQ(d.at(6, 26, 26), " INDICATIVO LOCAL = VK2XX ");
  EXPECT_EQ(trimmed(d.at(8, 31, 35)), " Lat. (+N)   -34");
  EXPECT_EQ(trimmed(d.at(9, 31, 35)), " Lon. (+O)   -151.2");
  EXPECT_EQ(trimmed(d.at(14, 23, 43)), "PROPAG. MUY ALTA Posibles Bloqueos");
  EXPECT_EQ(trimmed(d.at(15, 31, 35)), "NUMERO WOLF : 250");
}

}  // namespace
}  // namespace soltraza
