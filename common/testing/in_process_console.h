#pragma once
// A console of the test's own process on the headless display, for what a
// whole-program run cannot show: a key script, a fixed clock, and a folder
// of its own (dumps in dir_, the program's files in dir_/work, which is the
// current directory while the test runs). The display records the screen
// shown at each pause (display_->pauses()).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/console/console.h"
#include "common/display/environment.h"
#include "common/display/headless.h"
#include "common/testing/recording_display.h"

namespace soltraza::testing {

class InProcessConsole : public ::testing::Test {
 protected:
  // A new console on the key script, in 80-column text.
  void start(const std::string& keys, const std::string& clock = "12-21-1994 10:00:00",
             const std::string& program = "test") {
    if (dir_.empty()) {
      dir_ = std::filesystem::temp_directory_path() /
             ("in_process_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_ / "work");
      previous_dir_ = std::filesystem::current_path();
      std::filesystem::current_path(dir_ / "work");
    }
    std::ofstream(dir_ / "keys") << keys;
    display::Settings settings;
    settings.display = "headless";
    settings.clock_start = display::parse_clock_text(clock);
    settings.keys_path = (dir_ / "keys").string();
    settings.dump_dir = dir_.string();
    console_.reset();
    display_ = std::make_unique<RecordingDisplay>(settings, program);
    console_ = std::make_unique<console::Console>(*display_, screen_);
    console_->text_mode(80);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }
  void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "work" / name, std::ios::binary) << bytes;
  }

  // The characters of a row from a column on: the text cells, or in the
  // graphics mode what was printed there since the last clear (0 elsewhere).
  std::string printed(int row, int from, int count) const {
    std::string out;
    for (int c = from; c < from + count; ++c)
      out += static_cast<char>(screen_.mode() == screen::Mode::graphics ? screen_.graphics_char_at(row, c)
                                                                        : screen_.char_at(row, c));
    return out;
  }

  std::filesystem::path dir_, previous_dir_;
  screen::Screen screen_;
  std::unique_ptr<RecordingDisplay> display_;
  std::unique_ptr<console::Console> console_;
};

}  // namespace soltraza::testing
