#pragma once
// A display of the test's own, for fuzz targets and property tests that run
// a console over bytes: each byte is a key press (a zero byte makes the
// next one an extended key's scan code), the clock is virtual and moves
// 1 ms a poll that finds no key, and when the keys are used up the program
// ends (ProgramEnd) after a few empty polls. Nothing is shown.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/display.h"

namespace soltraza::testing {

class ScriptedDisplay : public console::Display {
 public:
  explicit ScriptedDisplay(std::string_view keys, console::Clock::time_point start = console::Clock::time_point{})
      : keys_(keys), now_(start) {}

  void refresh(const screen::Screen&) override {}
  std::optional<console::Key> poll_key(const screen::Screen&) override {
    if (next_ < keys_.size()) {
      console::Key key;
      key.code = static_cast<std::uint8_t>(keys_[next_++]);
      if (key.code == 0 && next_ < keys_.size()) {
        key.extended = true;
        key.code = static_cast<std::uint8_t>(keys_[next_++]);
      }
      return key;
    }
    now_ += std::chrono::milliseconds(1);
    // A program that waits for a key after the last one has ended.
    if (++empty_polls_ > empty_polls_allowed) throw console::ProgramEnd{0};
    return std::nullopt;
  }
  void pause(std::chrono::microseconds duration, const screen::Screen&) override { now_ += duration; }
  console::Clock::time_point now() override { return now_; }
  void beep() override { ++beeps_; }
  int run_child(const console::ChildCommand&, const screen::Screen&, console::Clock::time_point) override { return 0; }
  void finish(const screen::Screen&, int) override {}

  int beeps() const { return beeps_; }

 private:
  static constexpr long empty_polls_allowed = 1000;
  std::string keys_;
  std::size_t next_ = 0;
  long empty_polls_ = 0;
  console::Clock::time_point now_;
  int beeps_ = 0;
};

}  // namespace soltraza::testing
