// orbica end to end over random entries: a station anywhere on the globe
// (its edges too), any date and hour, Wolf numbers and fluxes from the
// smallest to 1e30, either path: the map is drawn every time and the
// program ends as the script does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "common/testing/headless_run.h"
#include "common/testing/random_entry.h"

namespace soltraza {
namespace {

using testing::HeadlessSession;
using testing::random_entry;

TEST(OrbicaProperties, AnyEntriesDrawTheMap) {
  // A budget for the whole run: a map that never ends fails here.
  ::alarm(280);
  std::mt19937 random(1990);
  for (int n = 0; n < 12; ++n) {
    const std::string lat = random_entry(random, -90.0f, 90.0f, {"90", "-90", "0", "89.999"});
    const std::string lon = random_entry(random, -180.0f, 180.0f, {"180", "-180", "0", "0.001", "-0.001"});
    const std::string month = random_entry(random, 1.0f, 12.0f, {"1", "12"});
    const std::string day = random_entry(random, 1.0f, 31.0f, {"1", "31"});
    const std::string hour = random_entry(random, 0.0f, 23.99f, {"0", "23", "24"});
    const std::string wolf = random_entry(random, 0.001f, 400.0f, {"1E+30", ".001", "F999", "F64", "999999"});
    const std::string path = n % 2 ? "2" : "1";
    const std::string keys = "X\n" + lat + "\n" + lon + "\n" + month + "\n" + day + "\n" + hour + "\n" + path + "\n" +
                             wolf + "\n<idle 1><dump map>";
    SCOPED_TRACE(keys);
    HeadlessSession session("orbica");
    session.put_file("WOLF", "F150,12-21-1994\r\n");
    ASSERT_EQ(session.run(keys), 0) << session.error_output();
    EXPECT_EQ(session.dump("map").mode(), "graphics");
  }
  ::alarm(0);
}

}  // namespace
}  // namespace soltraza
