// muf end to end: the F10 clock setting moves the program's own clock.
#include <gtest/gtest.h>

#include "common/testing/headless_run.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

using muf_test::put_station_files;
using muf_test::to_chart_k;
using testing::Dump;
using testing::HeadlessSession;

TEST(MufClock, F10MovesTheClockOfTheChartOrLeavesIt) {
  struct Case {
    const char* typed;
    const char* clock;  // row 2 from column 65 on the chart
  };
  // A clock left as it was has run on through the map's 1.5 s before the chart.
  const Case cases[] = {
      {"12:34", "12:34:00"}, {"7", "07:00:00"},     {"23:59:30", "23:59:30"},
      {"", "10:00:01"},      {"25:00", "10:00:01"}, {"doce", "10:00:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    HeadlessSession session("muf");
    put_station_files(session);
    ASSERT_EQ(session.run(to_chart_k + "<F10>" + c.typed + "\n<idle 2><dump chart>"), 0) << session.error_output();
    const Dump d = session.dump("chart");
    EXPECT_EQ(d.mode(), "graphics");
    EXPECT_EQ(d.at(2, 65, 8), c.clock);
  }
}

TEST(MufClock, F10DuringAnEntryWaitsForTheLineAndTheEntryGoesOn) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run("x\n1<F10>2\n<dump clock>08:15\n<dump day>15\n\n1\nK\n\n<idle 2><dump chart>"), 0)
      << session.error_output();
  const Dump clock = session.dump("clock");
  EXPECT_EQ(clock.at(1, 2, 13), "HORA SOLAR:? ");
  EXPECT_EQ(clock.at(9, 31, 17), " MES  (1-12) ? 12");
  const Dump day = session.dump("day");
  EXPECT_EQ(day.at(10, 31, 15), " DIA  (1-31) ? ");
  // Once answered, the question leaves the entry screen's first row as it was.
  EXPECT_EQ(day.row(1), std::string(80, ' '));
  std::string white_on_blue;
  for (int c = 1; c <= 80; ++c) white_on_blue += "1f";
  EXPECT_EQ(day.attributes[0], white_on_blue);
  // The clock set during the entry has run on through the map's 1.5 s.
  EXPECT_EQ(session.dump("chart").at(2, 65, 8), "08:15:01");
}

// A refused time and then an accepted one: the chart's first row reads as
// before the question, the clock as set (07:00, then 1 ms a poll).
TEST(MufClock, F10OverTheChartLeavesItsFirstRowAsItWas) {
  HeadlessSession session("muf");
  put_station_files(session);
  ASSERT_EQ(session.run(to_chart_k + "<idle 2><dump before><F10>25:00\n<F10>7\n<idle 2><dump chart>"), 0)
      << session.error_output();
  const Dump before = session.dump("before");
  const Dump chart = session.dump("chart");
  EXPECT_EQ(chart.row(1), before.row(1));
  // The pixels of the row too (its 8 pixel rows of 80 bytes after the header).
  const std::string header = "P4\n640 200\n";
  ASSERT_EQ(session.dump_file("before.pbm").substr(0, header.size()), header);
  EXPECT_TRUE(session.dump_file("chart.pbm").substr(header.size(), 640) ==
              session.dump_file("before.pbm").substr(header.size(), 640))
      << "the pixels of the first row differ";
  EXPECT_EQ(chart.at(2, 65, 8), "07:00:00");
}

}  // namespace
}  // namespace soltraza
