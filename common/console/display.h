#pragma once
// The contract between the console and a display back-end (headless,
// terminal, window). A display only reads the screen; it brings key presses,
// time and the beep, and hands itself over to child programs.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/screen/screen.h"

namespace soltraza::console {

// One key press as a PC keyboard gives it: an ordinary key is its code page
// 437 code (Enter 13, Backspace 8, Tab 9, Esc 27); an extended key is a scan
// code (F1 59 ... F10 68, F11 133, F12 134, Up 72, Down 80, Left 75, Right 77).
struct Key {
  std::uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const Key&, const Key&) = default;
};

namespace scan {
constexpr std::uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68,
                       f11 = 133, f12 = 134;
constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77, home = 71, end = 79, page_up = 73, page_down = 81,
                       insert = 82, del = 83;
}  // namespace scan

using Clock = std::chrono::system_clock;

// Thrown by a display when the program must end now (the headless key script
// is used up, the window was closed, the terminal hung up). The program's
// runner catches it and ends with the status.
struct ProgramEnd {
  int status = 0;
};

// A child program to run: an executable path and its arguments, started
// directly (no shell string); interactive is true for the user's shell.
struct ChildCommand {
  std::string executable;
  std::vector<std::string> arguments;
  bool interactive = false;
  std::vector<std::pair<std::string, std::string>> environment;  // added to ours
};

class Display {
 public:
  virtual ~Display() = default;

  // Shows the screen as it is now. Called often; must be cheap and send
  // nothing when the screen did not change.
  virtual void refresh(const screen::Screen& screen) = 0;

  // Takes the next key press. When none is waiting, waits about 1 ms (the
  // headless display advances its virtual clock instead) and gives nullopt.
  // May throw ProgramEnd.
  virtual std::optional<Key> poll_key(const screen::Screen& screen) = 0;

  // A key press that is already waiting, taken without waiting and without
  // letting time pass; nullopt when none is. The console looks here at step
  // boundaries while an event key is armed, so that a function key pressed
  // during a long output acts before the program next asks for a key. The
  // headless display has none: its script is read only as the program asks
  // for keys.
  virtual std::optional<Key> waiting_key(const screen::Screen&) { return std::nullopt; }

  // Lets the given time pass with the screen shown (the pauses of counting
  // loops and paced loops).
  virtual void pause(std::chrono::microseconds duration, const screen::Screen& screen) = 0;

  // The time of the machine clock, UTC (virtual in headless).
  virtual Clock::time_point now() = 0;

  // A short tone.
  virtual void beep() = 0;

  // Runs a child program with the display handed over to it, waits for it
  // and takes the display back. program_time is the program's own clock,
  // handed to the child. Returns the child's status; throws Fault when no
  // child can be started here.
  virtual int run_child(const ChildCommand& command, const screen::Screen& screen, Clock::time_point program_time) = 0;

  // The program ends with the status: final dumps are written or the
  // terminal is given back.
  virtual void finish(const screen::Screen& screen, int status) = 0;
};

}  // namespace soltraza::console
