#pragma once
// The terminal display: any UTF-8 terminal, also over ssh. Raw keys with
// the function keys, the PC's colours in the terminal's kind of colours,
// blink, only changed cells written, the graphics mode as text and block or
// braille cells (pixel-exact where the terminal answers that it shows sixel
// or kitty images), and the terminal always given back as it was found.
#include <chrono>
#include <cstdint>
#include <string>

#include "common/console/display.h"
#include "common/display/environment.h"
#include "common/display/terminal_image.h"
#include "common/display/terminal_keys.h"
#include "common/display/terminal_render.h"
#include "common/display/terminal_tty.h"
#include "common/display/unchanged_screen.h"

namespace soltraza::display {

class TerminalDisplay : public console::Display {
 public:
  // Takes the terminal of the two descriptors (both the same terminal as a
  // rule); throws EnvironmentError when they are not terminals.
  TerminalDisplay(const Settings& settings, int input_fd, int output_fd);
  ~TerminalDisplay() override;

  void refresh(const screen::Screen& screen) override;
  std::optional<console::Key> poll_key(const screen::Screen& screen) override;
  std::optional<console::Key> waiting_key(const screen::Screen& screen) override;
  void pause(std::chrono::microseconds duration, const screen::Screen& screen) override;
  console::Clock::time_point now() override;
  void beep() override;
  int run_child(const console::ChildCommand& command, const screen::Screen& screen,
                console::Clock::time_point program_time) override;
  void finish(const screen::Screen& screen, int status) override;

  // Bytes written to the terminal so far.
  std::uint64_t bytes_written() const { return bytes_written_; }

 private:
  TerminalSize read_size();
  // Whether the graphics mode is shown as a picture in this terminal now.
  bool image_fits() const;
  // Where it goes: in the middle, 25 rows of cells (24 in a terminal of
  // 24), with a row to spare below a sixel picture where the terminal
  // would scroll after one on its last row.
  ImagePlace image_place() const;
  // Waits up to the time for input, reads what came and decodes it; true
  // when something was read.
  bool wait_and_read(std::chrono::microseconds timeout);
  // Whether the screen stands as it was at the last wait, all of it drawn
  // (and it is remembered for the next).
  bool idle_since_last_wait(const screen::Screen& screen);
  // The longest an idle wait may sleep: to the next second of the clock or
  // turn of a blink, or while a lone Esc is told from a sequence.
  std::chrono::microseconds idle_wait_limit();
  // Sleeps up to the time with the screen kept shown; a key ends it and the
  // waits owed are forgiven.
  void sleep_owed(std::chrono::microseconds most, const screen::Screen& screen);
  // A lone Esc is told from a sequence by the quiet after it.
  void expire_held_keys();
  // Waits a moment for the terminal's answers to our queries, if they have
  // not come yet (before the terminal is handed to anyone else).
  void settle_replies();
  // Throws ProgramEnd after Ctrl-C, SIGTERM or SIGHUP, or a hang-up.
  void check_end() const;
  void write_out(const std::string& bytes);
  void print_final_rows(const screen::Screen& screen);

  int input_fd_, output_fd_;
  TtyHold tty_;
  KeyDecoder keys_;
  TerminalRenderer renderer_;
  GraphicsStyle graphics_style_;
  GraphicsCells graphics_cells_;
  int left_out_row_ = 0;
  TerminalImages images_;
  console::Clock::duration clock_offset_{};
  TerminalSize size_{};
  CellPixels cell_pixels_{};
  bool image_shown_ = false;
  std::chrono::steady_clock::time_point last_image_{};
  std::chrono::steady_clock::time_point last_graphics_cells_{};  // the graphics mode last drawn in cells
  std::chrono::steady_clock::time_point last_input_{};
  std::chrono::steady_clock::time_point wait_due_{};
  UnchangedScreen waited_screen_;  // the screen at the last wait
  std::chrono::steady_clock::time_point last_waiting_read_{};
  std::uint64_t drawn_generation_ = 0;
  screen::ScreenView drawn_view_;  // the screen as this refresh last looked at it
  bool undrawn_ = false;           // it showed a change that is not drawn yet
  TerminalSize drawn_size_{};
  bool hung_up_ = false;
  bool replies_settled_ = false;
  bool finished_ = false;
  std::uint64_t bytes_written_ = 0;
  std::string out_;
};

}  // namespace soltraza::display
