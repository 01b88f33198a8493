#pragma once
// Whether the emulated screen changed from one wait of a display to the
// next, so that the display can sleep over a screen left as it was.
#include <cstdint>

#include "common/screen/screen.h"

namespace soltraza::display {

class UnchangedScreen {
 public:
  // True when the screen is as it was at the last call. A screen drawn again
  // just as it was (a cursor put back and drawn at the same place) has not
  // changed.
  bool since_last_wait(const screen::Screen& screen) {
    if (screen.generation() == generation_) return true;
    const auto fingerprint = screen.fingerprint();
    const bool same = fingerprint == fingerprint_;
    fingerprint_ = fingerprint;
    generation_ = screen.generation();
    return same;
  }

 private:
  std::uint64_t generation_ = 0;  // the screen at the last wait
  std::uint64_t fingerprint_ = 0;
};

}  // namespace soltraza::display
