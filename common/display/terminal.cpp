#include "common/display/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/display/child_process.h"
#include "common/display/final_text.h"
#include "common/display/terminal_display.h"
#include "common/text/fault.h"

namespace soltraza::display {

namespace {
using console::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using steady = std::chrono::steady_clock;

// A key poll that finds nothing waits this long, on average: the waits are
// gathered into sleeps of a hundredth of a second (a key ends a sleep at
// once), so a program waiting at a prompt wakes the processor a hundred
// times a second rather than a thousand.
constexpr microseconds poll_wait{1000};
constexpr microseconds gathered_wait{10000};
// An Esc followed by this much quiet is the Esc key, not a sequence.
constexpr milliseconds lone_escape_wait{50};
// Pauses look at the keyboard and the screen this often.
constexpr microseconds pause_slice{10000};
// The longest wait for the terminal's answer to the device attributes query.
constexpr milliseconds reply_wait{300};
// The graphics mode is drawn at most this often (reading its pixels into
// cells, or sending a picture, is what a drawing costs in a terminal): the
// steps of a drawing shown one by one are gathered, and what is not drawn
// yet waits for the next refresh, which every wait makes.
constexpr milliseconds graphics_pace{50};

// How the graphics mode is drawn in a terminal of the kind.
GraphicsStyle graphics_style_of(const terminal::TerminalKind& kind) {
  return {kind.linux_console ? CellSymbols::pc_blocks : CellSymbols::braille, kind.has_colours()};
}
}  // namespace

std::unique_ptr<console::Display> make_terminal_display(const Settings& settings) {
  return std::make_unique<TerminalDisplay>(settings, STDIN_FILENO, STDOUT_FILENO);
}

TerminalDisplay::TerminalDisplay(const Settings& settings, int input_fd, int output_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      tty_(input_fd, output_fd),
      renderer_(terminal::terminal_kind().colours),
      graphics_style_(graphics_style_of(terminal::terminal_kind())),
      images_(terminal::terminal_kind()) {
  if (!isatty(input_fd_) || !isatty(output_fd_))
    throw EnvironmentError(
        "la pantalla terminal necesita una terminal en la entrada y la salida estándar (SOLTRAZA_DISPLAY=headless "
        "funciona sin ella)");
  if (settings.clock_start) clock_offset_ = *settings.clock_start - Clock::now();
  tty_.take();
  size_ = read_size();
  write_out(images_.queries());
}

TerminalDisplay::~TerminalDisplay() { tty_.give_back(); }

TerminalSize TerminalDisplay::read_size() {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    cell_pixels_ = {};
    return {80, 25};
  }
  cell_pixels_ = {ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
  return {ws.ws_col, ws.ws_row};
}

void TerminalDisplay::refresh(const screen::Screen& screen) {
  if (hung_up_ || !tty_.taken()) return;
  bool force = false;
  if (TtyHold::take_resized()) {
    size_ = read_size();
    images_.forget();
    force = true;
  }
  if (TtyHold::take_resumed()) {
    renderer_.invalidate();
    images_.forget();
    force = true;
  }
  if (force) drawn_generation_ = 0;  // drawn even if a picture must wait
  const auto since_start = std::chrono::duration_cast<milliseconds>(steady::now().time_since_epoch()).count();
  renderer_.set_blink_shown((since_start / blink_half_period_ms) % 2 == 0);
  if (!force && screen.generation() == drawn_generation_ && size_ == drawn_size_ && !renderer_.blink_due()) return;
  // Drawn again just as it was: nothing to send, and no frame to build. (A
  // change not drawn yet, a picture that must wait, stays to be drawn.)
  if (drawn_view_.look(screen).any()) undrawn_ = true;
  if (!force && size_ == drawn_size_ && !renderer_.blink_due() && drawn_generation_ != 0 && !undrawn_) {
    drawn_generation_ = screen.generation();
    return;
  }
  out_.clear();
  if (screen.mode() == screen::Mode::graphics && image_fits()) {
    const auto t = steady::now();
    if (t - last_image_ < graphics_pace) return;
    last_image_ = t;
    images_.render(screen, cell_pixels_, image_place(), out_);
    image_shown_ = true;
    renderer_.invalidate();
  } else {
    if (screen.mode() == screen::Mode::graphics && !image_shown_) {
      const auto t = steady::now();
      if (!force && t - last_graphics_cells_ < graphics_pace) return;
      last_graphics_cells_ = t;
    }
    if (image_shown_) {
      images_.clear(out_);
      image_shown_ = false;
      renderer_.invalidate();
    }
    const TerminalFrame frame = frame_of(screen, graphics_style_, size_, left_out_row_, &graphics_cells_);
    left_out_row_ = frame.left_out_row;
    renderer_.render(frame, size_, out_);
  }
  write_out(out_);
  drawn_generation_ = screen.generation();
  undrawn_ = false;
  drawn_size_ = size_;
}

ImagePlace TerminalDisplay::image_place() const {
  const int rows = std::min(size_.rows, screen::rows);
  const bool spare_row = images_.protocol() == ImageProtocol::sixel && !images_.sixel_ends_on_last_row();
  return {std::max(0, size_.rows - rows - (spare_row ? 1 : 0)) / 2 + 1, std::max(0, size_.columns - 80) / 2 + 1, rows};
}

bool TerminalDisplay::image_fits() const {
  if (size_.columns < 80 || size_.rows < screen::rows - 1) return false;
  switch (images_.protocol()) {
    case ImageProtocol::none: return false;
    case ImageProtocol::kitty: return true;  // the terminal scales the picture to the cells
    case ImageProtocol::sixel:
      // A sixel picture has the pixels it is sent with: only where the size
      // of a cell is known, and where the cursor after the picture never
      // scrolls the screen (left beside it, or a row to spare below it).
      return cell_pixels_.width > 0 && cell_pixels_.height > 0 &&
             (images_.sixel_ends_on_last_row() || size_.rows > screen::rows);
  }
  return false;
}

bool TerminalDisplay::wait_and_read(microseconds timeout) {
  if (hung_up_) return false;
  pollfd fd{input_fd_, POLLIN, 0};
  const auto ns = std::chrono::nanoseconds(timeout).count();
  const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  const int ready = ppoll(&fd, 1, &wait, nullptr);
  if (ready <= 0) return false;
  if (!(fd.revents & POLLIN)) {
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
    return false;
  }
  char buffer[4096];
  const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n > 0) {
    keys_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    last_input_ = steady::now();
    if (images_.update(keys_.replies())) drawn_generation_ = 0;
    return true;
  }
  if ((n < 0 && errno != EINTR && errno != EAGAIN) || (n == 0 && (fd.revents & POLLHUP))) {
    // The terminal has gone.
    hung_up_ = true;
  }
  return false;
}

void TerminalDisplay::settle_replies() {
  // The answer to our query must not reach the shell or a child program as
  // typed text: it is waited for a moment (every terminal of this kind
  // answers at once; one that never does costs this moment once).
  if (replies_settled_) return;
  const auto give_up = steady::now() + reply_wait;
  while (!keys_.replies().device_attributes && !hung_up_ && steady::now() < give_up) {
    wait_and_read(pause_slice);
  }
  replies_settled_ = true;
}

void TerminalDisplay::expire_held_keys() {
  if (keys_.holding() && steady::now() - last_input_ >= lone_escape_wait) keys_.expire();
}

void TerminalDisplay::check_end() const {
  if (const int sig = TtyHold::end_signal()) throw console::ProgramEnd{128 + sig};
  if (hung_up_) throw console::ProgramEnd{128 + SIGHUP};
}

// Waiting costs nothing while nothing happens: a poll that finds no key
// and a pause that follow a screen left as it was (everything drawn) are
// owed, not slept at once, and slept together until the next moment the
// screen may have to change: the next second of the clock, the next blink,
// a lone Esc to tell. A key ends such a sleep at once and the rest is not
// owed any more. While the screen changes, the waits are slept as they
// come (a poll's gathered into a hundredth of a second, a pause whole), so
// the programs' pace stays as it is.
bool TerminalDisplay::idle_since_last_wait(const screen::Screen& screen) {
  return waited_screen_.since_last_wait(screen) && screen.generation() == drawn_generation_;
}

microseconds TerminalDisplay::idle_wait_limit() {
  if (keys_.holding()) return std::chrono::duration_cast<microseconds>(lone_escape_wait);
  // The next whole second of the clock.
  const auto t = now();
  auto limit =
      std::chrono::duration_cast<microseconds>(std::chrono::ceil<std::chrono::seconds>(t + microseconds(1)) - t);
  // The next turn of a blink the display draws itself.
  if (renderer_.blinks()) {
    const auto since_start = std::chrono::duration_cast<microseconds>(steady::now().time_since_epoch());
    const microseconds half(static_cast<long long>(blink_half_period_ms) * 1000);
    limit = std::min(limit, half - since_start % half);
  }
  return std::max(limit, poll_wait);
}

void TerminalDisplay::sleep_owed(microseconds most, const screen::Screen& screen) {
  const auto until = steady::now() + most;
  for (;;) {
    refresh(screen);
    const auto left = std::chrono::duration_cast<microseconds>(until - steady::now());
    if (left <= microseconds(0) || hung_up_ || TtyHold::end_signal()) return;
    if (wait_and_read(left)) {
      // Someone typed: the program answers now.
      wait_due_ = steady::now();
      return;
    }
  }
}

std::optional<console::Key> TerminalDisplay::poll_key(const screen::Screen& screen) {
  check_end();
  if (auto key = keys_.next()) return key;
  // This poll's wait is owed; it is slept once enough is owed. Time the
  // program spent between polls pays it too.
  const bool idle = idle_since_last_wait(screen);
  const auto t = steady::now();
  if (wait_due_ < t - gathered_wait) wait_due_ = t;
  wait_due_ += poll_wait;
  const auto owed = std::chrono::duration_cast<microseconds>(wait_due_ - t);
  if (idle) {
    const auto limit = idle_wait_limit();
    if (owed >= limit) sleep_owed(limit, screen);
  } else {
    wait_and_read(owed >= gathered_wait ? owed : microseconds(0));
  }
  expire_held_keys();
  check_end();
  return keys_.next();
}

std::optional<console::Key> TerminalDisplay::waiting_key(const screen::Screen&) {
  check_end();
  if (auto key = keys_.next()) return key;
  // Asked at every step boundary: the terminal is read at most once a
  // millisecond, without waiting.
  const auto t = steady::now();
  if (t - last_waiting_read_ < poll_wait) return std::nullopt;
  last_waiting_read_ = t;
  wait_and_read(microseconds(0));
  expire_held_keys();
  return keys_.next();
}

void TerminalDisplay::pause(microseconds duration, const screen::Screen& screen) {
  // A pause over a screen that has not changed since the last wait is owed
  // like the waits of polls.
  check_end();
  refresh(screen);
  if (idle_since_last_wait(screen)) {
    const auto t = steady::now();
    if (wait_due_ < t - gathered_wait) wait_due_ = t;
    wait_due_ += duration;
    const auto owed = std::chrono::duration_cast<microseconds>(wait_due_ - t);
    const auto limit = idle_wait_limit();
    if (owed >= limit) sleep_owed(std::min(owed, limit), screen);
    expire_held_keys();
    check_end();
    return;
  }
  const auto deadline = steady::now() + duration;
  for (;;) {
    check_end();
    refresh(screen);
    const auto left = std::chrono::duration_cast<microseconds>(deadline - steady::now());
    if (left <= microseconds(0)) break;
    // Keys typed meanwhile wait for the program's next poll; the screen is
    // looked at again when a picture waits its turn or a blink turns.
    const auto step = screen.generation() != drawn_generation_ ? pause_slice : std::min(left, idle_wait_limit());
    wait_and_read(std::min(left, step));
    expire_held_keys();
  }
  idle_since_last_wait(screen);
}

Clock::time_point TerminalDisplay::now() { return Clock::now() + clock_offset_; }

void TerminalDisplay::beep() { write_out("\a"); }

void TerminalDisplay::write_out(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && !hung_up_) {
    const ssize_t w = ::write(output_fd_, bytes.data() + at, bytes.size() - at);
    if (w > 0) {
      at += static_cast<std::size_t>(w);
      bytes_written_ += static_cast<std::uint64_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      pollfd fd{output_fd_, POLLOUT, 0};
      ::poll(&fd, 1, 100);
    } else {
      hung_up_ = true;
    }
  }
}

int TerminalDisplay::run_child(const console::ChildCommand& command, const screen::Screen& screen,
                               Clock::time_point program_time) {
  // The environment: ours, and for a program of the suite (not for the
  // user's shell) this terminal and the program's own clock.
  const auto environment =
      command.interactive
          ? child_environment({}, {}, command)
          : child_environment({"SOLTRAZA_CLOCK", "SOLTRAZA_DISPLAY"},
                              {"SOLTRAZA_DISPLAY=terminal", "SOLTRAZA_CLOCK=" + clock_text(program_time)}, command);

  out_.clear();
  if (image_shown_) images_.clear(out_);
  write_out(out_);
  settle_replies();
  tty_.hand_over();
  // Take the terminal again; keys typed meanwhile were the child's.
  const auto take_back = [&] {
    tty_.take_again();
    tcflush(input_fd_, TCIFLUSH);
    keys_.reset();
    image_shown_ = false;
    images_.forget();
    renderer_.invalidate();
    size_ = read_size();
    drawn_generation_ = 0;
    refresh(screen);
  };
  int status = 0;
  try {
    status = run_and_wait(
        command, environment, &TtyHold::end_signal,
        [] {
          // Ctrl-C and Ctrl-\ are the child's to act on.
          signal(SIGINT, SIG_DFL);
          signal(SIGQUIT, SIG_DFL);
        },
        input_fd_);
  } catch (...) {
    take_back();
    throw;
  }
  take_back();
  return status;
}

void TerminalDisplay::print_final_rows(const screen::Screen& s) {
  // The program's last screen stays readable after the terminal is given back.
  write_out(final_text(s));
}

void TerminalDisplay::finish(const screen::Screen& screen, int) {
  if (finished_) return;
  finished_ = true;
  const int sig = TtyHold::end_signal();
  if (!hung_up_ && tty_.taken()) {
    settle_replies();
    out_.clear();
    if (image_shown_) images_.clear(out_);
    // The Linux console has no second screen: the program's screen is cleared.
    if (images_.kind().linux_console) out_ += "\x1b[0m\x1b[2J\x1b[H";
    write_out(out_);
  }
  tty_.give_back();
  if (!hung_up_ && sig != SIGHUP) print_final_rows(screen);
  TtyHold::die_of_end_signal();
}

}  // namespace soltraza::display
