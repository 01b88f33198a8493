// muf end to end over random entries: stations anywhere on the globe (its
// edges too), any date, Wolf numbers and fluxes from the smallest to 1e30,
// either path: the chart and the hourly table are drawn every time and the
// program ends as the script does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>

#include "common/testing/headless_run.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

using testing::HeadlessSession;

// One of the edges, or any value between low and high, as typed.
std::string answer(std::mt19937& random, float low, float high, std::initializer_list<const char*> edges) {
  if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
    const auto at = std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(random);
    return *(edges.begin() + at);
  }
  std::ostringstream text;
  text << std::uniform_real_distribution<float>(low, high)(random);
  return text.str();
}

TEST(MufProperties, AnyEntriesDrawTheChartAndTheTable) {
  // A budget for the whole run: a computation that never ends fails here.
  ::alarm(280);
  std::mt19937 random(1225);
  for (int n = 0; n < 16; ++n) {
    const std::string lat = answer(random, -89.0f, 89.0f, {"89", "-89", "0", "-0.001"});
    const std::string lon = answer(random, -180.0f, 180.0f, {"180", "-180", "0", "179.999", "-179.999"});
    const std::string month = answer(random, 1.0f, 12.0f, {"1", "12", "0"});
    const std::string day = answer(random, 1.0f, 31.0f, {"1", "31", "0"});
    const std::string wolf = answer(random, 0.001f, 400.0f, {"1E+30", ".001", "F999", "F66", "3E+38", "999999"});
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
