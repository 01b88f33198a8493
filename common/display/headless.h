#pragma once
// The headless display: keys from a script, a virtual clock, screen dumps to
// files. The harness of every end-to-end test.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/console/display.h"
#include "common/display/environment.h"
#include "common/display/key_script.h"

namespace soltraza::display {

class HeadlessDisplay : public console::Display {
 public:
  // Reads the key script (a ScriptError when malformed, an EnvironmentError
  // when unreadable). A program started by another headless program
  // continues its parent's script and clock.
  HeadlessDisplay(const Settings& settings, std::string program_name);

  void refresh(const screen::Screen&) override {}
  std::optional<console::Key> poll_key(const screen::Screen& screen) override;
  void pause(std::chrono::microseconds duration, const screen::Screen& screen) override;
  console::Clock::time_point now() override { return now_; }
  void beep() override { ++beeps_; }
  int run_child(const console::ChildCommand& command, const screen::Screen& screen,
                console::Clock::time_point program_time) override;
  void finish(const screen::Screen& screen, int status) override;

 private:
  void dump(const screen::Screen& screen, const std::string& name);

  std::string program_name_;
  std::filesystem::path keys_path_;
  std::filesystem::path dump_dir_;
  std::vector<ScriptItem> items_;
  std::size_t next_ = 0;
  long idle_left_ = 0;
  console::Clock::time_point now_;
  long beeps_ = 0;
  std::string return_path_;  // where a child reports how far it got
  bool finished_ = false;
};

}  // namespace soltraza::display
