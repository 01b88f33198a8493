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
  const Case cases[] = {
      {"12:34", "12:34:00"}, {"7", "07:00:00"}, {"23:59:30", "23:59:30"},
      {"", "10:00:00"},      {"25:00", "10:00:00"}, {"doce", "10:00:00"},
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
  EXPECT_EQ(day.at(1, 2, 18), "HORA SOLAR:? 08:15");
  EXPECT_EQ(session.dump("chart").at(2, 65, 8), "08:15:00");
}

}  // namespace
}  // namespace soltraza
