// muf end to end over random entries: stations anywhere on the globe (its
// edges too), any date, Wolf numbers and fluxes from the smallest to 1e30,
// either path: the chart and the hourly table are drawn every time and the
// program ends as the script does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "common/testing/headless_run.h"
#include "common/testing/random_entry.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

using testing::HeadlessSession;
using testing::random_entry;

TEST(MufProperties, AnyEntriesDrawTheChartAndTheTable) {
  // A budget for the whole run: a computation that never ends fails here.
  ::alarm(280);
  std::mt19937 random(1225);
  for (int n = 0; n < 16; ++n) {
    const std::string lat = random_entry(random, -89.0f, 89.0f, {"89", "-89", "0", "-0.001"});
    const std::string lon = random_entry(random, -180.0f, 180.0f, {"180", "-180", "0", "179.999", "-179.999"});
    const std::string month = random_entry(random, 1.0f, 12.0f, {"1", "12", "0"});
    const std::string day = random_entry(random, 1.0f, 31.0f, {"1", "31", "0"});
    const std::string wolf = random_entry(random, 0.001f, 400.0f, {"1E+30", ".001", "F999", "F66", "3E+38", "999999"});
    const std::string path = n % 2 ? "2" : "1";
    const std::string keys = muf_test::skip_title + "X\n" + lat + "\n" + lon + "\n" + month + "\n" + day + "\n" + wolf +
                             "\n" + path + "\nK\n\n<dump chart>T<dump table>";
    SCOPED_TRACE(keys);
    HeadlessSession session("muf");
    muf_test::put_station_files(session);
    ASSERT_EQ(session.run(keys), 0) << session.error_output();
    EXPECT_EQ(session.dump("chart").mode(), "graphics");
    EXPECT_TRUE(session.dump("table").present());
  }
  ::alarm(0);
}

}  // namespace
}  // namespace soltraza
