// The published flux tables read from small copies of each format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fluxlog/import/flux_files.h"

namespace soltraza::fluxfiles {
namespace {

// Binary mode hands the parser the file's own line ends and control bytes on every platform. A
// fixture that cannot be opened gives an empty text, which the check reports by name; the check
// does not stop the test, so the empty text still goes to the parser.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(SOLTRAZA_SOURCE_DIR) + "/fluxlog/import/tests/fixtures/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  EXPECT_FALSE(out.str().empty()) << name;
  return out.str();
}

// The date is in the form CalendarDay::text() writes, mm-dd-yyyy, whatever form the table uses.
struct Expected {
  std::string date;
  std::string flux_text;
};

// Order counts: days are compared by position, in file order. A wrong number of days leaves this
// helper before the loop could index past the end, but the calling test goes on.
void expect_days(const FluxFile& file, const std::vector<Expected>& expected) {
  ASSERT_EQ(file.days.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].date);
    EXPECT_EQ(file.days[i].day.text(), expected[i].date);
    EXPECT_EQ(file.days[i].flux_text, expected[i].flux_text);
  }
}

TEST(FluxFiles, PentictonTakesTheObservedNoonFlux) {
  const FluxFile file = parse_flux_file(fixture("penticton.txt"));
  EXPECT_EQ(file.kind, FluxFileKind::penticton);
  // 20:00 UT; neither the adjusted nor the URSI series; a day whose noon
  // measurement is missing has no value (its morning and evening ones are
  // not noon values).
  expect_days(file, {{"10-28-2004", "135.1"}, {"10-29-2004", "128"}, {"10-31-2004", "116"}});
  EXPECT_EQ(file.days_without_value, 1);
  // The texts above are compared exactly; 135.1 has no exact float, so the number is compared
  // within rounding.
  EXPECT_FLOAT_EQ(file.days[0].flux_sfu, 135.1f);
}

TEST(FluxFiles, PentictonDayInAnyOrderAndMissingMarks) {
  // Both days and hours run backwards here. For 1 January the 23:00 row (90.9) comes first, yet
  // the 20:05 row gives the value, 000091.3 shortened to 91.3.
  const std::string table =
      "fluxdate    fluxtime    fluxjulian    fluxcarrington  fluxobsflux  fluxadjflux  fluxursi\n"
      "----------  ----------  ------------  --------------  -----------  -----------  ----------\n"
      "20050102    200000      02453373.333  002024.970      000000.0     000000.0     000000.0\n"
      "20050102    230000      02453373.458  002024.974      000095.2     000093.9     000084.5\n"
      "20050101    230000      02453372.458  002024.937      000090.9     000089.6     000080.6\n"
      "20050101    200500      02453372.337  002024.933      000091.3     000090.0     000081.0\n";
  const FluxFile file = parse_flux_file(table);
  // 0 marks a missing measurement; a noon taken at 20:05 UT is the noon one.
  expect_days(file, {{"01-01-2005", "91.3"}});
  // The day counted is 2 January: its 95.2 of 23:00 does not stand in for the zero at noon.
  EXPECT_EQ(file.days_without_value, 1);
}

TEST(FluxFiles, DailySolarDataSkipsMissingValues) {
  const FluxFile file = parse_flux_file(fixture("daily_solar_data.txt"));
  EXPECT_EQ(file.kind, FluxFileKind::daily_solar_data);
  expect_days(file, {{"12-29-2023", "158"}, {"12-31-2023", "162"}, {"01-01-2024", "165"}});
  EXPECT_EQ(file.days_without_value, 1);
}

TEST(FluxFiles, GeophysicalAlertGivesItsDay) {
  const FluxFile file = parse_flux_file(fixture("geophysical_alert.txt"));
  EXPECT_EQ(file.kind, FluxFileKind::geophysical_alert);
  expect_days(file, {{"01-01-2024", "150"}});
  // Indices of 31 December issued on 1 January are of the year before.
  const std::string new_year =
      ":Product: Geophysical Alert Message wwv.txt\n:Issued: 2025 Jan 01 0010 UTC\n"
      "Solar-terrestrial indices for 31 December follow.\nSolar flux 175 and estimated planetary A-index 9.\n";
  // The year 2025 of the issue line taken as it stands would give 12-31-2025, a day long after the
  // message.
  expect_days(parse_flux_file(new_year), {{"12-31-2024", "175"}});
}

TEST(FluxFiles, TwoColumnsInEachDateForm) {
  const FluxFile file = parse_flux_file(fixture("two_columns.txt"));
  EXPECT_EQ(file.kind, FluxFileKind::two_columns);
  expect_days(file, {{"03-01-2024", "148.2"},
                     {"03-02-2024", "151"},
                     {"03-03-2024", "149.5"},
                     {"03-04-2024", "150"},
                     {"03-05-2024", "152.5"}});
}

TEST(FluxFiles, LineEndsOfEveryKindAndTheEndOfFileByte) {
  // The length is given because a plain literal would end at its NUL. It must reach past the 1Ah,
  // byte 46, so that an unreadable rest follows it. The literal is split after \0 and \x1a because
  // the digits that follow would otherwise be taken into the escapes.
  const std::string bytes = std::string(
      "2024-03-01 148\r2024-03-02 1\0"
      "49\n2024-03-03 150\x1a"
      "2024-03-04 x\n",
      55);
  expect_days(parse_flux_file(bytes), {{"03-01-2024", "148"}, {"03-02-2024", "149"}, {"03-03-2024", "150"}});
}

// Lines count from 1, with skipped blank lines and headings included; the line text is without its
// line end.
struct Refused {
  std::string name;
  std::string bytes;
  long line_number;
  std::string line;
};

TEST(FluxFiles, AnythingElseIsRefusedAtItsFirstUnreadableLine) {
  const std::vector<Refused> cases = {
      {"malformed line", fixture("malformed_line.txt"), 3, "2024-03-03 ciento cincuenta"},
      {"particle data, no flux", fixture("daily_particle_data.txt"), 1, ":Product: Daily Particle Data      DPD.txt"},
      {"prose", "Solar flux is high\nthis week.\n", 2, "this week."},
      {"day that does not exist", "2023-02-29 150\n", 1, "2023-02-29 150"},
      {"three columns", "2024-03-01 150 7\n", 1, "2024-03-01 150 7"},
      {"negative flux", "\n2024-03-01 -150\n", 2, "2024-03-01 -150"},
      {"flux of zero", "2024-03-01 0\n", 1, "2024-03-01 0"},
      {"empty file", "", 1, ""},
      {"Penticton row cut short", "fluxdate fluxtime fluxobsflux\n20041028 200000\n", 2, "20041028 200000"},
      {"Penticton time", "fluxdate fluxtime fluxobsflux\n20041028 20:00 135.1\n", 2, "20041028 20:00 135.1"},
      {"daily solar data row", ":Product: Daily Solar Data DSD.txt\n2023 13 01 150 1\n", 2, "2023 13 01 150 1"},
      {"alert without its flux",
       ":Product: Geophysical Alert Message wwv.txt\n:Issued: 2024 Jan 02 0010 UTC\n"
       "Solar-terrestrial indices for 01 January follow.\nThe estimated planetary K-index was 1.33.\n",
       3, "Solar-terrestrial indices for 01 January follow."},
      {"alert without its day", ":Product: Geophysical Alert Message wwv.txt\nSolar flux 150 and more.\n", 2,
       "Solar flux 150 and more."},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    // The exception is caught by hand because its line number and text are checked too. One of
    // another type is not caught here and ends the whole test, while a failed check lets the next
    // case run.
    try {
      parse_flux_file(c.bytes);
      ADD_FAILURE() << "read";
    } catch (const UnreadableLine& refused) {
      EXPECT_EQ(refused.line_number(), c.line_number);
      EXPECT_EQ(refused.line(), c.line);
      EXPECT_STRNE(refused.what(), "");
    }
  }
}

TEST(FluxFiles, SuiteDates) {
  CalendarDay day;
  EXPECT_TRUE(parse_suite_date("12-21-1994", day));
  // The parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(day, (CalendarDay{1994, 12, 21}));
  EXPECT_TRUE(parse_suite_date("02-29-2000", day));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above.
  for (const char* text : {"21-12-1994", "12-21-94", "1994-12-21", "02-29-1900", "12/21/1994", " 12-21-1994", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_suite_date(text, day));
  }
}

}  // namespace
}  // namespace soltraza::fluxfiles
