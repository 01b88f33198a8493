// muf end to end: the result lines over the chart and the keys of the menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/testing/headless_run.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

using muf_test::put_station_files;
using muf_test::skip_title;
using muf_test::trimmed;
using testing::Dump;
using testing::HeadlessSession;

// Madrid - New York: 40.4 N 3.7 W to 40.7 N 74 W, 15
// December, Wolf number 100, short path.
const std::string to_example_chart = skip_title + "\n12\n15\n100\n1\nK\n\n";

// Row r of the result lines, before the clock and the read-outs of the chart.
std::string result_row(const Dump& d, int r) { return trimmed(d.at(r, 1, 62)); }

// The result lines to_example_chart must give. Later tests reuse them wherever the keys should
// lead back to the starting circuit, so a change to the example entries has to be made here too.
const std::string example_row1 = "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde EA4XX";
const std::string example_row2 = "Camino CORTO Azi. 295 Dist. a K 5812 Kms.  F-SALTOS: 2";
const std::string example_row3 = "K ESTADOS UNIDOS  LAT. 40.7   LON. 74";

TEST(MufMenu, ResultLinesAndOptionLine) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "<dump chart>"), 0) << session.error_output();
  const Dump d = session.dump("chart");
  EXPECT_EQ(d.mode(), "graphics");
  EXPECT_EQ(result_row(d, 1), example_row1);
  EXPECT_EQ(result_row(d, 2), example_row2);
  EXPECT_EQ(result_row(d, 3), example_row3);
  // The width counts screen cells, not bytes: the text fills 30 columns, 44 to 73, although its ¿
  // takes more than one byte in UTF-8.
  EXPECT_EQ(d.at(5, 44, 30), "¿ Opcion: I/C/L/T/O/M/Q/R/F1 ?");
  EXPECT_EQ(d.beeps(), 0);
}

// The pixels of a graphics dump (P4, 640 x 200), the running clock of row 2
// (columns 65 to 72) left out.
std::string chart_pixels_without_clock(const HeadlessSession& session, const std::string& name) {
  // The picture is the last 640 x 200 / 8 = 16000 bytes of the file, so cutting from the end skips
  // the header whatever its length. A missing or short dump gives an empty string, which the
  // caller must rule out, because two empty results would compare equal.
  std::string pbm = session.dump_file(name + ".pbm");
  if (pbm.size() < 16000) return {};
  std::string pixels = pbm.substr(pbm.size() - 16000);
  for (int y = 8; y < 16; ++y) pixels.replace(static_cast<std::size_t>(y * 80 + 64), 8, 8, '\0');
  return pixels;
}

// Each case leaves the chart by one key, comes back, and must find the same text and the same
// pixels. The keys run in a fresh session per case, so nothing one screen leaves behind can reach
// the next case.
TEST(MufMenu, KeysThatLeaveTheChartBringBackExactlyTheChart) {
  struct Case {
    const char* name;
    std::string keys;  // from the chart back to it
  };
  // The spelling <lt> types a plain "<", since that character opens a directive such as <dump> in
  // the key script. The keys after it answer the questions of the map program.
  const Case cases[] = {
      {"T", "T<idle 3>\n"},
      {"v", "vabc\n"},
      {"<", "<lt>\n12\n15\n10\n1\n\n<idle 2><Esc>"},  // the map program, ended by Esc
      {"#", "#"},
      {"F1", "<F1><idle 3>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(to_example_chart + "<idle 2><dump before>" + c.keys + "<idle 2><dump after>"), 0)
        << session.error_output();
    const Dump before = session.dump("before");
    const Dump after = session.dump("after");
    // A dump is absent when the program ends before its place in the script, so this catches a key
    // that quits muf instead of coming back.
    ASSERT_TRUE(after.present());
    EXPECT_EQ(after.mode(), "graphics");
    // For row 5 result_row reads columns 1 to 62, which takes in the first 19 characters of the
    // option line that starts at column 44.
    for (int r : {1, 2, 3, 5}) EXPECT_EQ(result_row(after, r), result_row(before, r)) << r;
    const std::string pixels = chart_pixels_without_clock(session, "before");
    ASSERT_FALSE(pixels.empty());
    // Compared inside EXPECT_TRUE, so a failure does not print two 16000-byte strings.
    EXPECT_TRUE(pixels == chart_pixels_without_clock(session, "after"));
    EXPECT_EQ(after.beeps(), 0);
    if (std::string(c.name) == "<") {
      // The map program is a separate binary that may not have been built. Its own final dump is
      // expected exactly when the binary exists, while the chart has to come back in both cases.
      const bool orbica_built = std::filesystem::exists(std::filesystem::path(SOLTRAZA_BIN_DIR) / "orbica");
      EXPECT_EQ(session.dump("orbica-final").present(), orbica_built);
    }
  }
}

TEST(MufMenu, PathAndSwapKeysRecomputeWithTheEntriesKept) {
  struct Case {
    const char* keys;
    const char* row1;
    const char* row2;
    const char* row3;
  };
  const Case cases[] = {
      {"L", "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde EA4XX",
       "Camino LARGO Azi. 115 Dist. a K 34211 Kms.  F-SALTOS: 10", "K ESTADOS UNIDOS  LAT. 40.7   LON. 74"},
      {"l", "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde EA4XX",
       "Camino LARGO Azi. 115 Dist. a K 34211 Kms.  F-SALTOS: 10", "K ESTADOS UNIDOS  LAT. 40.7   LON. 74"},
      {"Lc", example_row1.c_str(), example_row2.c_str(), example_row3.c_str()},
      {"LC", example_row1.c_str(), example_row2.c_str(), example_row3.c_str()},
      {"I", "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde K",
       "Camino CORTO Azi. 66 Dist. a EA4XX 5724 Kms.  F-SALTOS: 2", "EA4XX MADRID  LAT. 40.4   LON. 3.7"},
      {"Ii", example_row1.c_str(), example_row2.c_str(), example_row3.c_str()},
      // Keys of no row do nothing; V is not v.
      {"xV", example_row1.c_str(), example_row2.c_str(), example_row3.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(to_example_chart + c.keys + "<dump chart>"), 0) << session.error_output();
    const Dump d = session.dump("chart");
    EXPECT_EQ(d.mode(), "graphics");
    EXPECT_EQ(result_row(d, 1), c.row1);
    EXPECT_EQ(result_row(d, 2), c.row2);
    EXPECT_EQ(result_row(d, 3), c.row3);
  }
}

// M keeps the station, the date and the Wolf number, and asks again for the path and the DX
// station. Here 2 takes the long path, EA8 finds the record and the empty answer accepts it.
TEST(MufMenu, KeyMAsksThePathAndTheDxStationUnderTheSummary) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "M<dump path>2\n<dump prefix>EA8\n\n<dump chart>"), 0)
      << session.error_output();
  const Dump path = session.dump("path");
  EXPECT_EQ(path.mode(), "text80");
  EXPECT_EQ(path.at(6, 26, 26), " INDICATIVO LOCAL = EA4XX ");
  EXPECT_EQ(trimmed(path.at(15, 31, 35)), "NUMERO WOLF : 100");
  EXPECT_EQ(path.at(19, 24, 32), " Camino CORTO [1], LARGO [2]  ? ");
  // The question fills columns 24 to 55, so the answer starts at 56. The prefix question that
  // follows on the same row ends at column 55 as well.
  EXPECT_EQ(path.cursor(), "19,56");
  const Dump prefix = session.dump("prefix");
  EXPECT_EQ(prefix.at(19, 20, 36), "    PREFIJO DEL PAIS A LOCALIZAR  ? ");
  const Dump chart = session.dump("chart");
  EXPECT_EQ(result_row(chart, 1), example_row1);
  // The first 13 characters settle which path was taken; azimuth and distance of the circuit to
  // EA8 are left unchecked.
  EXPECT_EQ(result_row(chart, 2).substr(0, 13), "Camino LARGO ");
  EXPECT_EQ(result_row(chart, 3), "EA8 CANARIAS  LAT. 28.1   LON. 15.4");
}

// Both F1 keys must be dropped. If one opened its panel, the answer typed next would go to the
// panel, and the long path or EA8 would be missing from the chart.
TEST(MufMenu, F1IsOffWhileKeyMAsksThePathAndTheDxStation) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "M<F1>2\n<F1>EA8\n\n<dump chart>"), 0) << session.error_output();
  const Dump chart = session.dump("chart");
  EXPECT_EQ(chart.at(5, 44, 30), "¿ Opcion: I/C/L/T/O/M/Q/R/F1 ?");
  EXPECT_EQ(result_row(chart, 2).substr(0, 13), "Camino LARGO ");
  EXPECT_EQ(result_row(chart, 3), "EA8 CANARIAS  LAT. 28.1   LON. 15.4");
}

// Unlike M, R forgets the entries: the station, month, day, Wolf number, path and prefix are all
// typed again, with 85 and the long path in place of the example's values.
TEST(MufMenu, KeyRStartsTheEntryScreenAgainWithEverythingCleared) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "R<dump entry>\n12\n15\n85\n2\nEA6\n\n<dump chart>"), 0)
      << session.error_output();
  const Dump entry = session.dump("entry");
  EXPECT_EQ(entry.mode(), "text80");
  EXPECT_EQ(entry.at(6, 30, 19), " INDICATIVO LOCAL ?");
  EXPECT_EQ(trimmed(entry.at(9, 14, 52)), "");
  EXPECT_EQ(entry.at(19, 25, 31), " Por defecto DATOS del SISTEMA ");
  const Dump chart = session.dump("chart");
  EXPECT_EQ(result_row(chart, 1), "Dia: 15 de DICIEMBRE - WOLF: 85  F.S.: 132 - Desde EA4XX");
  EXPECT_EQ(result_row(chart, 2).substr(0, 13), "Camino LARGO ");
  // A minus sign takes the place of the blank that stands before a positive number, hence
  // "LON.-2.9" beside "LAT. 39.5".
  EXPECT_EQ(result_row(chart, 3), "EA6 BALEARES  LAT. 39.5   LON.-2.9");
}

// The L and the dump after the quit key must not be reached, so the absent dump shows that the
// program had already ended.
TEST(MufMenu, KeyQEndsTheProgram) {
  for (const char* key : {"Q", "q"}) {
    SCOPED_TRACE(key);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(to_example_chart + key + "L<dump after>"), 0) << session.error_output();
    EXPECT_FALSE(session.dump("after").present());
    const Dump end = session.final_dump();
    EXPECT_EQ(end.mode(), "text80");
    // The message is 40 characters long with its last blank, and 40 more blanks fill the 80
    // columns of the row.
    EXPECT_EQ(end.row(1), "FIN DE LA EJECUCION DEL S O L T R A Z A " + std::string(40, ' '));
    EXPECT_EQ(end.cursor(), "2,1");
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(trimmed(end.row(r)), "") << r;
  }
}

// Small v opens the credits; capital V is one of the keys that do nothing on the chart. The
// letters abc are typed while the credits are up, before the Enter that closes them.
TEST(MufMenu, KeyVShowsTheCreditsUntilEnter) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "v<dump credits>abc\n<dump chart>"), 0) << session.error_output();
  const Dump credits = session.dump("credits");
  EXPECT_EQ(credits.mode(), "text80");
  EXPECT_EQ(trimmed(credits.row(1)), "S O L T R A Z A  -  Calculos de propagacion HF  -  version 1.0");
  EXPECT_EQ(credits.cursor(), "2,1");
  EXPECT_EQ(session.dump("chart").mode(), "graphics");
}

// The L after the first dump shows that the menu takes keys again, not merely that the picture is
// back.
TEST(MufMenu, ShellThatCannotStartBringsTheChartBack) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "#<dump back>L<dump long>"), 0) << session.error_output();
  EXPECT_EQ(session.dump("back").mode(), "graphics");
  EXPECT_EQ(result_row(session.dump("long"), 2).substr(0, 13), "Camino LARGO ");
}

// Nothing is typed after "<", so the last screen of the run must be the chart, redrawn once the
// map program is over or could not be started.
TEST(MufMenu, MapProgramRunsAsAChildAndTheChartComesBack) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "<lt>"), 0) << session.error_output();
  EXPECT_EQ(session.final_dump().mode(), "graphics");
  const bool orbica_built = std::filesystem::exists(std::filesystem::path(SOLTRAZA_BIN_DIR) / "orbica");
  EXPECT_EQ(session.dump("orbica-final").present(), orbica_built);
}

// The prompt takes columns 2 to 14 of row 1, so the answer starts at 15. An empty answer leaves
// it, and the L that follows must reach the menu.
TEST(MufMenu, F10ShowsTheClockPromptAtTheTop) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_example_chart + "<F10><dump clock>\nL<dump long>"), 0) << session.error_output();
  const Dump clock = session.dump("clock");
  EXPECT_EQ(clock.at(1, 2, 13), "HORA SOLAR:? ");
  EXPECT_EQ(clock.cursor(), "1,15");
  EXPECT_EQ(result_row(session.dump("long"), 2).substr(0, 13), "Camino LARGO ");
}

}  // namespace
}  // namespace soltraza

namespace soltraza {
namespace {

// Which screen a dump shows.
std::string screen_of(const testing::Dump& d) {
  // The order of the tests matters for graphics screens: the option line marks the chart, then the
  // heading marks the panel, and whatever is left counts as the title. In text mode, entry and
  // summary share row 6 but start at columns 30 and 26. An unknown screen gives "?", which matches
  // no step.
  const std::string row1 = d.row(1);
  if (d.mode() == "graphics") {
    if (d.at(5, 44, 30) == "¿ Opcion: I/C/L/T/O/M/Q/R/F1 ?") return "chart";
    if (row1.find("C I R C U I T O") != std::string::npos) return "panel";
    return "title";
  }
  if (d.at(24, 40, 36) == "   PULSA UNA TECLA PARA CONTINUAR   ") return "help";
  if (d.at(6, 30, 18) == " INDICATIVO LOCAL ") return "entry";
  if (d.at(6, 26, 20) == " INDICATIVO LOCAL = ") return "summary";
  if (row1.rfind("S O L T R A Z A  -  Calculos", 0) == 0) return "credits";
  if (row1.find("HSL") != std::string::npos && row1.find("MUF") != std::string::npos) return "table";
  if (row1.rfind("FIN DE LA EJECUCION", 0) == 0) return "end";
  return "?";
}

// The whole road in one run: title, help, entry, chart, every screen of the
// menu and back, the recomputing keys, a new DX station, a restart and the end.
TEST(MufMenu, WholeRoadFromTheTitleToTheEnd) {
  // All steps share one session, so each starts from the state the previous one left. A step that
  // goes wrong can therefore make the later ones fail too, and the first failure is the one to
  // look at.
  struct Step {
    std::string keys;
    const char* screen;
    const char* row;  // the start of a result line of the chart (rows 1 to 3), or ""
  };
  // The keys of a step are those typed since the step before. The first has none, so its dump
  // shows the title as it comes up.
  const Step steps[] = {
      {"", "title", ""},
      {"I", "help", ""},
      {"x", "entry", ""},
      {"\n12\n15\n100\n1\nK\n\n", "chart", "Camino CORTO Azi. 295 Dist. a K 5812 Kms."},
      {"t", "table", ""},
      {"\n", "chart", "Camino CORTO Azi. 295"},
      {"v", "credits", ""},
      {"\n", "chart", "Camino CORTO Azi. 295"},
      {"<lt>\n12\n15\n10\n1\n\n<idle 2><Esc>", "chart", "Camino CORTO Azi. 295"},
      {"#", "chart", "Camino CORTO Azi. 295"},
      {"<F1>", "panel", ""},
      {"\n", "chart", "Camino CORTO Azi. 295"},
      {"i", "chart", "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde K"},
      {"I", "chart", "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde EA4XX"},
      {"l", "chart", "Camino LARGO Azi. 115"},
      {"c", "chart", "Camino CORTO Azi. 295"},
      {"m", "summary", ""},
      {"2\nEA8\n\n", "chart", "EA8 CANARIAS  LAT. 28.1   LON. 15.4"},
      {"r", "entry", ""},
      {"\n12\n15\n85\n1\nEA6\n\n", "chart", "Dia: 15 de DICIEMBRE - WOLF: 85  F.S.: 132 - Desde EA4XX"},
  };
  // Builds a single script with a numbered dump after each step: "<idle 2><dump s0>I<idle 2><dump
  // s1>x" and so on.
  std::string keys;
  for (std::size_t i = 0; i < std::size(steps); ++i)
    keys += steps[i].keys + "<idle 2><dump s" + std::to_string(i) + ">";
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(keys + "q<dump after>"), 0) << session.error_output();
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(std::to_string(i) + ": " + step.keys);
    const Dump d = session.dump("s" + std::to_string(i));
    ASSERT_TRUE(d.present());
    EXPECT_EQ(screen_of(d), step.screen);
    const std::string row(step.row);
    if (row.empty()) continue;
    bool found = false;
    // The expected text may start any of the three result lines: "Dia:" the first, "Camino" the
    // second, the DX name the third.
    for (int r = 1; r <= 3; ++r) found = found || d.row(r).rfind(row, 0) == 0;
    EXPECT_TRUE(found) << d.row(1) << "\n" << d.row(2) << "\n" << d.row(3);
  }
  EXPECT_FALSE(session.dump("after").present());
  EXPECT_EQ(screen_of(session.final_dump()), "end");
  // Beeps add up from the start of the run, so zero here covers the whole road.
  EXPECT_EQ(session.final_dump().beeps(), 0);
}

}  // namespace
}  // namespace soltraza
