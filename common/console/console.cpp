/*
 * Gives a program printing, key input, key and timer events, a settable clock, pauses and drawing,
 * on a Screen that a Display shows. Most calls begin with boundary(), where waiting events run
 * their handlers, and a handler may itself call the console. Keys from the display pass through
 * collect_key to a trap's flag or to the type-ahead, which next_key empties for inkey and the line
 * readers. Printing and cursor calls share pending_wrap_, the line end still owed after a full
 * row.
 */
#include "common/console/console.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/screen/image_file.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"

namespace soltraza::console {

namespace {
// Printing scrolls rows 1 to 24 only; locate may go lower while the key line is hidden.
constexpr int text_window_last_row = 24;
constexpr std::size_t type_ahead_keys = 15;
constexpr std::size_t line_input_limit = 255;
constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_backspace = 8;
// "?Repita el dato"
constexpr int message_length = 15;

Fault illegal_call(const char* what) { return Fault(ErrorNumber::illegal_function_call, what); }

std::tm broken_down_utc(Clock::time_point t) {
  const std::time_t seconds = Clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return tm;
}

std::string two_digits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The zero-based index of a trapped event key in the trap table.
std::optional<std::size_t> trap_index(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::f1: return 0;
    case scan::f2: return 1;
    case scan::f10: return 2;
    default: return std::nullopt;
  }
}

std::size_t trap_index(EventKey key) {
  switch (key) {
    case EventKey::f1: return 0;
    case EventKey::f2: return 1;
    case EventKey::f10: return 2;
  }
  return 0;
}
}  // namespace

Console::Console(Display& display, screen::Screen& screen) : display_(display), screen_(screen) {}

// ---- Step boundary --------------------------------------------------------

void Console::boundary() {
  // During a line read nothing is collected or run here; flags set meanwhile wait for the first
  // boundary after it.
  if (input_depth_ > 0) return;
  collect_waiting_key();
  check_timer();
  // Keys go first, F1, F2, F10, then the timer. An armed trap that is not on keeps its flag and
  // fires once turned on. While one handler runs, another trap may still interrupt it.
  for (auto& trap : key_traps_)
    if (trap.pending && trap.state == TrapState::on && !trap.running) run_trap(trap);
  if (timer_trap_.pending && timer_trap_.state == TrapState::on && !timer_trap_.running) run_trap(timer_trap_);
}

void Console::run_trap(Trap& trap) {
  // Cleared before the call, so an event without a handler is dropped and one whose handler throws
  // does not come back.
  trap.pending = false;
  if (!trap.handler) return;
  trap.running = true;
  // Clears the mark even when the handler throws; otherwise this trap could not run again.
  struct Done {
    Trap& t;
    ~Done() { t.running = false; }
  } done{trap};
  trap.handler();
}

void Console::check_timer() {
  if (timer_trap_.state == TrapState::off || timer_period_s_ <= 0) return;
  // The display's own clock, so set_time does not move the timer.
  const auto t = display_.now();
  // However late the check, there is one event and the next period counts from now: with 10 s, due
  // at 10 and checked at 25, the next falls at 35. A period ending inside the handler is skipped.
  if (t >= timer_next_) {
    if (!timer_trap_.running) timer_trap_.pending = true;
    timer_next_ = t + std::chrono::seconds(timer_period_s_);
  }
}

Console::Trap* Console::trap_for(const Key& key) {
  if (!key.extended) return nullptr;
  const auto index = trap_index(key.code);
  if (!index) return nullptr;
  auto& trap = key_traps_[*index];
  return trap.state == TrapState::off ? nullptr : &trap;
}

// A key from the display: a trapped event key sets its flag (dropped while
// its own handler runs); any other key joins the type-ahead.
void Console::collect_key(const Key& key) {
  if (auto* trap = trap_for(key)) {
    if (!trap->running) trap->pending = true;
    return;
  }
  if (type_ahead_.size() < type_ahead_keys) type_ahead_.push_back(key);
}

// While an event key is armed, a key already pressed is taken at the step
// boundary, so that its event does not wait for the program's next key read.
void Console::collect_waiting_key() {
  const bool armed =
      std::any_of(key_traps_.begin(), key_traps_.end(), [](const Trap& trap) { return trap.state != TrapState::off; });
  // With the type-ahead full the key is left with the display, as collect_key would drop an
  // ordinary one.
  if (!armed || type_ahead_.size() >= type_ahead_keys) return;
  if (auto key = display_.waiting_key(screen_)) collect_key(*key);
}

// Polls the display only when the type-ahead is empty. A key that sets a trap's flag leaves it
// empty, so the result may be nothing although a key was pressed.
std::optional<Key> Console::next_key() {
  if (type_ahead_.empty()) {
    display_.refresh(screen_);
    if (auto key = display_.poll_key(screen_)) collect_key(*key);
  }
  if (type_ahead_.empty()) return std::nullopt;
  const Key key = type_ahead_.front();
  type_ahead_.pop_front();
  return key;
}

// ---- Modes ----------------------------------------------------------------

void Console::text_mode(int columns) {
  boundary();
  if (columns != 40 && columns != 80) throw illegal_call("width");
  screen_.set_mode(screen::Mode::text, columns);
  graphics_.reset();
  pending_wrap_ = false;
  cls();
}

void Console::graphics_mode(int columns) {
  boundary();
  if (columns != 40 && columns != 80) throw illegal_call("width");
  screen_.set_mode(screen::Mode::graphics, columns);
  screen_.set_cursor_visible(false);
  graphics_.reset();
  pending_wrap_ = false;
}

int Console::columns() const { return screen_.columns(); }

// Not a step boundary: no event runs in the middle of the drawing.
void Console::show_screen() { display_.refresh(screen_); }

void Console::hide_key_line() {
  boundary();
  screen_.set_key_line_visible(false);
}

void Console::show_key_line() {
  boundary();
  screen_.set_key_line_visible(true);
}

void Console::cls() {
  boundary();
  if (screen_.mode() == screen::Mode::graphics)
    graphics_.clear();  // only the view when one is set
  else
    screen_.clear_rows(1, screen::rows, attribute());
  screen_.set_cursor(1, 1);
  pending_wrap_ = false;
}

// Colours 16 to 31 are 0 to 15 with the last argument true: 20 gives 4 and true.
std::uint8_t Console::attribute() const {
  return screen::make_attribute(foreground_ & 15, background_, foreground_ >= 16);
}

// ---- Printing -------------------------------------------------------------

void Console::advance_line() {
  pending_wrap_ = false;
  int row = screen_.cursor_row();
  // Rows below the window are not scrolled; a cursor standing there also ends on row 24.
  if (row >= text_window_last_row) {
    screen_.scroll_up(1, text_window_last_row, attribute());
    ++scrolled_lines_;
    row = text_window_last_row;
  } else {
    ++row;
  }
  screen_.set_cursor(row, 1);
}

// Writing the last column leaves the cursor there and only notes the wrap; the next glyph makes
// the new line first. So 80 characters on row 24 do not scroll by themselves, and a new_line after
// them moves down one line, not two.
void Console::put_glyph(std::uint8_t ch) {
  if (pending_wrap_) advance_line();
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_col();
  screen_.put_char(row, col, ch, attribute());
  if (col >= screen_.columns())
    pending_wrap_ = true;
  else
    screen_.set_cursor(row, col + 1);
}

// Each byte is put as a glyph, so a carriage return or line feed in the text does not end the
// line.
void Console::print(std::string_view text) {
  boundary();
  for (const char c : text) put_glyph(static_cast<std::uint8_t>(c));
}

void Console::print_number(float value) { print(text::plain_number(value)); }

void Console::new_line() {
  boundary();
  advance_line();
}

void Console::print_line(std::string_view text) {
  print(text);
  new_line();
}

// Zones are 14 columns wide, starting on 80 columns at 1, 15 and so on up to 71. From column 10
// five spaces lead to 15; from 71 the next start would be 85, so a new line begins instead. A
// pending wrap counts as column 81.
void Console::next_zone() {
  boundary();
  const int col = pending_wrap_ ? screen_.columns() + 1 : screen_.cursor_col();
  const int next = ((col - 1) / 14 + 1) * 14 + 1;
  const int last_zone_start = ((screen_.columns() - 1) / 14) * 14 + 1;
  if (next > last_zone_start) {
    advance_line();
    return;
  }
  spaces(next - col);
}

// A column past the width wraps: 85 on 80 columns becomes 5. A target left of the cursor is
// reached on the next line, and anything below 1 means 1.
void Console::tab(int column) {
  boundary();
  if (column < 1) column = 1;
  if (column > screen_.columns()) column = ((column - 1) % screen_.columns()) + 1;
  const int col = pending_wrap_ ? screen_.columns() + 1 : screen_.cursor_col();
  if (col > column) advance_line();
  spaces(column - (pending_wrap_ ? screen_.columns() + 1 : screen_.cursor_col()));
}

void Console::spaces(int count) {
  boundary();
  for (int i = 0; i < count; ++i) put_glyph(' ');
}

// ---- Cursor and colours ---------------------------------------------------

void Console::locate(std::optional<int> row, std::optional<int> column) {
  boundary();
  const int r = row.value_or(screen_.cursor_row());
  const int c = column.value_or(pending_wrap_ ? screen_.columns() : screen_.cursor_col());
  const int last_row = screen_.key_line_visible() ? text_window_last_row : screen::rows;
  if (r < 1 || r > last_row || c < 1 || c > screen_.columns()) throw illegal_call("locate");
  // Dropped only after the range check. The next glyph then goes to the given cell, even a last
  // column just filled.
  pending_wrap_ = false;
  screen_.set_cursor(r, c);
}

// The graphics mode has no text cursor: it shows only while a line is read.
void Console::show_cursor(bool visible) {
  boundary();
  screen_.set_cursor_visible(visible && screen_.mode() == screen::Mode::text);
}

int Console::cursor_row() const { return screen_.cursor_row(); }

int Console::cursor_column() const { return pending_wrap_ ? screen_.columns() : screen_.cursor_col(); }

void Console::color(int foreground) {
  boundary();
  if (foreground < 0 || foreground > 31) throw illegal_call("color");
  foreground_ = foreground;
}

void Console::color(int foreground, int background) {
  boundary();
  // Both are checked before either is stored. Backgrounds up to 255 pass but only the low three
  // bits count: 9 becomes 1.
  if (foreground < 0 || foreground > 31 || background < 0 || background > 255) throw illegal_call("color");
  foreground_ = foreground;
  background_ = background & 7;
}

screen::SavedCells Console::save_cells(int row, int first_col, int last_col) {
  boundary();
  return screen_.save_cells(row, first_col, last_col);
}

void Console::restore_cells(const screen::SavedCells& saved) {
  boundary();
  screen_.restore_cells(saved);
}

// ---- Input ----------------------------------------------------------------

void Console::echo_backspace() {
  int row = screen_.cursor_row();
  int col = screen_.cursor_col();
  // The cursor still stands on the last glyph, so its cell is blanked without a step back.
  if (pending_wrap_) {
    pending_wrap_ = false;
  } else if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = screen_.columns();
  }
  screen_.put_char(row, col, ' ', attribute());
  screen_.set_cursor(row, col);
}

// Reads keys up to Enter, echoing them; events wait until the line ends.
std::string Console::read_line_keys() {
  std::string line;
  ++input_depth_;
  // Runs on an exception too; input_depth_ left raised would keep every later event from running.
  struct Leave {
    Console& c;
    ~Leave() {
      --c.input_depth_;
      c.screen_.set_cursor_visible(false);
    }
  } leave{*this};
  screen_.set_cursor_visible(true);
  for (;;) {
    const auto key = next_key();
    if (!key) continue;
    if (key->extended) continue;
    if (key->code == key_enter) break;
    if (key->code == key_backspace) {
      if (!line.empty()) {
        line.pop_back();
        echo_backspace();
      }
      continue;
    }
    // Control codes, and keys after the 255th character, are ignored without echo; Enter and
    // Backspace were handled above and still work on a full line.
    if (key->code < 32 || line.size() >= line_input_limit) continue;
    line.push_back(static_cast<char>(key->code));
    put_glyph(key->code);
  }
  advance_line();
  return line;
}

std::string Console::input_line(std::string_view prompt, bool question) {
  boundary();
  print(prompt);
  if (question) print("? ");
  auto line = read_line_keys();
  // Events held back during the read run now, before the caller gets the line.
  boundary();
  return line;
}

float Console::input_number(std::string_view prompt, bool question) {
  boundary();
  int prompt_row = screen_.cursor_row();
  const int prompt_col = cursor_column();
  std::optional<int> message_row;
  screen::SavedCells under_message;  // what the message covers
  for (;;) {
    const long scrolled_before = scrolled_lines_;
    print(prompt);
    if (question) print("? ");
    const auto line = read_line_keys();
    // The question (and a message below it) moved up with the text when
    // its line end scrolled it.
    const int scrolled = static_cast<int>(scrolled_lines_ - scrolled_before);
    // From row 24, Enter scrolls once: the difference is 1 and the question now stands on row 23.
    // Row 1 is the floor when it has scrolled away.
    prompt_row = std::max(1, prompt_row - scrolled);
    if (message_row) message_row = std::max(1, *message_row - scrolled);
    float value = 0.0f;
    bool numeric = text::is_numeric_text(line);
    if (numeric) {
      // Text that looks numeric may still fail to convert; it is then refused like any other
      // answer.
      try {
        value = text::text_to_number(line);
      } catch (const Fault&) {
        numeric = false;
      }
    }
    if (numeric) {
      // The message goes and what stood under it comes back.
      if (message_row) {
        under_message.row = *message_row;
        screen_.restore_cells(under_message);
      }
      boundary();
      return value;
    }
    // Refused: the message on the row below, the question again at its own
    // place. Only the refused answer is wiped, so a frame around the
    // question stays whole.
    const auto shown = prompt.size() + (question ? 2 : 0) + line.size();
    // One past the last cell to blank: a 4 character prompt with "? " and 3 typed characters from
    // column 10 gives 19, so columns 10 to 18 are wiped.
    const int answer_end_col = prompt_col + static_cast<int>(std::min<std::size_t>(shown, 255));
    const int row_below = std::min(prompt_row + 1, text_window_last_row);
    // Saved once per message row: saving again on the same row would store the message itself.
    if (!message_row || *message_row != row_below) under_message = screen_.save_cells(row_below, 1, message_length);
    message_row = row_below;
    pending_wrap_ = false;
    screen_.set_cursor(*message_row, 1);
    print(text::cp("?Repita el dato"));
    for (int c = prompt_col; c < answer_end_col && c <= screen_.columns(); ++c)
      screen_.put_char(prompt_row, c, ' ', attribute());
    pending_wrap_ = false;
    screen_.set_cursor(prompt_row, prompt_col);
  }
}

std::string Console::inkey() {
  boundary();
  const auto key = next_key();
  // A trapped key taken by next_key only set its flag; its handler can run here, and inkey returns
  // an empty text.
  boundary();
  if (!key) return {};
  // Two characters, a zero and the key's code; the length tells it from an ordinary key.
  if (key->extended) return std::string{'\0', static_cast<char>(key->code)};
  return std::string(1, static_cast<char>(key->code));
}

void Console::beep() {
  boundary();
  display_.beep();
}

// ---- Events ---------------------------------------------------------------

void Console::on_key(EventKey key, std::function<void()> handler) {
  key_traps_[trap_index(key)].handler = std::move(handler);
}

void Console::key_trap(EventKey key, TrapState state) {
  auto& trap = key_traps_[trap_index(key)];
  trap.state = state;
  // Off forgets a noted event; on runs it at the boundary below.
  if (state == TrapState::off) trap.pending = false;
  boundary();
}

void Console::on_timer(int seconds, std::function<void()> handler) {
  if (seconds < 1) throw illegal_call("timer");
  timer_period_s_ = seconds;
  timer_trap_.handler = std::move(handler);
  timer_next_ = display_.now() + std::chrono::seconds(seconds);
}

void Console::timer_trap(TrapState state) {
  // Leaving off starts a full period; a change between armed states keeps the deadline.
  if (state != TrapState::off && timer_trap_.state == TrapState::off)
    timer_next_ = display_.now() + std::chrono::seconds(timer_period_s_);
  timer_trap_.state = state;
  if (state == TrapState::off) timer_trap_.pending = false;
  boundary();
}

// Handlers and the timer's period stay, and there is no boundary here, so no event slips in.
void Console::clear_traps() {
  for (auto& trap : key_traps_) {
    trap.state = TrapState::off;
    trap.pending = false;
  }
  timer_trap_.state = TrapState::off;
  timer_trap_.pending = false;
}

// ---- Clock ----------------------------------------------------------------

Clock::time_point Console::now() { return display_.now() + clock_offset_; }

std::string Console::date_text() {
  boundary();
  const auto tm = broken_down_utc(now());
  return two_digits(tm.tm_mon + 1) + "-" + two_digits(tm.tm_mday) + "-" + std::to_string(tm.tm_year + 1900);
}

std::string Console::time_text() {
  boundary();
  const auto tm = broken_down_utc(now());
  return two_digits(tm.tm_hour) + ":" + two_digits(tm.tm_min) + ":" + two_digits(tm.tm_sec);
}

double Console::timer_seconds() {
  boundary();
  const auto t = now();
  const auto day = std::chrono::floor<std::chrono::days>(t);
  return std::chrono::duration<double>(t - day).count();
}

// Takes one to three parts of one or two digits, the missing ones zero, so 7:5 is 07:05:00. A
// third digit, a trailing colon or a value out of range returns false and leaves the clock as it
// was.
bool Console::set_time(std::string_view text) {
  boundary();
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (count < 3) {
    const std::size_t start = i;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 2) value = value * 10 + (text[i++] - '0');
    if (i == start) return false;
    parts[count++] = value;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    if (i == text.size()) return false;
  }
  if (i != text.size()) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  const auto t = now();
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const auto wanted =
      day + std::chrono::hours(parts[0]) + std::chrono::minutes(parts[1]) + std::chrono::seconds(parts[2]);
  // Only the offset changes, on the same date, and the fraction of the second runs on: at
  // 10:20:30.4, asking for 12:00:00 adds 1:39:30 and the clock reads 12:00:00.4.
  clock_offset_ += wanted - std::chrono::floor<std::chrono::seconds>(t);
  return true;
}

// ---- Pauses ---------------------------------------------------------------

void Console::pause_counts(long counts) {
  boundary();
  // A count is 200 microseconds, so 5000 make one second; zero or less does not wait.
  if (counts > 0) display_.pause(std::chrono::microseconds(counts * 200), screen_);
}

void Console::pause_ms(long milliseconds) {
  boundary();
  if (milliseconds > 0) display_.pause(std::chrono::milliseconds(milliseconds), screen_);
}

// ---- Child programs -------------------------------------------------------

namespace {
std::filesystem::path own_directory() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read the folder is ".", which is_executable_file refuses as not
  // absolute.
  return ec ? std::filesystem::path(".") : self.parent_path();
}

bool is_executable_file(const std::filesystem::path& p) {
  std::error_code ec;
  return p.is_absolute() && std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}
}  // namespace

void Console::run_command(std::string_view command_line) {
  boundary();
  ChildCommand command;
  std::string name(command_line);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  if (name.empty()) {
    const char* shell = std::getenv("SHELL");
    command.executable = shell && is_executable_file(shell) ? shell : "/bin/sh";
    command.interactive = true;
  } else {
    // A program of the suite: its name without extension, in lower case,
    // beside the running executable; nothing is looked up on the PATH.
    std::string program;
    // Everything from the first dot goes, "PROG.EXE A" giving "prog"; a space before it stays in
    // the name, so no arguments are passed.
    for (const char c : name) {
      if (c == '.') break;
      program.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const auto path = own_directory() / program;
    if (program.empty() || program.find('/') != std::string::npos || !is_executable_file(path))
      throw Fault(ErrorNumber::file_not_found, "program not found");
    command.executable = path.string();
  }
  display_.run_child(command, screen_, now());
  // Keys typed before the child ran do not reach the next read.
  type_ahead_.clear();
}

// ---- Graphics -------------------------------------------------------------

void Console::pset(int x, int y, int colour) {
  // The drawing calls check no arguments here. A handler runs before the figure and may already
  // have moved the view or the drawing position.
  boundary();
  graphics_.pset(x, y, colour);
}

void Console::move_to(int x, int y) {
  boundary();
  graphics_.move_to(x, y);
}

int Console::point(int x, int y) {
  boundary();
  return graphics_.point(x, y);
}

void Console::line(int x1, int y1, int x2, int y2, int colour, std::optional<std::uint16_t> style) {
  boundary();
  graphics_.line(x1, y1, x2, y2, colour, style);
}

void Console::line_to(int x, int y, int colour, std::optional<std::uint16_t> style) {
  boundary();
  graphics_.line_to(x, y, colour, style);
}

void Console::box(int x1, int y1, int x2, int y2, int colour) {
  boundary();
  graphics_.box(x1, y1, x2, y2, colour);
}

void Console::circle(int x, int y, int radius, int colour) {
  boundary();
  graphics_.circle(x, y, radius, colour);
}

void Console::view(int x1, int y1, int x2, int y2, std::optional<int> fill, std::optional<int> border) {
  boundary();
  graphics_.view(x1, y1, x2, y2, fill, border);
}

void Console::view_off() {
  boundary();
  graphics_.view_off();
}

Snapshot Console::get_image(int x1, int y1, int x2, int y2) {
  boundary();
  return graphics_.get_image(x1, y1, x2, y2);
}

void Console::put_image(int x, int y, const Snapshot& snapshot, PutMode mode) {
  boundary();
  graphics_.put_image(x, y, snapshot, mode);
}

void Console::load_image(std::string_view file_name) { load_image(std::filesystem::current_path(), file_name); }

void Console::load_image(const std::filesystem::path& folder, std::string_view file_name) {
  boundary();
  screen::load_image_file(screen_, folder, file_name);
}

void Console::display_colour(int colour) {
  boundary();
  if (colour < 0 || colour > 255) throw illegal_call("display colour");
  screen_.set_display_colour(colour);
}

}  // namespace soltraza::console
