#pragma once
// What a program calls: printing, cursor, colours, line input, the key read
// without waiting, beep, function-key and timer events, the clock, the error
// rule and child programs. Every call is a step boundary: pending events are
// dispatched there (never inside a line input).
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/display.h"
#include "common/screen/graphics.h"
#include "common/screen/screen.h"
#include "common/text/fault.h"

namespace soltraza::console {

// State of an event trap: off (the key is an ordinary key), on (its handler
// runs at the next step boundary), stopped (a press is remembered and its
// handler runs once the trap is on again).
enum class TrapState { off, on, stopped };

// The event keys a program can trap.
enum class EventKey { f1 = 1, f2 = 2, f10 = 10 };

// How put_image combines a snapshot with the screen: exclusive or (a second
// put at the same place removes it) or inclusive or (sets only).
using PutMode = screen::PutMode;
// A copied rectangle of the graphics screen with the characters printed in
// its cells.
using Snapshot = screen::Snapshot;

class Console {
 public:
  Console(Display& display, screen::Screen& screen);

  // The screen and the display behind the console, for test fixtures that
  // set pixels directly; the programs use only the calls below.
  screen::Screen& screen() { return screen_; }
  Display& display() { return display_; }

  // ---- Screen modes -------------------------------------------------------
  // Text mode of 40 or 80 columns (clears), or the 640 x 200 graphics mode.
  void text_mode(int columns);
  void graphics_mode(int columns = 80);
  // The text columns of the mode: 40 or 80.
  int columns() const;
  // Shows the screen as it stands now, for a drawing the user watches grow
  // between two key requests (the display draws what changed).
  void show_screen();
  void hide_key_line();
  void show_key_line();
  // Clears with the current background; cursor to 1,1.
  void cls();

  // ---- Graphics (640 x 200 mode) ------------------------------------------
  // Colour 0 is the background, any other draws the foreground. Points outside
  // the view (or the screen) are not drawn; coordinates beyond 16 bits are a
  // Fault 6, and drawing in a text mode is a Fault 5. Selecting a mode lifts
  // the view and puts the last point at (320, 100).
  // A point; it becomes the last point.
  void pset(int x, int y, int colour = 1);
  // Places the pen: (x, y) becomes the last point, nothing is drawn.
  void move_to(int x, int y);
  // 0 or 1; -1 outside the screen.
  int point(int x, int y);
  // A line with both ends; the style's 16 bits, most significant first, say
  // which points are drawn. The second end becomes the last point.
  void line(int x1, int y1, int x2, int y2, int colour = 1, std::optional<std::uint16_t> style = std::nullopt);
  // A line from the last point.
  void line_to(int x, int y, int colour = 1, std::optional<std::uint16_t> style = std::nullopt);
  // The outline of the rectangle with these corners.
  void box(int x1, int y1, int x2, int y2, int colour = 1);
  // A circle of this horizontal radius; its vertical radius is 5/12 of it.
  void circle(int x, int y, int radius, int colour = 1);
  // The clipping rectangle in absolute coordinates; fill paints its inside,
  // border draws a frame just outside it.
  void view(int x1, int y1, int x2, int y2, std::optional<int> fill = std::nullopt,
            std::optional<int> border = std::nullopt);
  // The whole screen again.
  void view_off();
  // cls() in the graphics mode with a view set clears only the view.
  // The rectangle as a snapshot: its buffer (width and height in pixels as
  // two little-endian 16-bit words, then the rows, each padded to whole
  // bytes; 16004 bytes for the whole screen) and the characters printed in
  // its cells; off the screen is a Fault 5.
  Snapshot get_image(int x1, int y1, int x2, int y2);
  // Puts a snapshot with its top left corner at x, y (not clipped by the
  // view), its characters with it where their cells are again as copied; a
  // snapshot that would not fit wholly inside the screen is a Fault 5.
  void put_image(int x, int y, const Snapshot& snapshot, PutMode mode);
  // Loads a screen-image file of the current directory (names without case)
  // into video memory, in either mode; a missing file is a Fault 53, a file
  // that is no screen image a Fault 54 (screen unchanged).
  void load_image(std::string_view file_name);
  // The same from the folder given.
  void load_image(const std::filesystem::path& folder, std::string_view file_name);
  // The foreground display colour of the graphics mode, 0-15.
  void display_colour(int colour);

  // ---- Printing -----------------------------------------------------------
  // Prints the code page 437 text at the cursor (items joined as with ";").
  void print(std::string_view text);
  // Prints the plain number text of the value (" 150 ").
  void print_number(float value);
  // Ends the line.
  void new_line();
  // print(text) and then the line end.
  void print_line(std::string_view text = {});
  // The next 14-column print zone (columns 1, 15, 29, 43, 57, 71).
  void next_zone();
  // Tab to column n (a new line first when the cursor is past it).
  void tab(int column);
  void spaces(int count);

  // ---- Cursor and colours -------------------------------------------------
  // 1-based; an omitted value stays. A position out of range is a Fault.
  void locate(std::optional<int> row, std::optional<int> column = std::nullopt);
  void show_cursor(bool visible);
  int cursor_row() const;
  int cursor_column() const;
  // Foreground 0-15, 16-31 blinking; background 0-7 (above 7: its low three bits).
  void color(int foreground);
  void color(int foreground, int background);

  // What a stretch of a text row shows (columns first..last), and the same
  // put back as it was: a prompt written over a screen leaves it whole.
  screen::SavedCells save_cells(int row, int first_col, int last_col);
  void restore_cells(const screen::SavedCells& saved);

  // ---- Input --------------------------------------------------------------
  // The prompt, "? " when question is true, then one line ended by Enter.
  std::string input_line(std::string_view prompt = {}, bool question = true);
  // The same for a numeric answer: a non-numeric answer shows "?Repita el
  // dato" below and is asked again; an empty answer is 0.
  float input_number(std::string_view prompt = {}, bool question = true);
  // The key read without waiting: "" when no key, one character, or a zero
  // byte and the scan code for an extended key.
  std::string inkey();
  void beep();

  // ---- Events -------------------------------------------------------------
  void on_key(EventKey key, std::function<void()> handler);
  void key_trap(EventKey key, TrapState state);
  void on_timer(int seconds, std::function<void()> handler);
  void timer_trap(TrapState state);
  // Turns every trap off (the restart keys of the programs).
  void clear_traps();

  // ---- Error rule ---------------------------------------------------------
  // Runs one statement; a Fault skips it (what it would have set keeps its
  // value) and is recorded with where it occurred. Returns whether it ran.
  template <class Statement>
  bool step(Statement&& statement, std::string_view where = {}) {
    try {
      statement();
      return true;
    } catch (const Fault& fault) {
      error_number_ = static_cast<int>(fault.number());
      error_where_ = std::string(where);
      return false;
    }
  }
  int error_number() const { return error_number_; }
  const std::string& error_where() const { return error_where_; }

  // ---- Clock --------------------------------------------------------------
  // The program's own clock: the machine clock (UTC) plus the offset set by set_time.
  Clock::time_point now();
  std::string date_text();  // "mm-dd-yyyy"
  std::string time_text();  // "hh:mm:ss"
  // Seconds since midnight of the program's clock.
  double timer_seconds();
  // "h", "hh:mm" or "hh:mm:ss" in range moves the program's own clock
  // (never the machine's) and returns true; anything else changes nothing.
  bool set_time(std::string_view text);

  // ---- Pauses -------------------------------------------------------------
  // How long a message stays before the next screen covers it ("ERROR: NO
  // SE PUDO GRABAR ..."), so that it can be read.
  static constexpr long message_pause_ms = 2000;
  // An empty counting loop of n counts (0.2 ms a count).
  void pause_counts(long counts);
  void pause_ms(long milliseconds);

  // ---- Child programs -----------------------------------------------------
  // Runs a command line: a program name beside this executable (such as
  // "ORBICA.EXE") or, when empty, the user's interactive shell. A start that
  // cannot be made is a Fault.
  void run_command(std::string_view command_line);

  // Dispatches pending events now (a step boundary).
  void boundary();

 private:
  struct Trap {
    std::function<void()> handler;
    TrapState state = TrapState::off;
    bool pending = false;
    bool running = false;
  };

  Trap* trap_for(const Key& key);
  void collect_key(const Key& key);
  void collect_waiting_key();
  std::optional<Key> next_key();
  void put_glyph(std::uint8_t ch);
  void advance_line();
  std::uint8_t attribute() const;
  void run_trap(Trap& trap);
  void check_timer();
  void echo_backspace();
  std::string read_line_keys();

  Display& display_;
  screen::Screen& screen_;
  screen::Graphics graphics_{screen_};
  int foreground_ = 7;
  int background_ = 0;
  bool pending_wrap_ = false;
  long scrolled_lines_ = 0;  // lines the text window has scrolled
  int input_depth_ = 0;
  std::deque<Key> type_ahead_;
  std::array<Trap, 3> key_traps_{};
  Trap timer_trap_{};
  int timer_period_s_ = 0;
  Clock::time_point timer_next_{};
  Clock::duration clock_offset_{};
  int error_number_ = 0;
  std::string error_where_;
};

// The runner of every program's main: makes the display chosen by the
// environment, runs the body with a console and ends it cleanly.
}  // namespace soltraza::console
