// muf end to end: the personalisation of the operator's station from the
// help screen, with QTH.BAK kept and QTH.DAT rewritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/testing/file_call_sweep.h"
#include "common/testing/headless_run.h"
#include "common/testing/in_process_console.h"
#include "muf/personalise.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

using muf_test::put_station_files;
using muf_test::qth_dat;
using muf_test::trimmed;
using testing::Dump;
using testing::HeadlessSession;

const std::string help_key = "I";
// The four answers in the order the dialog asks for them: call sign, locality, latitude,
// longitude, each ended with Enter. The reply to the S/N question is left out, so each test
// appends its own S, s or N.
const std::string first_station = "EA1AA\nOVIEDO\n43.4\n5.8\n";
// The exact bytes a save must produce: texts quoted, numbers bare, CRLF at the end. The last 0 is
// not typed by the operator; it comes from the fifth field of the former record.
const std::string first_record = "\"EA1AA\",\"OVIEDO\",43.4,5.8,0\r\n";
const std::string second_station = "VK2XX\nSIDNEY\n-33.9\n-151.2\n";
const std::string second_record = "\"VK2XX\",\"SIDNEY\",-33.9,-151.2,0\r\n";

// Recognises the help screen by its 36-character prompt on row 24, from column 40.
bool is_help(const Dump& d) { return d.at(24, 40, 36) == "   PULSA UNA TECLA PARA CONTINUAR   "; }

TEST(MufPersonalise, DialogRowsAndColumns) {
  HeadlessSession session("muf");
  put_station_files(session);
  // Each dump marker captures the screen at that point of the script. The one for the locality
  // comes after the Enter that ends the call sign, so it shows the next question already asked.
  ASSERT_EQ(session.run(help_key + "L<dump call>EA1AA\n<dump locality>OVIEDO\n<dump lat>43.4\n5.8\n<dump sure>"), 0)
      << session.error_output();
  const Dump call = session.dump("call");
  EXPECT_EQ(call.mode(), "text80");
  EXPECT_EQ(call.at(3, 22, 35), " RUTINA PARA PERSONALIZAR SOLTRAZA ");
  // The high four bits of an attribute are the background and blink, the low four the text colour:
  // 0x60 is black on brown.
  EXPECT_EQ(call.attribute(3, 22), 0x60);
  EXPECT_EQ(trimmed(call.row(5)), "    [ Datos en disco ]  QTH: EA4XX / MADRID  ===  LAT,LON: 40.4 / 3.7");
  EXPECT_EQ(call.attribute(5, 5), 0x7F);
  EXPECT_EQ(call.attribute(1, 1) & 0x70, 0x70);  // the screen cleared to white
  EXPECT_EQ(call.at(7, 29, 17), " PREFIJO LOCAL:? ");
  EXPECT_EQ(call.attribute(7, 29), 0x0F);
  EXPECT_EQ(call.cursor(), "7,46");
  const Dump locality = session.dump("locality");
  EXPECT_EQ(locality.at(8, 29, 13), " LOCALIDAD:? ");
  const Dump lat = session.dump("lat");
  EXPECT_EQ(lat.at(11, 5, 68), " Para LATITUD SUR o LONGITUD ESTE, introducir valores NEGATIVOS (-) ");
  EXPECT_EQ(lat.at(12, 5, 68), "   Las Coordenadas geograficas se introducen en GRADOS. DECIMALES   ");
  EXPECT_EQ(lat.attribute(12, 5), 0x60);
  EXPECT_EQ(lat.at(15, 28, 18), " LATITUD  local:? ");
  const Dump sure = session.dump("sure");
  // The prompt takes 18 columns and the typed 5.8 the next three, so the last answer must still be
  // visible while the confirmation is asked.
  EXPECT_EQ(sure.at(16, 28, 21), " LONGITUD local:? 5.8");
  EXPECT_EQ(sure.at(21, 27, 24), " ¿ ESTAS SEGURO [S/N] ? ");
  // 0x80 is the blink bit and 14 is yellow.
  EXPECT_EQ(sure.attribute(21, 27), 0x80 | 14);
}

TEST(MufPersonalise, TwoPersonalisationsKeepTheFirstInTheBackup) {
  HeadlessSession session("muf");
  put_station_files(session);
  // Both saves happen in one run: S returns to the help screen, L opens the dialog again, and the
  // small s must confirm just as S does. Then x leaves the help screen, and the empty answer
  // accepts the stored call sign on the entry screen.
  ASSERT_EQ(session.run(help_key + "L" + first_station + "<idle 3>S<dump help1>L<dump again>" + second_station +
                        "s<dump help2>x\n<dump month>"),
            0)
      << session.error_output();
  EXPECT_TRUE(is_help(session.dump("help1")));
  EXPECT_EQ(trimmed(session.dump("again").row(5)),
            "    [ Datos en disco ]  QTH: EA1AA / OVIEDO  ===  LAT,LON: 43.4 / 5.8");
  EXPECT_TRUE(is_help(session.dump("help2")));
  // The backup holds the record replaced by the latest save. After two saves that is the first
  // typed station, and the fixture's EA4XX record is in neither file.
  EXPECT_EQ(session.file("QTH.BAK"), first_record);
  EXPECT_EQ(session.file("QTH.DAT"), second_record);
  // The entry screen offers the new station.
  EXPECT_EQ(session.dump("month").at(6, 30, 23), " INDICATIVO LOCAL VK2XX");
  EXPECT_EQ(session.dump("month").beeps(), 0);
}

TEST(MufPersonalise, CoordinatesOffTheGlobeAreRefusedAndAskedAgain) {
  HeadlessSession session("muf");
  put_station_files(session);
  // 91 is past the pole and is refused once. For the longitude, 99999999999 and -180.5 are both
  // refused before 5.8 is taken. Each refusal asks the same question again and keeps the earlier
  // answers.
  ASSERT_EQ(session.run(help_key + "L" + "EA1AA\nOVIEDO\n91\n<dump lat>43.4\n99999999999\n-180.5\n<dump lon>5.8\nS" +
                        "<dump help>"),
            0)
      << session.error_output();
  const Dump lat = session.dump("lat");
  EXPECT_EQ(trimmed(lat.row(15)), std::string(27, ' ') + " LATITUD  local:?");
  // The prompt starts at column 28 and is 18 characters long, so the cursor waits at 28 + 18 = 46,
  // with the refused text erased.
  EXPECT_EQ(lat.cursor(), "15,46");
  EXPECT_EQ(lat.beeps(), 1);
  const Dump lon = session.dump("lon");
  EXPECT_EQ(trimmed(lon.row(16)), std::string(27, ' ') + " LONGITUD local:?");
  // Beeps add up over the run: one for the latitude and two for the longitude.
  EXPECT_EQ(lon.beeps(), 3);
  EXPECT_EQ(session.file("QTH.DAT"), first_record);
  EXPECT_EQ(session.file("QTH.BAK"), qth_dat);
}

TEST(MufPersonalise, AStationFileOffTheGlobeIsNoStation) {
  // 1E+11 degrees west once reached abs(INT_MIN) in the path geometry.
  HeadlessSession session("muf");
  put_station_files(session);
  session.put_file("QTH.DAT", "\"EA4XX\",\"MADRID\",40.4,1E+11,0\r\n");
  // Enter at the empty call sign leaves the dialog, and the rest of the script must still reach
  // the chart with a cleared station.
  ASSERT_EQ(session.run(help_key + "L<dump shown>\n" + muf_test::to_chart_k + "<dump chart>"), 0)
      << session.error_output();
  // The record is rejected as a whole: its latitude of 40.4 is in range, yet it is shown as 0 and
  // the names are blank.
  EXPECT_EQ(trimmed(session.dump("shown").row(5)), "    [ Datos en disco ]  QTH:  /   ===  LAT,LON: 0 / 0");
  EXPECT_EQ(session.dump("chart").mode(), "graphics");
}

TEST(MufPersonalise, EmptyCallSignLeavesBothFilesAlone) {
  HeadlessSession session("muf");
  put_station_files(session);
  session.put_file("QTH.BAK", "\"OLD\",\"X\",1,2,0\r\n");
  // An empty call sign ends the dialog at once, with no further questions and no S/N confirmation.
  ASSERT_EQ(session.run(help_key + "L\n<dump help>"), 0) << session.error_output();
  EXPECT_TRUE(is_help(session.dump("help")));
  EXPECT_EQ(session.file("QTH.DAT"), qth_dat);
  EXPECT_EQ(session.file("QTH.BAK"), "\"OLD\",\"X\",1,2,0\r\n");
}

TEST(MufPersonalise, NStartsTheDialogAgainWithoutWriting) {
  HeadlessSession session("muf");
  put_station_files(session);
  // x is neither S nor N. The final Enter answers the restarted dialog with an empty call sign,
  // which leaves it without saving.
  ASSERT_EQ(session.run(help_key + "L" + first_station + "xN<dump again>\n"), 0) << session.error_output();
  const Dump again = session.dump("again");
  EXPECT_EQ(again.at(7, 29, 17), " PREFIJO LOCAL:? ");
  // The latitude typed in the first round must be gone from its row when the dialog starts again.
  EXPECT_EQ(trimmed(again.at(15, 28, 30)), "");
  EXPECT_EQ(session.file("QTH.DAT"), qth_dat);
  EXPECT_FALSE(session.has_file("QTH.BAK"));
}

TEST(MufPersonalise, MissingStationFileIsCreatedAndTheSpareNumberKept) {
  struct Case {
    const char* old;  // nullptr: no QTH.DAT
    const char* record;
    const char* backup;
  };
  // The fifth field passes from the old record to the new one, so 7 stays 7, and it is 0 when
  // there is no file. The backup must equal the old file byte for byte, so its unquoted texts stay
  // unquoted.
  const Case cases[] = {
      {nullptr, "\"EA1AA\",\"OVIEDO\",43.4,5.8,0\r\n", nullptr},
      {"EA4XX,MADRID,40.4,3.7,7\r\n", "\"EA1AA\",\"OVIEDO\",43.4,5.8,7\r\n", "EA4XX,MADRID,40.4,3.7,7\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old ? c.old : "(none)");
    HeadlessSession session("muf");
    if (c.old) session.put_file("QTH.DAT", c.old);
    ASSERT_EQ(session.run(help_key + "L<dump shown>" + first_station + "S"), 0) << session.error_output();
    if (!c.old) {
      EXPECT_EQ(trimmed(session.dump("shown").row(5)), "    [ Datos en disco ]  QTH:  /   ===  LAT,LON: 0 / 0");
    }
    EXPECT_EQ(session.file("QTH.DAT"), c.record);
    EXPECT_EQ(session.has_file("QTH.BAK"), c.backup != nullptr);
    if (c.backup) {
      EXPECT_EQ(session.file("QTH.BAK"), c.backup);
    }
  }
}

TEST(MufPersonalise, SouthAndEastAreStoredWithTheirSigns) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(help_key + "L" + second_station + "S"), 0) << session.error_output();
  EXPECT_EQ(session.file("QTH.DAT"), second_record);
  EXPECT_EQ(session.file("QTH.BAK"), qth_dat);
}

TEST(MufPersonalise, FailedWriteKeepsTheStationFileAndSaysSo) {
  HeadlessSession session("muf");
  put_station_files(session);
  // A folder named QTH.BAK that cannot be replaced by a file.
  std::filesystem::create_directories(session.work_dir() / "QTH.BAK" / "inside");
  ASSERT_EQ(session.run(help_key + "L" + first_station + "S<dump help>"), 0) << session.error_output();
  EXPECT_EQ(session.file("QTH.DAT"), qth_dat);
  const Dump help = session.dump("help");
  EXPECT_TRUE(is_help(help));
  EXPECT_EQ(help.beeps(), 1);
  // Whatever remains in the work folder must be one of the station files or have a name beginning
  // with QTH; a leftover under another name fails here.
  for (const auto& entry : std::filesystem::directory_iterator(session.work_dir()))
    EXPECT_TRUE(entry.path().filename().string().rfind("QTH", 0) == 0 || entry.path().filename() == "WOLF" ||
                entry.path().filename() == "LATLONG")
        << entry.path();
}

// The message of a failed write stands on the last row until the dialog
// hands back to the help screen, which clears it.
class MufPersonaliseInProcess : public ::soltraza::testing::InProcessConsole {};

TEST_F(MufPersonaliseInProcess, FailedWriteIsShownOnTheLastRow) {
  start(first_station + "S");
  put_file("QTH.DAT", qth_dat);
  std::filesystem::create_directories(dir_ / "work" / "QTH.BAK" / "inside");
  console_->text_mode(80);
  muf::MufSession s;
  muf::personalise_station(*console_, s);
  EXPECT_EQ(printed(25, 1, 32), "ERROR: NO SE PUDO GRABAR QTH.DAT");
  // Read in binary so that the CRLF is compared unchanged on every platform.
  std::ifstream in(dir_ / "work" / "QTH.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), qth_dat);
}

// The message stays 2 s on the screen before the help screen covers it,
// without asking for a key: the same keys as a save that succeeds.
TEST_F(MufPersonaliseInProcess, FailedWriteIsShownForTwoSecondsBeforeTheNextScreen) {
  start(first_station + "S");
  put_file("QTH.DAT", qth_dat);
  std::filesystem::create_directories(dir_ / "work" / "QTH.BAK" / "inside");
  muf::MufSession s;
  muf::personalise_station(*console_, s);
  // The one-second threshold leaves shorter pauses out of the count. Each recorded pause keeps the
  // screen as it stood, which shows that the message was visible during the wait.
  const auto long_pauses = display_->pauses_of_at_least(std::chrono::seconds(1));
  ASSERT_EQ(long_pauses.size(), 1u);
  EXPECT_EQ(long_pauses[0].duration, std::chrono::milliseconds(2000));
  EXPECT_EQ(long_pauses[0].row(25).substr(0, 32), "ERROR: NO SE PUDO GRABAR QTH.DAT");
}

TEST_F(MufPersonaliseInProcess, SavedStationGoesOnWithoutAPause) {
  start(first_station + "S");
  put_file("QTH.DAT", qth_dat);
  muf::MufSession s;
  muf::personalise_station(*console_, s);
  EXPECT_TRUE(display_->pauses_of_at_least(std::chrono::seconds(1)).empty());
}

TEST_F(MufPersonaliseInProcess, KilledAtAnyFileCallTheStationFileIsThereWholeWithItsBackup) {
  const std::string older = "\"OLD\",\"X\",1,2,0\r\n";
  const auto file = [&](const char* name) {
    std::ifstream in(dir_ / "work" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  long at = 0;
  // Each pass stops the save at a later file call, until one pass runs to its end. After every
  // stop both files must be whole: the station old or new, the backup the older one or the former
  // station.
  for (;; ++at) {
    SCOPED_TRACE(at);
    start(first_station + "S");
    // A stopped pass can leave files behind, so the folder is emptied and both files are put back
    // before the next one.
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "work")) std::filesystem::remove(entry.path());
    put_file("QTH.DAT", qth_dat);
    put_file("QTH.BAK", older);
    const bool killed = testing::killed_at_file_call(at, [&] {
      muf::MufSession s;
      muf::personalise_station(*console_, s);
    });
    ASSERT_TRUE(std::filesystem::exists(dir_ / "work" / "QTH.DAT"));
    const std::string station = file("QTH.DAT"), backup = file("QTH.BAK");
    EXPECT_TRUE(station == qth_dat || station == first_record) << station;
    EXPECT_TRUE(backup == older || backup == qth_dat) << backup;
    // No stop means that the save made no file call numbered at, so every call has been tried and
    // both files must hold their final contents.
    if (!killed) {
      EXPECT_EQ(station, first_record);
      EXPECT_EQ(backup, qth_dat);
      break;
    }
  }
  // Guards against a sweep that proves nothing: if too few file calls were intercepted, the loop
  // would end early with its other checks passing.
  EXPECT_GE(at, 12);
}

}  // namespace
}  // namespace soltraza
