// muf end to end: the title picture, the help screen and the entry screen.
#include <gtest/gtest.h>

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

// Runs muf headless with scripted keys and checks the title, help and entry screens. The files a
// session needs are put in place before its single run. The run string mixes answers, idle polls
// and named dumps, and the dumps are read afterwards for text, attributes, cursor and beeps.
// Answers are consumed in the order the program asks, so adding or dropping one shifts those that
// follow. The constant is the blink bit of a text attribute: blink | 0x70 | 14 is blinking yellow
// on light grey.
constexpr int blink = 0x80;

TEST(MufEntry, TitleKeyIShowsTheHelpScreenWithItsTwoLines) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run("<dump title>I<dump help>"), 0) << session.error_output();
  EXPECT_EQ(session.dump("title").mode(), "graphics");
  const Dump help = session.dump("help");
  EXPECT_EQ(help.mode(), "text80");
  EXPECT_EQ(help.at(23, 40, 36), " PULSAR [L] PARA ACTUALIZAR QTH.DAT ");
  EXPECT_EQ(help.attribute(23, 40), 0x60);
  EXPECT_EQ(help.at(24, 40, 36), "   PULSA UNA TECLA PARA CONTINUAR   ");
  EXPECT_EQ(help.attribute(24, 40), blink | 0x70 | 14);
  // Both lines fill columns 40 to 75, so the cursor rests in the column just after the second one.
  EXPECT_EQ(help.cursor(), "24,76");
}

// A screen-image file: byte FDh, segment B800h, offset 0, the length, the bytes.
std::string screen_image(const std::string& bytes) {
  // The bytes are appended one by one because a string literal holding a zero byte would be cut
  // short there. Words go low byte first: segment B800h as 00 B8, and a length of 80 as 50 00. The
  // length field has 16 bits, so the contents must stay below 65536 bytes.
  std::string image = "\xFD";
  image += '\x00';
  image += '\xB8';
  image += '\x00';
  image += '\x00';
  image += static_cast<char>(bytes.size() & 0xFF);
  image += static_cast<char>(bytes.size() >> 8);
  return image + bytes;
}

// Covers both uses of the image format: pixels for the title in graphics mode, and character and
// attribute pairs for the help in text mode.
TEST(MufEntry, TitlePictureAndHelpImageAreLoaded) {
  HeadlessSession session("muf");
  put_station_files(session);
  // The title: the first 80 bytes of screen memory all set (pixel row 0).
  session.put_file("MUF.PRE", screen_image(std::string(80, '\xFF')));
  // The help: "AYUDA" in white on blue at row 1.
  std::string help;
  // Text memory holds each character followed by its attribute, so the five letters make ten bytes
  // and fill the first five cells of row 1.
  for (char c : std::string("AYUDA")) {
    help += c;
    help += '\x1F';
  }
  session.put_file("muf.hlp", screen_image(help));
  ASSERT_EQ(session.run("<dump title>I<dump help>"), 0) << session.error_output();
  const std::string pbm = session.dump_file("title.pbm");
  ASSERT_GT(pbm.size(), 80u);
  // The picture is the last 16000 bytes of the file, 200 rows of 640 / 8 = 80 bytes, so counting
  // from the end skips the header whatever its length.
  const std::string first_row = pbm.substr(pbm.size() - 16000, 80);
  EXPECT_EQ(first_row, std::string(80, '\xFF'));
  // Graphics memory is interleaved: pixel row 1 starts 8192 bytes in, not at byte 80. An image of
  // 80 bytes must therefore leave this row blank.
  const std::string second_row = pbm.substr(pbm.size() - 16000 + 80, 80);
  EXPECT_EQ(second_row, std::string(80, '\0'));
  const Dump d = session.dump("help");
  EXPECT_EQ(d.at(1, 1, 5), "AYUDA");
  EXPECT_EQ(d.attribute(1, 1), 0x1F);
  // The prompt must still appear when an image has been loaded; the image itself reaches only row
  // 1.
  EXPECT_EQ(d.at(23, 40, 36), " PULSAR [L] PARA ACTUALIZAR QTH.DAT ");
}

// Brackets each wait from both sides: the title holds at 9999 polls and is gone at 10001, the help
// screen holds at 29990 and is gone at 30001. The exact poll of the change is not pinned down.
TEST(MufEntry, TitleAndHelpWaitCountPolls) {
  struct Case {
    const char* keys;
    const char* screen;  // what the dump shows
  };
  const Case cases[] = {
      {"<idle 9999><dump d>", "title"},               // still the title picture
      {"<idle 10001><dump d>", "help"},               // the title gave way to the help screen
      {"i<idle 29990><dump d>", "help"},              // the help screen waits on
      {"<idle 10001><idle 30001><dump d>", "entry"},  // the counter starts again at the help screen
      {"i<idle 30001><dump d>", "entry"},             // the count runs on from the title
      {"a<dump d>", "entry"},                         // another key skips the help screen
      {"I<dump h>z<dump d>", "entry"},                // any key leaves the help screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(c.keys), 0) << session.error_output();
    const Dump d = session.dump("d");
    // Names the screen by something only it shows. Graphics mode can stand for the title because
    // this test puts no EMU file; with the setting on, the help and entry screens would be
    // graphics too. The "?" makes an unexpected screen fail the comparison below.
    const std::string screen = d.mode() == "graphics"                                       ? "title"
                               : d.at(24, 40, 36) == "   PULSA UNA TECLA PARA CONTINUAR   " ? "help"
                               : d.at(6, 30, 18) == " INDICATIVO LOCAL "                    ? "entry"
                                                                                            : "?";
    EXPECT_EQ(screen, c.screen);
  }
}

TEST(MufEntry, FrameAndTitlesStandAtTheirRowsAndColumns) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(skip_title + "<dump entry>"), 0) << session.error_output();
  const Dump d = session.dump("entry");
  EXPECT_EQ(d.mode(), "text80");
  std::string rule;
  // Appended in a loop because the line character takes several bytes in UTF-8, so the fill
  // constructor of std::string cannot repeat it. With 52 of them and two corners the frame is 54
  // cells wide, columns 13 to 66.
  for (int i = 0; i < 52; ++i) rule += "═";
  EXPECT_EQ(d.at(2, 13, 54), "╔" + rule + "╗");
  EXPECT_EQ(d.at(16, 13, 54), "╚" + rule + "╝");
  for (int row = 3; row <= 15; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(d.at(row, 13, 1), "║");
    EXPECT_EQ(d.at(row, 66, 1), "║");
  }
  EXPECT_EQ(d.at(16, 13, 1), "╚");
  EXPECT_EQ(d.at(16, 66, 1), "╝");
  EXPECT_EQ(d.at(3, 14, 52), "   C A L C U L O S   D E   P R O P A G A C I O N    ");
  EXPECT_EQ(d.attribute(3, 14), 0x1F);
  EXPECT_EQ(d.at(4, 14, 52), "   S O L T R A Z A               D X  -- Z O N E    ");
  EXPECT_EQ(d.attribute(4, 14), 0x70);
  EXPECT_EQ(d.attribute(2, 13), 0x1F);
  EXPECT_EQ(d.attribute(1, 1), 0x1F);    // the screen is blue
  EXPECT_EQ(d.attribute(10, 14), 0x0F);  // the inside of the frame black
  EXPECT_EQ(d.attribute(10, 65), 0x0F);
  EXPECT_EQ(d.attribute(10, 67), 0x1F);
  EXPECT_EQ(d.at(19, 25, 31), " Por defecto DATOS del SISTEMA ");
  EXPECT_EQ(d.attribute(19, 25), blink | 14);
  EXPECT_EQ(d.at(6, 30, 19), " INDICATIVO LOCAL ?");
  EXPECT_EQ(d.attribute(6, 30), 0x1F);
  // The prompt is 19 cells from column 30, so the answer begins at column 49.
  EXPECT_EQ(d.cursor(), "6,49");
  EXPECT_EQ(d.beeps(), 0);
}

// The word is matched in two spellings only: "On" leaves text mode, as "OFF" does. The texts must
// read the same in either mode.
TEST(MufEntry, EmuOnDrawsTheTextScreensInTheGraphicsMode) {
  struct Case {
    const char* emu;
    const char* mode;
  };
  const Case cases[] = {
      {"ON\r\n", "graphics"}, {"on\r\n", "graphics"}, {"On\r\n", "text80"}, {"", "text80"}, {"OFF\r\n", "text80"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emu);
    HeadlessSession session("muf");
    put_station_files(session);
    // The empty case means no EMU file at all, not an empty one.
    if (*c.emu) session.put_file("EMU", c.emu);
    ASSERT_EQ(session.run("I<dump help>x<dump entry>"), 0) << session.error_output();
    const Dump help = session.dump("help");
    EXPECT_EQ(help.mode(), c.mode);
    EXPECT_EQ(help.at(24, 40, 36), "   PULSA UNA TECLA PARA CONTINUAR   ");
    const Dump entry = session.dump("entry");
    EXPECT_EQ(entry.mode(), c.mode);
    EXPECT_EQ(entry.at(4, 14, 52), "   S O L T R A Z A               D X  -- Z O N E    ");
  }
}

// An empty answer and the stored call sign typed in full must lead to the same screen: the stored
// call at column 48, over the question mark, and the month asked next.
TEST(MufEntry, StoredStationIsTakenForItsCallSignOrNothing) {
  for (const char* call : {"", "EA4XX"}) {
    SCOPED_TRACE(call);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(skip_title + call + "\n<dump month>"), 0) << session.error_output();
    const Dump d = session.dump("month");
    EXPECT_EQ(d.at(6, 30, 23), " INDICATIVO LOCAL EA4XX");
    EXPECT_EQ(d.at(6, 48, 9), "EA4XX    ");  // nothing of the answer is left beside it
    EXPECT_EQ(d.attribute(6, 48), 0x0F);
    EXPECT_EQ(trimmed(d.at(7, 14, 52)), "");  // no coordinates asked
    EXPECT_EQ(trimmed(d.at(8, 14, 52)), "");
    EXPECT_EQ(d.at(9, 31, 15), " MES  (1-12) ? ");
    EXPECT_EQ(d.beeps(), 0);
  }
}

// Pins the limits: latitude 90 is refused and -89 taken, longitude 181 is refused and 180 taken.
// The beep count runs on through the session, so each later dump adds to the earlier ones.
TEST(MufEntry, NewStationAsksItsCoordinatesWithBeepsAndRefusals) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(skip_title + "ea4xx\n<dump lat>90\n<dump lat2>-89\n181\n<dump lon2>180\n<dump month>"), 0)
      << session.error_output();
  const Dump lat = session.dump("lat");
  EXPECT_EQ(lat.at(6, 48, 9), " ea4xx   ");  // the comparison minds the case
  EXPECT_EQ(lat.at(7, 31, 15), " Lat. (+N)   ? ");
  EXPECT_EQ(lat.attribute(7, 31), 0x4F);
  // This beep comes with the coordinate question itself, before anything has been refused.
  EXPECT_EQ(lat.beeps(), 1);
  EXPECT_EQ(session.dump("lat2").beeps(), 2);
  const Dump lon2 = session.dump("lon2");
  EXPECT_EQ(lon2.beeps(), 3);
  EXPECT_EQ(lon2.at(8, 31, 15), " Lon. (+O)   ? ");
  EXPECT_EQ(lon2.cursor(), "8,46");
  // The accepted value stands alone here, so the refused 90 was wiped from the row.
  EXPECT_EQ(trimmed(lon2.at(7, 31, 35)), " Lat. (+N)   ? -89");
  const Dump month = session.dump("month");
  EXPECT_EQ(trimmed(month.at(8, 31, 35)), " Lon. (+O)   ? 180");
  EXPECT_EQ(month.beeps(), 3);
}

// "?Repita el dato" for a latitude that is no number stands on the row below,
// over the frame; once a number is given the row is as it was, frame and all.
TEST(MufEntry, RefusedNumberMessageLeavesTheFrameAsItWas) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(skip_title + "ea4xx\n<dump asked>norte\n<dump refused>40\n<dump lon>"), 0)
      << session.error_output();
  const Dump asked = session.dump("asked");
  const Dump refused = session.dump("refused");
  const Dump lon = session.dump("lon");
  EXPECT_EQ(asked.at(8, 13, 1), "║");
  // The message is 15 cells long from column 1, so it covers the left edge of the frame at column
  // 13.
  EXPECT_EQ(refused.at(8, 1, 15), "?Repita el dato");
  // Stops at column 30 because the longitude question, by then on this same row, starts at column
  // 31.
  EXPECT_EQ(lon.at(8, 1, 30), asked.at(8, 1, 30));
  for (int c = 1; c <= 15; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(lon.attribute(8, c), asked.attribute(8, c));
  }
}

// Zero, an empty line or a word that is no number takes the clock's value, here month 12 and day
// 21, shown at column 48 beside whatever was typed. Values out of range beep and are asked again:
// 13, -1, 32 and -1 give the four beeps of the fourth case. A fraction such as 2.5 is kept as
// typed.
TEST(MufEntry, MonthAndDayRefusalsAndTheClockDefaults) {
  struct Case {
    const char* answers;
    const char* month_row;  // row 9 from column 31
    const char* day_row;    // row 10 from column 31
    int beeps;
  };
  const Case cases[] = {
      {"12\n15\n", " MES  (1-12) ? 12", " DIA  (1-31) ? 15", 0},
      {"0\n\n", " MES  (1-12) ? 0 12", " DIA  (1-31) ?   21", 0},
      {"\nx\n", " MES  (1-12) ?   12", " DIA  (1-31) ? x 21", 0},
      {"13\n-1\n12\n32\n-1\n31\n", " MES  (1-12) ? 12", " DIA  (1-31) ? 31", 4},
      // A refused answer is wiped before the next one.
      {"13\n3\n32\n3\n", " MES  (1-12) ? 3", " DIA  (1-31) ? 3", 2},
      {"2.5\n0\n", " MES  (1-12) ? 2.5", " DIA  (1-31) ? 0 21", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    HeadlessSession session("muf");
    put_station_files(session);
    // The empty line after the title accepts the stored station, so the next answer already
    // belongs to the month.
    ASSERT_EQ(session.run(skip_title + "\n" + c.answers + "<dump wolf>"), 0) << session.error_output();
    const Dump d = session.dump("wolf");
    EXPECT_EQ(trimmed(d.at(9, 31, 35)), c.month_row);
    EXPECT_EQ(trimmed(d.at(10, 31, 35)), c.day_row);
    EXPECT_EQ(d.beeps(), c.beeps);
    EXPECT_EQ(d.at(12, 23, 33), "  Numero  de  WOLF  Aproximado:? ");
  }
}

// An answer led by F or f is a solar flux and the screen shows the Wolf number for it; a bare
// number is a Wolf number and the flux is shown. F150 gives 105, while 150 gives 193. The cases
// 199.5 and 200 fix where the blocking warning begins, which also moves the text from column 32 to
// 24.
TEST(MufEntry, SolarActivityAsFluxOrWolfNumber) {
  struct Case {
    const char* answers;
    int beeps;
    int class_column;
    const char* class_text;
    const char* figure;  // row 15 from column 32
  };
  const Case cases[] = {
      {"F150\n", 0, 32, "PROPAG.   ALTA", "Nº DE WOLF ± : 105"},
      {"85\n", 0, 32, "PROPAG.   MEDIA", "FLUJO SOLAR ± : 132"},
      {"\n", 0, 32, "PROPAG.   ALTA", "Nº DE WOLF ± : 105"},  // from WOLF
      {"f72\n", 0, 32, "PROPAG.  MUY BAJA", "Nº DE WOLF ± : 11"},
      {"F60\n85\n", 1, 32, "PROPAG.   MEDIA", "FLUJO SOLAR ± : 132"},
      {"F\nFx\nF1x\n0\n-5\n85\n", 5, 32, "PROPAG.   MEDIA", "FLUJO SOLAR ± : 132"},
      {"200\n", 0, 24, "PROPAG. MUY ALTA Posibles Bloqueos", "FLUJO SOLAR ± : 245"},
      {"199.5\n", 0, 32, "PROPAG. MUY ALTA", "FLUJO SOLAR ± : 244"},
      {"30\n", 0, 32, "PROPAG.   BAJA", "FLUJO SOLAR ± : 86"},
      {"150\n", 0, 32, "PROPAG. MUY ALTA", "FLUJO SOLAR ± : 193"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(skip_title + "\n12\n15\n" + c.answers + "<dump path>"), 0) << session.error_output();
    const Dump d = session.dump("path");
    EXPECT_EQ(d.beeps(), c.beeps);
    // The width reaches column 65, the last cell inside the frame: 66 - 24 = 42 cells for the long
    // text, 34 for the others.
    EXPECT_EQ(trimmed(d.at(14, c.class_column, 66 - c.class_column)), c.class_text);
    EXPECT_EQ(trimmed(d.at(15, 32, 30)), c.figure);
    EXPECT_EQ(d.attribute(15, 32), 0x80 | 6);
    EXPECT_EQ(d.at(19, 24, 32), " Camino CORTO [1], LARGO [2]  ? ");
    EXPECT_EQ(d.cursor(), "19,56");
  }
}

// No WOLF file is put here, so an empty answer has no stored value to fall back on and is refused
// with a second beep.
TEST(MufEntry, RefusedActivityBlanksItsLineAndMissingWolfIsRefused) {
  HeadlessSession session("muf");
  session.put_file("QTH.DAT", muf_test::qth_dat);
  ASSERT_EQ(session.run(skip_title + "\n12\n15\nF60\n<dump refused>\n<dump empty>85\n<dump path>"), 0)
      << session.error_output();
  const Dump refused = session.dump("refused");
  EXPECT_EQ(refused.beeps(), 1);
  EXPECT_EQ(refused.at(12, 23, 33), "  Numero  de  WOLF  Aproximado:? ");
  EXPECT_EQ(trimmed(refused.at(12, 56, 10)), "");
  // The cursor is back at the first answer cell, 23 + 33 = 56, after the prompt.
  EXPECT_EQ(refused.cursor(), "12,56");
  EXPECT_EQ(session.dump("empty").beeps(), 2);
  EXPECT_EQ(trimmed(session.dump("path").at(15, 32, 30)), "FLUJO SOLAR ± : 132");
}

// Quoted and bare fields must read alike, and only the first field is shown. It blinks right after
// the question mark, and the empty answer then takes it: F150 becomes Wolf number 105.
TEST(MufEntry, WolfFileFieldIsShownBesideThePrompt) {
  for (const char* wolf : {"F150,12-21-1994\r\n", "\"F150\",\"12-21-1994\"\r\n"}) {
    SCOPED_TRACE(wolf);
    HeadlessSession session("muf");
    session.put_file("QTH.DAT", muf_test::qth_dat);
    session.put_file("WOLF", wolf);
    ASSERT_EQ(session.run(skip_title + "\n12\n15\n\n<dump path>"), 0) << session.error_output();
    const Dump d = session.dump("path");
    EXPECT_EQ(d.at(12, 55, 4), "F150");
    EXPECT_EQ(d.attribute(12, 55), 0x80 | 14);
    EXPECT_EQ(trimmed(d.at(15, 32, 30)), "Nº DE WOLF ± : 105");
  }
}

// Without QTH.DAT the run still reaches the chart, whose first row ends at "Desde" with no call
// sign after it. Zero beeps also shows that no coordinates were asked, since that question beeps.
TEST(MufEntry, MissingStationFileGivesAnEmptyStation) {
  HeadlessSession session("muf");
  session.put_file("WOLF", muf_test::wolf_file);
  session.put_file("LATLONG", muf_test::latlong);
  ASSERT_EQ(session.run(skip_title + stored_entries + "K\n\n<dump chart>"), 0) << session.error_output();
  const Dump d = session.dump("chart");
  EXPECT_EQ(trimmed(d.row(1)), "Dia: 15 de DICIEMBRE - WOLF: 105  F.S.: 150 - Desde");
  EXPECT_EQ(d.beeps(), 0);
}

}  // namespace
}  // namespace soltraza
