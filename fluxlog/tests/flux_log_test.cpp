// The flux log: records as the field rule reads them, the lines as they are
// written, the eight-day mean and the bulletin.
#include "fluxlog/flux_log.h"

#include <gtest/gtest.h>

#include <string>

namespace soltraza::sfilog {
namespace {

// Reads until read_log_record returns false. One LogRecord is reused for every read, and push_back
// stores a copy, so a later read leaves the stored records alone.
std::vector<LogRecord> read_all(std::string bytes) {
  auto reader = files::FieldReader::from_bytes(std::move(bytes));
  std::vector<LogRecord> records;
  LogRecord record;
  while (read_log_record(reader, record)) records.push_back(record);
  return records;
}

// Blank lines and files of blanks give no record, a missing date reads as empty, and quotes keep
// the commas of a date in one field. A value that is no number, or one too large for a float such
// as 1E99, reads as 0 while its date is kept.
TEST(FluxLog, RecordsAsTheFieldRuleReadsThem) {
  struct Case {
    const char* bytes;
    std::vector<std::pair<float, std::string>> records;
  };
  const Case cases[] = {
      {" 150          12-21-1994\r\n", {{150.0f, "12-21-1994"}}},
      {"\r\n\r\n 150          12-21-1994\r\n\r\n", {{150.0f, "12-21-1994"}}},
      {"abc 12-21-1994\n", {{0.0f, "12-21-1994"}}},
      {" 150\r\n", {{150.0f, ""}}},
      {"-2.5 \"21,12,1994\"\r\n 1E+07 x", {{-2.5f, "21,12,1994"}, {1e7f, "x"}}},
      {"1E99 x\r\n 7 y\r\n", {{0.0f, "x"}, {7.0f, "y"}}},
      {"", {}},
      {"   \r\n  ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto records = read_all(c.bytes);
    // The counts must agree before the loop, which uses the positions of one vector to index the
    // other.
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].flux, c.records[i].first);
      EXPECT_EQ(records[i].date, c.records[i].second);
    }
  }
}

// The sign takes column 1, blank when the value is not negative, and the date starts at column 15:
// " 150" and ten blanks fill the first 14 columns.
TEST(FluxLog, LinesOfTheLog) {
  EXPECT_EQ(log_line(150.0f, "12-21-1994"), " 150          12-21-1994\r\n");
  EXPECT_EQ(log_line(-2.5f, "x"), "-2.5          x\r\n");
  EXPECT_EQ(log_line(1234567.0f, "x"), " 1234567      x\r\n");
  // Thirteen characters and the blank after them use up the 14 columns, so the date moves on to
  // column 29.
  EXPECT_EQ(log_line(-1.234567e-20f, "x"), "-1.234567E-20               x\r\n");
  // The quotes keep a date with commas in one field when it is read back; double quotes inside a
  // date become single ones, as they would otherwise be taken for those of the field.
  EXPECT_EQ(log_line(150.0f, "21,12,1994"), " 150          \"21,12,1994\"\r\n");
  EXPECT_EQ(log_line(150.0f, "el \"lunes\""), " 150          el 'lunes'\r\n");
  EXPECT_EQ(log_line(150.0f, ""), " 150          \"\"\r\n");
}

TEST(FluxLog, WrittenLogReadsBackTheSame) {
  FluxLog log;
  const std::pair<float, std::string> records[] = {
      {150.0f, "12-21-1994"}, {-2.5f, "21,12,1994"}, {0.5f, ""}, {1e20f, "  "}, {72.0f, "a\"b"}};
  for (const auto& [flux, date] : records) log.add(flux, date);
  const auto back = read_all(log_text(log));
  ASSERT_EQ(back.size(), 5u);
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].flux, records[i].first);
    // Only the fifth date differs after the round trip, as its double quote was written as a
    // single one.
    EXPECT_EQ(back[i].date, i == 4 ? "a'b" : records[i].second);
  }
}

// A log of fewer than eight records has the mean of the records there are:
// 100, 110, 120 and 134 give 116, not 464 / 8 = 58.
TEST(FluxLog, EightDayMeanOfAShortLogIsTheMeanOfItsRecords) {
  // The same log grows through the test to 1, 5, 8 and 14 records, so each expected mean depends
  // on the values added before it. The sums are small whole numbers, which a float holds exactly,
  // so the means can be compared with EXPECT_EQ.
  FluxLog log;
  EXPECT_EQ(eight_day_mean(log), 0.0f);
  log.add(150.0f, "");
  EXPECT_EQ(eight_day_mean(log), 150.0f);
  for (float v : {100.0f, 110.0f, 120.0f, 134.0f}) log.add(v, "");
  EXPECT_EQ(eight_day_mean(log), 614.0f / 5.0f);
  for (float v : {10.0f, 20.0f, 30.0f}) log.add(v, "");
  // Eight records: all of them, times 0.125.
  EXPECT_EQ(eight_day_mean(log), 674.0f * 0.125f);
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) log.add(v, "");
  // The last eight: 20, 30, 1 ... 6.
  EXPECT_EQ(eight_day_mean(log), (20.0f + 30.0f + 21.0f) * 0.125f);
}

TEST(FluxLog, BulletinLines) {
  const std::string tail = "  15   3" + std::string(40, ' ') + "<QQ0QQQ>\r\n";
  // The value is rounded and set to the right in three positions: 7.4 gives two blanks and 7, 99.5
  // gives 100. A wider one is printed whole after "%", which makes its line longer.
  const std::pair<float, std::string> cases[] = {
      {152.0f, "152"}, {7.4f, "  7"}, {99.5f, "100"}, {1234.0f, "%1234"}, {-5.0f, " -5"}};
  for (const auto& [flux, field] : cases) {
    SCOPED_TRACE(flux);
    EXPECT_EQ(bulletin_line(flux), "01-xxx-1994  18   " + field + tail);
  }
  // 18 characters before the value, 3 for it, 56 after it and the two of the line end.
  EXPECT_EQ(bulletin_line(152.0f).size(), 79u);
  std::string five;
  for (int i = 0; i < 5; ++i) five += bulletin_line(152.0f);
  EXPECT_EQ(bulletin_text(152.0f), five);
}

}  // namespace
}  // namespace soltraza::sfilog
