#pragma once
// Whether the emulated screen changed from one wait of a display to the
// next, so that the display can sleep over a screen left as it was.
#include <cstdint>

#include "common/screen/screen.h"
#include "common/screen/screen_view.h"

namespace soltraza::display {

class UnchangedScreen {
 public:
  // True when the screen is as it was at the last call. A screen drawn again
  // just as it was (a cursor put back and drawn at the same place) has not
  // changed; only the rows written since are compared.
  bool since_last_wait(const screen::Screen& screen) {
    if (screen.generation() == generation_) return true;
    generation_ = screen.generation();
    return !seen_.look(screen).any();
  }

 private:
  std::uint64_t generation_ = 0;  // the screen at the last wait
  screen::ScreenView seen_;
};

}  // namespace soltraza::display
