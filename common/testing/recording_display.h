#pragma once
// A headless display that also records what it was asked to show: at each
// pause, how long it lasts and the text of the screen as it stood then. The
// key script, the virtual clock and the dumps are the headless display's.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/display/headless.h"

namespace soltraza::testing {

class RecordingDisplay : public display::HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;

  // One pause: its length and the 25 rows shown meanwhile (code page 437;
  // in the graphics mode the characters printed there, blanks elsewhere).
  struct Pause {
    std::chrono::microseconds duration{};
    std::vector<std::string> rows;
    const std::string& row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
  };

  void pause(std::chrono::microseconds duration, const screen::Screen& screen) override {
    Pause p{duration, {}};
    for (int r = 1; r <= screen::rows; ++r) {
      std::string row;
      for (int c = 1; c <= screen.columns(); ++c) {
        const auto ch = screen.mode() == screen::Mode::graphics ? screen.graphics_char_at(r, c) : screen.char_at(r, c);
        row += static_cast<char>(ch == 0 ? ' ' : ch);
      }
      p.rows.push_back(std::move(row));
    }
    pauses_.push_back(std::move(p));
    HeadlessDisplay::pause(duration, screen);
  }

  // The pauses so far, and those of at least the given length.
  const std::vector<Pause>& pauses() const { return pauses_; }
  std::vector<Pause> pauses_of_at_least(std::chrono::milliseconds least) const {
    std::vector<Pause> long_ones;
    for (const auto& p : pauses_)
      if (p.duration >= least) long_ones.push_back(p);
    return long_ones;
  }

 private:
  std::vector<Pause> pauses_;
};

}  // namespace soltraza::testing
