// fluxmean in this process, on a display that records each pause: the
// message of a failed write stays on the screen for 2 s before the end,
// without asking for a key.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/testing/in_process_console.h"
#include "fluxmean/fluxmean.h"

namespace soltraza::fluxmean {
namespace {

using namespace std::chrono_literals;

class FluxmeanPause : public ::soltraza::testing::InProcessConsole {};

TEST_F(FluxmeanPause, AFailedWriteOfWolfStaysTwoSecondsOnTheLastRow) {
  // The same keys as a run that writes WOLF: one value and the way out.
  start("150\n\n\n");
  std::filesystem::create_directory(dir_ / "work" / "WOLF");
  run(*console_);
  const auto long_pauses = display_->pauses_of_at_least(1s);
  ASSERT_EQ(long_pauses.size(), 1u);
  EXPECT_EQ(long_pauses[0].duration, 2000ms);
  EXPECT_EQ(long_pauses[0].row(25).substr(0, 29), "ERROR: NO SE PUDO GRABAR WOLF");
}

TEST_F(FluxmeanPause, AWrittenWolfEndsWithoutAPause) {
  start("150\n\n\n");
  run(*console_);
  EXPECT_TRUE(display_->pauses_of_at_least(1s).empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "work" / "WOLF"));
}

}  // namespace
}  // namespace soltraza::fluxmean
