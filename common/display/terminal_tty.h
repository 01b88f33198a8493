#pragma once
// The terminal as the display takes it and gives it back: raw keyboard,
// the alternate screen, no automatic wrap, and the signals that must give
// it back however the program ends (a normal end, Ctrl-C, SIGTERM, SIGHUP
// and every other ending signal, a crash). One terminal is held at a time
// in a process.
#include <termios.h>

#include <csignal>

namespace soltraza::display {

class TtyHold {
 public:
  // Remembers the terminal's mode; takes nothing yet.
  TtyHold(int input_fd, int output_fd);
  ~TtyHold();
  TtyHold(const TtyHold&) = delete;
  TtyHold& operator=(const TtyHold&) = delete;

  // Raw keys (Ctrl-C still interrupts), the alternate screen, cursor
  // hidden, no automatic wrap; installs the signal handlers.
  void take();
  // Everything as found: the mode, the main screen, the cursor, the
  // colours; the handlers of the program's own stay.
  void give_back();
  bool taken() const { return taken_; }

  // Around a child program: the terminal as found, Ctrl-C and Ctrl-\ left
  // to the child (ignored here), then taken again.
  void hand_over();
  void take_again();

  // The ending signal received (SIGINT, SIGTERM, SIGHUP, ...), or 0. The program
  // ends cleanly at its next key poll; a second one ends it at once.
  static int end_signal();
  // True once after SIGWINCH or a resume from a stop: the size may have
  // changed, or the terminal's contents are lost.
  static bool take_resized();
  static bool take_resumed();
  // Gives the terminal back and ends the process by the ending signal
  // received (with its default action), so the parent sees how it ended.
  static void die_of_end_signal();

 private:
  int input_fd_, output_fd_;
  bool taken_ = false;
  termios saved_{};
  bool have_saved_ = false;
};

}  // namespace soltraza::display
