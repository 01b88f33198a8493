#include "common/display/terminal_tty.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "common/display/ending_signals.h"

namespace soltraza::display {

namespace {
// What a signal handler needs: plain data, read with async-signal-safe calls only.
int g_input_fd = -1;
int g_output_fd = -1;
termios g_saved{};
volatile std::sig_atomic_t g_active = 0;
volatile std::sig_atomic_t g_end_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_resumed = 0;
bool g_exit_hook = false;

// Main screen, cursor shown, automatic wrap on, colours reset.
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
// Alternate screen, no automatic wrap, cursor hidden, cleared.
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";

// The handlers found, put back when the terminal is given back (by signal
// number; NSIG bounds them all).
struct sigaction g_old_handlers[NSIG];
struct sigaction g_old_winch, g_old_stop;

void write_all(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, bytes, n);
    if (w <= 0) return;  // a terminal that hung up takes nothing more
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: gives the terminal back if it is held.
void restore_now() {
  if (!g_active) return;
  g_active = 0;
  write_all(g_output_fd, leave_sequence, sizeof leave_sequence - 1);
  tcsetattr(g_input_fd, TCSANOW, &g_saved);
}

// Async-signal-safe: takes the terminal (raw keys, the alternate screen).
void apply_raw() {
  termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Ctrl-C stays a signal (the program ends cleanly); Ctrl-Z is a key.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(g_input_fd, TCSANOW, &raw);
  write_all(g_output_fd, enter_sequence, sizeof enter_sequence - 1);
  g_active = 1;
}

void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void on_end_signal(int sig) {
  // A second interruption while the first waits for the program: at once.
  if (g_end_signal != 0) {
    restore_now();
    raise_default(sig);
    return;
  }
  g_end_signal = sig;
}

void on_crash_signal(int sig) {
  restore_now();
  raise_default(sig);
}

void on_resize(int) { g_resized = 1; }

void on_stop(int) {
  // Stopped from outside (kill -TSTP): the terminal is given back while
  // stopped and taken again when continued.
  const bool held = g_active != 0;
  restore_now();
  raise_default(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = on_stop;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  if (held) {
    apply_raw();
    g_resumed = 1;
  }
}

void install(int sig, void (*handler)(int), struct sigaction* old, int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, old);
}

void restore_at_exit() { restore_now(); }
}  // namespace

TtyHold::TtyHold(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  have_saved_ = tcgetattr(input_fd_, &saved_) == 0;
}

TtyHold::~TtyHold() { give_back(); }

void TtyHold::take() {
  if (taken_ || !have_saved_) return;
  g_input_fd = input_fd_;
  g_output_fd = output_fd_;
  g_saved = saved_;
  for (const int sig : ending_signals()) install(sig, on_end_signal, &g_old_handlers[sig], 0);
  for (const int sig : crash_signals()) install(sig, on_crash_signal, &g_old_handlers[sig], SA_RESETHAND);
  install(SIGWINCH, on_resize, &g_old_winch, SA_RESTART);
  install(SIGTSTP, on_stop, &g_old_stop, SA_RESTART);
  if (!g_exit_hook) {
    std::atexit(restore_at_exit);
    g_exit_hook = true;
  }
  apply_raw();
  taken_ = true;
}

void TtyHold::give_back() {
  if (!taken_) return;
  restore_now();
  for (const int sig : ending_signals()) sigaction(sig, &g_old_handlers[sig], nullptr);
  for (const int sig : crash_signals()) sigaction(sig, &g_old_handlers[sig], nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  sigaction(SIGTSTP, &g_old_stop, nullptr);
  taken_ = false;
}

void TtyHold::hand_over() {
  if (!taken_) return;
  restore_now();
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
}

void TtyHold::take_again() {
  if (!taken_) return;
  install(SIGINT, on_end_signal, nullptr, 0);
  install(SIGQUIT, on_crash_signal, nullptr, SA_RESETHAND);
  apply_raw();
}

int TtyHold::end_signal() { return g_end_signal; }

bool TtyHold::take_resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool TtyHold::take_resumed() {
  if (!g_resumed) return false;
  g_resumed = 0;
  return true;
}

void TtyHold::die_of_end_signal() {
  const int sig = g_end_signal;
  if (sig == 0) return;
  restore_now();
  raise_default(sig);
}

}  // namespace soltraza::display
