// The end of sfilog in this process, on a display that records each pause:
// the message of a failed write stays on the screen for 2 s before the end,
// without asking for a key.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/testing/in_process_console.h"
#include "fluxlog/sfilog.h"

namespace soltraza::sfilog {
namespace {

using namespace std::chrono_literals;

class SfilogPause : public ::soltraza::testing::InProcessConsole {
 protected:
  // A run that added one value to a log of one.
  LogSession added_one() {
    LogSession s;
    s.log.add(150.0f, "12-20-1994");
    s.log.add(160.0f, "12-21-1994");
    s.prompts = 2;
    s.mean8 = 155.0f;
    return s;
  }
};

TEST_F(SfilogPause, AFailedWriteStaysTwoSecondsOnTheLastRow) {
  start("");
  std::filesystem::create_directory(dir_ / "work" / "WOLF");
  LogSession s = added_one();
  leave(*console_, s);
  const auto long_pauses = display_->pauses_of_at_least(1s);
  ASSERT_EQ(long_pauses.size(), 1u);
  EXPECT_EQ(long_pauses[0].duration, 2000ms);
  EXPECT_EQ(long_pauses[0].row(25).substr(0, 29), "ERROR: NO SE PUDO GRABAR WOLF");
}

TEST_F(SfilogPause, WrittenFilesEndWithoutAPause) {
  start("");
  LogSession s = added_one();
  leave(*console_, s);
  EXPECT_TRUE(display_->pauses_of_at_least(1s).empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "work" / "WOLF"));
}

}  // namespace
}  // namespace soltraza::sfilog
