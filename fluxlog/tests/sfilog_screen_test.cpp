// sfilog end to end in the headless display: the listing of VAL.FS, the two
// reused prompt rows, the results screen and the files written on leaving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/checks.h"
#include "common/testing/headless_run.h"
#include "common/testing/tmux_pane.h"
#include "propagation/wolf_file.h"

namespace soltraza {
namespace {

namespace fs = std::filesystem;
using testing::Dump;
using testing::HeadlessSession;
using testing::trimmed;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// One line of VAL.FS as the log writes it: the value, blanks to column 15, the date.
std::string log_line(const std::string& value, const std::string& date) {
  // Only for values without a minus sign, as a blank stands in the sign position. resize pads to
  // 14 characters but would also cut a longer text, so the value may have at most 12.
  std::string line = " " + value + " ";
  line.resize(14, ' ');
  return line + date + "\r\n";
}

// The day simply counts on from first_day with no regard for the end of the month, so long logs
// get days such as 3000. That does no harm, since the log treats a date as plain text.
std::string log_of(const std::vector<int>& values, int first_day = 1) {
  std::string bytes;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int day = first_day + static_cast<int>(i);
    bytes +=
        log_line(std::to_string(values[i]), "12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-1994");
  }
  return bytes;
}

std::string fixture(const std::string& name) {
  // Opened as binary so that the line ends arrive as they are stored. A fixture that cannot be
  // opened gives an empty string, not an error.
  std::ifstream in(std::string(SOLTRAZA_SOURCE_DIR) + "/fluxlog/tests/fixtures/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A run of sfilog with the bulletin's folder C:\JQ in place (unless told otherwise).
class Sfilog {
 public:
  // Members are set up before a constructor's body runs, so session, although declared last,
  // already has its work folder when drive() asks for it.
  explicit Sfilog(bool bulletin_folder = true) {
    if (bulletin_folder) fs::create_directories(drive() / "JQ");
  }
  // The clock is fixed because an empty date prompt stores the system date; tests that leave the
  // date empty expect 12-21-1994 unless they pass another clock. The variable puts drive C: inside
  // the work folder, so the bulletin stays within the test.
  int run(const std::string& keys, const std::string& clock = "12-21-1994 10:00:00") {
    return session.run(keys, clock, {{"SOLTRAZA_DRIVE_C", drive().string()}});
  }
  fs::path drive() const { return session.work_dir() / "C"; }
  std::string bulletin() const { return session.file("C/JQ/WWV.DAT"); }
  bool has_bulletin() const { return session.has_file("C/JQ/WWV.DAT"); }

  HeadlessSession session{"sfilog"};
};

const std::string bulletin_head = "01-xxx-1994  18   ";
const std::string bulletin_tail = "  15   3" + blanks(40) + "<QQ0QQQ>\r\n";

std::string bulletin_of(const std::string& field) {
  std::string five;
  for (int i = 0; i < 5; ++i) five += bulletin_head + field + bulletin_tail;
  return five;
}

// The three parts start at columns 1, 29 and 57, hence the padding to 28 characters each. The
// result is trimmed because an empty date would leave the blank after "Fecha:" at the end, while
// the rows compared with it are trimmed.
std::string listed(long record, const std::string& flux, const std::string& date) {
  std::string reg = "Reg. " + std::to_string(record) + " ";
  reg.resize(28, ' ');
  std::string value = "Flujo Solar: " + flux + " ";
  value.resize(28, ' ');
  return trimmed(reg + value + "Fecha: " + date);
}

TEST(SfilogScreen, SevenRecordsAndOneNewValue) {
  Sfilog run;
  run.session.put_file("VAL.FS", log_of({140, 145, 150, 155, 160, 150, 148}, 14));
  run.session.put_file("WOLF", "F150,12-20-1994\r\n");
  // Each dump mark takes the screen as it is when the program asks for the input that follows. The
  // empty line after 152 answers the date prompt, and the 0 ends the entry.
  ASSERT_EQ(run.run("<dump list>152\n<dump date>\n<dump again>0\n"), 0) << run.session.error_output();

  const Dump list = run.session.dump("list");
  ASSERT_TRUE(list.present());
  EXPECT_EQ(list.mode(), "text80");
  EXPECT_EQ(trimmed(list.row(1)), listed(1, "140", "12-14-1994"));
  EXPECT_EQ(trimmed(list.row(7)), listed(7, "148", "12-20-1994"));
  EXPECT_EQ(list.at(1, 29, 12), "Flujo Solar:");
  EXPECT_EQ(list.at(1, 57, 7), "Fecha: ");
  // With fewer than eight records every one is among the last eight.
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(list.attribute(r, 1), 0x0F) << "row " << r;
  EXPECT_EQ(trimmed(list.row(8)), "");
  EXPECT_EQ(trimmed(list.row(9)), blanks(20) + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR");
  EXPECT_EQ(list.attribute(9, 21), 0x07);
  EXPECT_EQ(trimmed(list.row(10)), "");
  EXPECT_EQ(trimmed(list.row(11)), blanks(14) + "FLUJO SOLAR: ?");
  // The 14 blanks and the 15 characters of the prompt with its closing blank put the cursor in
  // column 30.
  EXPECT_EQ(list.cursor(), "11,30");

  // The date is asked on the row above, from column 50.
  const Dump date = run.session.dump("date");
  EXPECT_EQ(date.at(10, 50, 9), "FECHA: ? ");
  EXPECT_EQ(date.cursor(), "10,59");
  // The next pair of prompts reuses the same two rows.
  const Dump again = run.session.dump("again");
  EXPECT_EQ(again.cursor(), "11,30");
  EXPECT_EQ(again.at(11, 15, 15), "FLUJO SOLAR: ? ");

  const Dump results = run.session.final_dump();
  EXPECT_EQ(results.beeps(), 0);
  EXPECT_EQ(results.row(8), blanks(22) + "ACTUAL" + blanks(37) + "ANTERIOR" + blanks(7));
  EXPECT_EQ(trimmed(results.row(9)), std::string(53, '-') + blanks(8) + std::string(17, '-'));
  // The new mean is 1200 / 8 = 150. The previous one comes from the seven records of the old log,
  // 1048 / 7 = 149.7, shown as 150, but its date is the one in WOLF.
  EXPECT_EQ(trimmed(results.row(10)), "MEDIA DEL FLUJO SOLAR CALCULADO (Total de datos)  150        w150 = 12-20-1994");
  EXPECT_EQ(trimmed(results.row(11)), "");
  // The previous value here is field 1 of WOLF as it stands, letter included.
  EXPECT_EQ(trimmed(results.row(12)), "MEDIA DEL FLUJO SOLAR CALCULADO (Ultimos 8 dias)  150        F150 = 12-20-1994");
  EXPECT_EQ(trimmed(results.row(13)), "");
  EXPECT_EQ(trimmed(results.row(14)), "MEDIA APROXIMADA DE NUMERO-WOLF (Ultimos 8 dias)  105        f105 = 12-20-1994");
  EXPECT_EQ(results.attribute(10, 1), 0x07);
  EXPECT_EQ(results.attribute(12, 1), 0x0F);
  EXPECT_EQ(results.attribute(14, 1), 0x11);
  // Foreground 9 on background 10, which text mode keeps as 2.
  EXPECT_EQ(results.attribute(14, 50), 0x29);
  EXPECT_EQ(results.attribute(14, 62), 0x29);

  // WOLF is read without quotes above and written with them; its date is that of the clock.
  EXPECT_EQ(run.session.file("WOLF"), "\"F150\",\"12-21-1994\"\r\n");
  EXPECT_EQ(run.session.file("VAL.FS"),
            log_of({140, 145, 150, 155, 160, 150, 148}, 14) + log_line("152", "12-21-1994"));
  // The bulletin carries the newest value, 152, not the mean of 150.
  EXPECT_EQ(run.bulletin(), bulletin_of("152"));
  // An empty result means that the final screen matches the stored one.
  EXPECT_EQ(testing::compare_golden(run.session.dump_file("final.txt"),
                                    std::string(SOLTRAZA_SOURCE_DIR) + "/fluxlog/tests/golden/seven_and_152.txt"),
            "");
}

TEST(SfilogScreen, AveragesOfTheLogAndWhatLeavingWrites) {
  struct Case {
    std::vector<int> log;
    std::string keys;
    // The three means as they stand on the screen, with the sign position in front and the blank
    // behind; then field 1 of WOLF and the value field of the bulletin.
    std::string mean_all, mean8, wolf8, wolf_field, bulletin_field;
  };
  const Case cases[] = {
      // A log of fewer than eight: the mean of the records there are (464 / 4),
      // not of eight with the missing ones as 0 (which gave 58, Wolf -8, a
      // WOLF the other programs refuse); Wolf 66.38.
      {{100, 110, 120}, "134\n\n0\n", " 116 ", " 116 ", " 66 ", "F116", "134"},
      {{140, 145, 150, 155, 160, 150, 148}, "152\n\n0\n", " 150 ", " 150 ", " 105 ", "F150", "152"},
      // A negative eight-day mean loses its minus sign in WOLF (Wolf -183.82).
      {{}, "-40\n\n0\n", "-40 ", "-40 ", "-184 ", "F40", "-40"},
      // A newest value too wide for its three positions is printed whole after
      // "%"; the mean of the two records is 692 (Wolf 525.45).
      {{150}, "1234\n\n0\n", " 692 ", " 692 ", " 525 ", "F692", "%1234"},
      // Two values in one run, their mean 150 (Wolf 104.998).
      {{}, "100\n\n200\n\n0\n", " 150 ", " 150 ", " 105 ", "F150", "200"},
      // Eight and more: the last eight over eight, 1204 / 8 = 150.5 rounds away
      // from zero (Wolf 105.54); all nine, 1304 / 9 = 144.9.
      {{100, 150, 150, 150, 150, 150, 150, 150}, "154\n\n0\n", " 145 ", " 151 ", " 106 ", "F151", "154"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Sfilog run;
    // An empty list means that there is no VAL.FS at all, not an empty file.
    if (!c.log.empty()) run.session.put_file("VAL.FS", log_of(c.log));
    ASSERT_EQ(run.run(c.keys), 0) << run.session.error_output();
    const Dump d = run.session.final_dump();
    // The means in the plain number text from column 50, the sign position.
    EXPECT_EQ(d.at(10, 50, static_cast<int>(c.mean_all.size()) + 1), c.mean_all + " ");
    EXPECT_EQ(d.at(12, 50, static_cast<int>(c.mean8.size()) + 1), c.mean8 + " ");
    EXPECT_EQ(d.at(14, 50, static_cast<int>(c.wolf8.size()) + 1), c.wolf8 + " ");
    EXPECT_EQ(run.session.file("WOLF"), "\"" + c.wolf_field + "\",\"12-21-1994\"\r\n");
    // The field follows the last value typed: 134 where the mean is 116, and 200 where two values
    // have the mean 150.
    EXPECT_EQ(run.bulletin(), bulletin_of(c.bulletin_field));
    EXPECT_EQ(d.beeps(), 0);
  }
}

// With 25 records the list starts at the sixth, so row r shows record r + 5. The last eight are 18
// to 25, on rows 13 to 20.
TEST(SfilogScreen, TwentyFiveRecordsListTheLastTwentyTheLastEightBright) {
  std::vector<int> values;
  for (int i = 1; i <= 25; ++i) values.push_back(100 + i);
  Sfilog run;
  run.session.put_file("VAL.FS", log_of(values));
  // The script ends at the first prompt, and the run still has to return status 0.
  ASSERT_EQ(run.run("<dump list>"), 0);
  const Dump list = run.session.dump("list");
  for (int r = 1; r <= 20; ++r) {
    SCOPED_TRACE(r);
    const int record = r + 5;
    EXPECT_EQ(trimmed(list.row(r)),
              listed(record, std::to_string(100 + record),
                     "12-" + std::string(record < 10 ? "0" : "") + std::to_string(record) + "-1994"));
    EXPECT_EQ(list.attribute(r, 1), record >= 18 ? 0x0F : 0x07);
  }
  // Row 21 stays empty between the list and the heading, and row 23 between the heading and the
  // prompt on row 24.
  EXPECT_EQ(trimmed(list.row(22)), blanks(20) + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR");
  EXPECT_EQ(list.cursor(), "24,30");
}

// Leaving with 0 at once still shows the results, with one beep, but VAL.FS and WOLF keep their
// bytes and no bulletin appears, even though its folder is there.
TEST(SfilogScreen, NoNewValueShowsTheResultsBeepsAndWritesNothing) {
  Sfilog run;
  const std::string log = log_of({140, 145});
  run.session.put_file("VAL.FS", log);
  run.session.put_file("WOLF", "\"F120\",\"12-01-1994\"\r\n");
  ASSERT_EQ(run.run("0\n"), 0);
  const Dump d = run.session.final_dump();
  EXPECT_EQ(d.beeps(), 1);
  // 285 / 2 = 142.5 is shown as 143. Both columns agree because nothing was added to the log; the
  // date still comes from WOLF.
  EXPECT_EQ(trimmed(d.row(10)), "MEDIA DEL FLUJO SOLAR CALCULADO (Total de datos)  143        w143 = 12-01-1994");
  EXPECT_EQ(run.session.file("VAL.FS"), log);
  EXPECT_EQ(run.session.file("WOLF"), "\"F120\",\"12-01-1994\"\r\n");
  EXPECT_FALSE(run.has_bulletin());
}

TEST(SfilogScreen, WithoutLogOrWolfTheEntryStartsAtTheTop) {
  Sfilog run;
  ASSERT_EQ(run.run("<dump first>150\n<dump date>12-20-1994\n<dump second>160\n\n0\n"), 0);
  const Dump first = run.session.dump("first");
  // The whole row of 80 columns is compared, so nothing else may stand on it: without a log there
  // is neither a list nor a heading.
  EXPECT_EQ(first.row(1), blanks(14) + "FLUJO SOLAR: ? " + blanks(51));
  EXPECT_EQ(first.cursor(), "1,30");
  // No row above: the date prompt stands at the start of the next row.
  const Dump date = run.session.dump("date");
  EXPECT_EQ(date.at(2, 1, 9), "FECHA: ? ");
  // From then on the pair uses rows 3 and 2.
  const Dump second = run.session.dump("second");
  EXPECT_EQ(second.cursor(), "3,30");
  EXPECT_EQ(second.at(3, 15, 15), "FLUJO SOLAR: ? ");

  const Dump d = run.session.final_dump();
  // Without a log the previous mean is 0, printed in three positions after the "w".
  EXPECT_EQ(d.at(10, 62, 6), "w  0 =");
  // Column 62 starts the previous value. With no WOLF both its field and its date are empty, which
  // leaves just the equals sign.
  EXPECT_EQ(trimmed(d.row(12)).substr(61), " =");
  // -100 needs four characters where the field has three, so it is printed whole after "%".
  EXPECT_EQ(d.at(14, 62, 8), "f%-100 =");
  // The first date was typed, the second left empty and taken from the clock.
  EXPECT_EQ(run.session.file("VAL.FS"), log_line("150", "12-20-1994") + log_line("160", "12-21-1994"));
  // The mean of the two records, (150 + 160) / 2.
  EXPECT_EQ(run.session.file("WOLF"), "\"F155\",\"12-21-1994\"\r\n");
}

TEST(SfilogScreen, BothWolfFormsGiveThePreviousColumnAlike) {
  struct Case {
    const char* wolf;
    const char* row12;
    const char* row14;
  };
  // Field 1 is shown whole, but only its characters 2 to 4 are read as the flux. F1000 therefore
  // counts as 100, which gives the Wolf number 47.
  const Case cases[] = {
      {"F150,12-20-1994\r\n", "F150 = 12-20-1994", "f105 = 12-20-1994"},
      {"\"F150\",\"12-20-1994\"\r\n", "F150 = 12-20-1994", "f105 = 12-20-1994"},
      // By hand: a plain number and no date; characters 2 to 4 give the flux 5.
      {"85\r\n", "85 =", "f-91 ="},
      {"F1000,x\r\n", "F1000 = x", "f 47 = x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wolf);
    Sfilog run;
    run.session.put_file("VAL.FS", log_of({150}));
    run.session.put_file("WOLF", c.wolf);
    ASSERT_EQ(run.run("0\n"), 0);
    const Dump d = run.session.final_dump();
    // Cuts off the current column. The trimmed row has to reach the previous one, as substr throws
    // when it starts beyond the end.
    EXPECT_EQ(trimmed(d.row(12)).substr(61), c.row12);
    EXPECT_EQ(trimmed(d.row(14)).substr(61), c.row14);
  }
}

TEST(SfilogScreen, EmptyDateStoresTheSystemDate) {
  Sfilog run;
  run.session.put_file("VAL.FS", log_of({150}));
  // The second date is typed and differs from the clock, which shows where WOLF takes its date
  // from: 03-04-1995, the system date, not the 01-01-2000 of the last record.
  ASSERT_EQ(run.run("151\n\n152\n01-01-2000\n0\n", "03-04-1995 10:00:00"), 0);
  EXPECT_EQ(run.session.file("VAL.FS"), log_of({150}) + log_line("151", "03-04-1995") + log_line("152", "01-01-2000"));
  // The mean of the three records, (150 + 151 + 152) / 3.
  EXPECT_EQ(run.session.file("WOLF"), "\"F151\",\"03-04-1995\"\r\n");
}

TEST(SfilogScreen, TypedDatesWithCommasAndQuotesStayOneRecord) {
  Sfilog run;
  run.session.put_file("VAL.FS", log_of({150}));
  // The third date is two blanks, which is not an empty answer: it is stored as typed and does not
  // become the system date.
  ASSERT_EQ(run.run("151\n21,12,1994\n152\nel \"lunes\"\n153\n  \n0\n"), 0);
  // Quotes go round the dates that would not survive without them, the one with commas and the one
  // made of blanks. The quotes typed inside a date become single ones.
  EXPECT_EQ(run.session.file("VAL.FS"), log_of({150}) + log_line("151", "\"21,12,1994\"") +
                                            log_line("152", "el 'lunes'") + log_line("153", "\"  \""));
  // Read back by the next run: four records, each with its whole date.
  ASSERT_EQ(run.run("<dump list>"), 0);
  const Dump list = run.session.dump("list");
  EXPECT_EQ(trimmed(list.row(2)), listed(2, "151", "21,12,1994"));
  EXPECT_EQ(trimmed(list.row(3)), listed(3, "152", "el 'lunes'"));
  EXPECT_EQ(trimmed(list.row(4)), listed(4, "153", ""));
  // An empty row after the fourth record shows that no date was split into a record of its own.
  EXPECT_EQ(trimmed(list.row(5)), "");
  EXPECT_EQ(trimmed(list.row(6)), blanks(20) + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR");
}

TEST(SfilogScreen, OddLinesAreReadByTheFieldRuleAndNeverStopTheProgram) {
  Sfilog run;
  run.session.put_file("VAL.FS", fixture("odd_lines.fs"));
  ASSERT_EQ(run.run("<dump list>149\n\n0\n"), 0) << run.session.error_output();
  const Dump list = run.session.dump("list");
  // The records as listed, where a value that cannot be read shows as 0 and a missing date as
  // nothing. The rewritten file below still holds the original text of that value.
  const std::pair<std::string, std::string> records[] = {
      {"140", "12-14-1994"}, {"145", "12-15-1994"}, {"0", "12-16-1994"}, {"155", "12-17-1994"},
      {"160", "12,18,1994"}, {"150", "12-19-1994"}, {"148", ""}};
  for (int r = 1; r <= 7; ++r) {
    SCOPED_TRACE(r);
    // Rows count from 1, the array from 0.
    const auto& [flux, date] = records[r - 1];
    EXPECT_EQ(trimmed(list.row(r)), listed(r, flux, date));
  }
  EXPECT_EQ(trimmed(list.row(9)), blanks(20) + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR");
  // Rewritten in the regular form, nothing dropped; the value that is no
  // number stays as it was rather than becoming 0.
  EXPECT_EQ(run.session.file("VAL.FS"), log_line("140", "12-14-1994") + log_line("145", "12-15-1994") +
                                            "mucho         12-16-1994\r\n" + log_line("155", "12-17-1994") +
                                            log_line("160", "\"12,18,1994\"") + log_line("150", "12-19-1994") +
                                            log_line("148", "\"\"") + log_line("149", "12-21-1994"));
  // (140 + 145 + 0 + 155 + 160 + 150 + 148 + 149) / 8
  EXPECT_EQ(run.session.final_dump().at(12, 50, 5), " 131 ");
}

TEST(SfilogScreen, FilesThatAreNoLogAreReadWithoutStopping) {
  // Nothing, blank lines, a control character, a quote that is never closed, a value too large for
  // a float, and one very long field.
  const std::string cases[] = {"", "\r\n\r\n", "\x1A garbage", "\"", "1E99 x\r\n 150 y\r\n", std::string(70000, 'x')};
  for (const auto& bytes : cases) {
    // Only the start of the bytes goes into the trace, as the last case is 70000 characters long.
    SCOPED_TRACE(bytes.substr(0, 12));
    Sfilog run;
    run.session.put_file("VAL.FS", bytes);
    ASSERT_EQ(run.run("<dump list>152\n\n0\n"), 0) << run.session.error_output();
    EXPECT_TRUE(run.session.dump("list").present());
    // The bulletin depends on the newest value alone, so it is the same whatever the bytes before
    // it were read as.
    EXPECT_EQ(run.bulletin(), bulletin_of("152"));
  }
}

TEST(SfilogScreen, AFailedWriteOfTheLogLeavesThePreviousLogAndSaysSo) {
  // A log larger than the biggest file this run may write.
  std::vector<int> values(3000, 150);
  // Each line has at least 26 bytes, 14 up to the date, 10 of date and 2 of line end. 3000 of them
  // make 78000 or more, above the limit of 65536 set below.
  const std::string log = log_of(values);
  Sfilog run;
  // Put in place before the limit is lowered, since the test could not write this file afterwards.
  run.session.put_file("VAL.FS", log);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // Only the soft limit goes down. The hard one stays, so the old value can be set again without
  // privileges.
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // Writing past the limit raises SIGXFSZ, which ends a process by default. With the signal
  // ignored the write fails with an error instead, and that is the case to be tested.
  const auto saved_handler = signal(SIGXFSZ, SIG_IGN);
  // The status is kept and checked only after the signal and the limit are back, because a failed
  // ASSERT returns at once and would leave both changed for the tests that follow.
  const int status = run.run("160\n\n0\n");
  signal(SIGXFSZ, saved_handler);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_EQ(status, 0) << run.session.error_output();

  EXPECT_EQ(run.session.file("VAL.FS"), log);
  const Dump d = run.session.final_dump();
  EXPECT_EQ(d.beeps(), 1);
  EXPECT_EQ(trimmed(d.row(25)), "ERROR: NO SE PUDO GRABAR VAL.FS");
  // The results are still worked out with the new value: (7 * 150 + 160) / 8 = 151.25, which gives
  // a Wolf number of 106.
  EXPECT_EQ(d.at(14, 50, 5), " 106 ");
  // WOLF comes from the log just written, so with the log not written WOLF
  // is not either; the bulletin is. No temporary file is left behind.
  EXPECT_FALSE(run.session.has_file("WOLF"));
  EXPECT_EQ(run.bulletin(), bulletin_of("160"));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(run.session.work_dir())) names.insert(e.path().filename().string());
  // The full set of names is compared, so a temporary under any name would fail the test. The lock
  // file remains after the run.
  EXPECT_EQ(names, (std::set<std::string>{".soltraza.lock", "C", "VAL.FS"}));
}

TEST(SfilogScreen, AFailedWriteOfWolfIsReportedAndTheLogStillWritten) {
  struct Case {
    const char* why;
    const char* value;
    const char* logged;
  };
  const Case cases[] = {
      // A folder of that name: the file cannot be replaced.
      {"folder", "152", "152"},
      // An eight-day mean beyond whole numbers has no field 1 to write.
      {"no field 1", "1e11", "1E+11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Sfilog run;
    run.session.put_file("VAL.FS", log_of({150}));
    const bool folder = std::string(c.why) == "folder";
    if (folder) {
      // A folder cannot be replaced by a file, so writing WOLF fails whatever the mean is.
      fs::create_directory(run.session.work_dir() / "WOLF");
    } else {
      run.session.put_file("WOLF", "\"F150\",\"12-20-1994\"\r\n");
    }
    ASSERT_EQ(run.run(std::string(c.value) + "\n\n0\n"), 0);
    const Dump d = run.session.final_dump();
    EXPECT_EQ(d.beeps(), 1);
    EXPECT_EQ(trimmed(d.row(25)), "ERROR: NO SE PUDO GRABAR WOLF");
    // The log is written before WOLF, so the new record is kept in both cases.
    EXPECT_EQ(run.session.file("VAL.FS"), log_of({150}) + log_line(c.logged, "12-21-1994"));
    if (!folder) {
      // The previous WOLF stays whole when there is no field to put in its place.
      EXPECT_EQ(run.session.file("WOLF"), "\"F150\",\"12-20-1994\"\r\n");
    }
  }
}

TEST(SfilogScreen, WithoutTheBulletinFolderNothingIsWrittenThereSilently) {
  // First drive C: itself is missing, then only its folder JQ.
  for (const bool drive : {false, true}) {
    SCOPED_TRACE(drive ? "drive without JQ" : "no drive");
    Sfilog run(false);
    if (drive) fs::create_directory(run.drive());
    run.session.put_file("VAL.FS", log_of({150}));
    ASSERT_EQ(run.run("152\n\n0\n"), 0);
    const Dump d = run.session.final_dump();
    // No beep and an empty last row: a missing bulletin folder is not reported as an error, unlike
    // a failed write.
    EXPECT_EQ(d.beeps(), 0);
    EXPECT_EQ(trimmed(d.row(25)), "");
    EXPECT_EQ(run.session.file("VAL.FS"), log_of({150}) + log_line("152", "12-21-1994"));
    // The mean of the two records, (150 + 152) / 2.
    EXPECT_EQ(run.session.file("WOLF"), "\"F151\",\"12-21-1994\"\r\n");
    // The run must not create the folder either.
    EXPECT_FALSE(fs::exists(run.drive() / "JQ"));
  }
}

TEST(SfilogScreen, TheBulletinFolderIsFoundWithoutCaseAndItsFileReplaced) {
  Sfilog run(false);
  fs::create_directories(run.drive() / "jq");
  run.session.put_file("C/jq/wwv.dat", "old\r\n");
  // The log has a lower-case name too, while the program asks for VAL.FS.
  run.session.put_file("val.fs", log_of({150}));
  ASSERT_EQ(run.run("152\n\n0\n"), 0);
  EXPECT_EQ(run.session.file("C/jq/wwv.dat"), bulletin_of("152"));
  EXPECT_EQ(run.session.file("val.fs"), log_of({150}) + log_line("152", "12-21-1994"));
  // The rewrite goes to the file that was found, under its own name, and leaves no second log
  // beside it.
  EXPECT_FALSE(run.session.has_file("VAL.FS"));
}

TEST(SfilogScreen, TheLogKeepsEveryRecordBeyondAThousand) {
  std::vector<int> values;
  // The values run from 100 to 149 and start again, 30 times over, so the mean of the old records
  // is exactly 124.5.
  for (int i = 0; i < 1500; ++i) values.push_back(100 + i % 50);
  std::string log;
  for (std::size_t i = 0; i < values.size(); ++i)
    log += log_line(std::to_string(values[i]), std::string("d") + std::to_string(i + 1));
  Sfilog run;
  run.session.put_file("VAL.FS", log);
  ASSERT_EQ(run.run("<dump list>200\nnuevo\n201\n\n0\n"), 0);
  const Dump list = run.session.dump("list");
  // The last twenty of 1500 begin at record 1481. Its index is 1480, and 1480 % 50 = 30 gives the
  // value 130.
  EXPECT_EQ(trimmed(list.row(1)), listed(1481, std::to_string(100 + 1480 % 50), "d1481"));
  EXPECT_EQ(trimmed(list.row(20)), listed(1500, std::to_string(100 + 1499 % 50), "d1500"));
  EXPECT_EQ(run.session.file("VAL.FS"), log + log_line("200", "nuevo") + log_line("201", "12-21-1994"));
  // The mean of every record, the old ones and the two new ones.
  EXPECT_EQ(run.session.final_dump().at(10, 50, 6), " 125  ");
  // The old mean of 124.5 is shown as 125, like the new one, (186750 + 401) / 1502 = 124.6.
  EXPECT_EQ(run.session.final_dump().at(10, 62, 4), "w125");
}

// The headless run gives the expected screens and files, and the same input in a terminal has to
// produce them too. The date with commas takes the quoting along.
TEST(SfilogTerminal, TheSameScreensAndFilesInARealTerminal) {
  if (!testing::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  std::vector<int> values;
  for (int i = 1; i <= 25; ++i) values.push_back(100 + i);
  Sfilog headless;
  headless.session.put_file("VAL.FS", log_of(values));
  headless.session.put_file("WOLF", "F150,12-20-1994\r\n");
  ASSERT_EQ(headless.run("152\n<dump date>21,12,1994\n0\n"), 0) << headless.session.error_output();

  Sfilog terminal;
  terminal.session.put_file("VAL.FS", log_of(values));
  terminal.session.put_file("WOLF", "F150,12-20-1994\r\n");
  // The pane gets the same date and time as the default clock of the headless run; otherwise the
  // date in WOLF would differ.
  testing::TmuxPane pane(
      terminal.session.work_dir(), std::string(SOLTRAZA_BIN_DIR) + "/sfilog",
      "SOLTRAZA_DISPLAY=terminal SOLTRAZA_CLOCK='12-21-1994 10:00:00' SOLTRAZA_DRIVE_C=" + terminal.drive().string());
  // Keys are sent only once their prompt is on the screen, so each answer reaches the question it
  // is meant for.
  ASSERT_TRUE(pane.wait_for_text("FLUJO SOLAR: ?"));
  pane.keys("152 Enter");
  ASSERT_TRUE(pane.wait_for_text("FECHA: ?"));
  const auto rows = pane.rows();
  const Dump date = headless.session.dump("date");
  // The pane's rows count from 0, those of the dump from 1.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], trimmed(date.row(r))) << "row " << r;

  pane.keys("21,12,1994 Enter 0 Enter");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  const std::string after = pane.capture();
  EXPECT_NE(after.find("status=0"), std::string::npos) << after;
  // The results screen stays readable after the end.
  const Dump results = headless.session.final_dump();
  // Searched for anywhere in the captured text, not at fixed rows, because output that follows the
  // end of the program may move the screen.
  for (int r : {8, 9, 10, 12, 14}) EXPECT_NE(after.find(trimmed(results.row(r))), std::string::npos) << "row " << r;
  for (const char* name : {"VAL.FS", "WOLF", "C/JQ/WWV.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(terminal.session.file(name), headless.session.file(name));
  }
}

TEST(SfilogTerminal, F1TypedBeforeTheListEndsGivesOnePauseAfterIt) {
  if (!testing::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  std::vector<int> values;
  for (int i = 1; i <= 25; ++i) values.push_back(100 + i);
  Sfilog run;
  run.session.put_file("VAL.FS", log_of(values));
  // The last argument holds the program back behind a gate, so that a key can be waiting before it
  // starts.
  testing::TmuxPane pane(run.session.work_dir(), std::string(SOLTRAZA_BIN_DIR) + "/sfilog",
                         "SOLTRAZA_DISPLAY=terminal SOLTRAZA_DRIVE_C=" + run.drive().string(), true);
  ASSERT_TRUE(pane.wait_for_text("pane-gate"));
  // F1 waits in the terminal (its echo shows it there) before the program starts.
  pane.keys("F1");
  ASSERT_TRUE(pane.wait_for_text("^[OP"));
  pane.open_gate();
  const std::string pause_line = "                  Pulsa < RETURN > para continuar ..........";
  ASSERT_TRUE(pane.wait_for_text(pause_line));
  const auto paused = pane.rows();
  // The list fills rows 1 to 20, so record 25 stands at index 19 and the pause on the row below
  // it.
  EXPECT_EQ(paused[19], listed(25, "125", "12-25-1994"));
  EXPECT_EQ(paused[20], pause_line);
  // Nothing may follow the pause until it is answered, neither the heading nor a second pause.
  for (int r = 22; r <= 25; ++r) EXPECT_EQ(paused[static_cast<std::size_t>(r - 1)], "") << "row " << r;

  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("FLUJO SOLAR: ?"));
  // One pause only, then the heading; the full list has scrolled by one row.
  const auto heading = pane.rows();
  // The list began at record 6. Answering the pause scrolled the window by one row, so record 7 is
  // now at the top and the pause line has moved from row 21 to row 20.
  EXPECT_EQ(heading[0], listed(7, "107", "12-07-1994"));
  EXPECT_EQ(heading[19], pause_line);
  EXPECT_EQ(heading[20], "");
  EXPECT_EQ(heading[21], blanks(20) + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR");
  EXPECT_EQ(heading[22], "");
  EXPECT_EQ(heading[23], blanks(14) + "FLUJO SOLAR: ?");

  pane.keys("0 Enter");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_NE(pane.capture().find("status=0"), std::string::npos);
  // The first value typed is 0, so nothing was added and the log keeps its bytes.
  EXPECT_EQ(run.session.file("VAL.FS"), log_of(values));
}

}  // namespace
}  // namespace soltraza
