#pragma once
// A program of the suite started in the terminal display on a pseudo
// terminal, its output fed to a terminal emulator that answers its queries.
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <poll.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/display/tests/terminal_emulator.h"

namespace soltraza::display::testing {

class PtyRun {
 public:
  // Starts the program in the folder with the variables, on a terminal of
  // 80 x 25 (or the size given).
  PtyRun(const std::filesystem::path& program, const std::filesystem::path& folder,
         const std::map<std::string, std::string>& environment, int rows = 25, int columns = 80, int cell_width_px = 0,
         int cell_height_px = 0)
      : terminal_(rows, columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(columns * cell_width_px);
    size.ws_ypixel = static_cast<unsigned short>(rows * cell_height_px);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      login_tty(slave);
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      unsetenv("KITTY_WINDOW_ID");
      for (const auto& [k, v] : environment) setenv(k.c_str(), v.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    slave_ = slave;  // kept open, so the mode can be read after the end
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  EmulatedTerminal& terminal() { return terminal_; }

  // The terminal's window changes size (the program gets SIGWINCH).
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    terminal_.resize(rows, columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // The terminal goes away (a closed window, a dropped ssh link).
  void hang_up() {
    close(master_);
    master_ = -1;
  }

  void type(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
  }

  // Reads output until the condition holds on the emulated screen, or the
  // program ends, or a generous time passes; true when it holds.
  bool read_until(const std::function<bool(const EmulatedTerminal&)>& condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition(terminal_)) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      if (!read_some(50)) {
        if (ended_) return condition(terminal_);
      }
    }
    return true;
  }

  // Reads until the program has ended; its status as waitpid gives it.
  int wait_end() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended_ && std::chrono::steady_clock::now() < give_up) read_some(50);
    while (read_some(0)) {
    }
    return status_;
  }
  bool ended() const { return ended_; }
  // The terminal's mode now, and as it was before the program started.
  termios mode_now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const termios& mode_before() const { return before_; }
  std::uint64_t bytes_read() const { return bytes_read_; }
  // Everything the program wrote.
  const std::string& raw() const { return raw_; }
  // The emulator's answer to the device attributes query is replaced by
  // this one (a terminal that shows sixel images, say).
  void answer_device_attributes(std::string reply) { device_attributes_ = std::move(reply); }
  // The emulator's report on private mode 8452 (the sixel cursor) is
  // replaced by this one.
  void answer_sixel_cursor_mode(std::string reply) { sixel_cursor_mode_ = std::move(reply); }

 private:
  bool read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    bool got = false;
    if (master_ < 0) {
      poll(nullptr, 0, timeout_ms);
    } else if (poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN)) {
      char buffer[8192];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        bytes_read_ += static_cast<std::uint64_t>(n);
        terminal_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        raw_.append(buffer, static_cast<std::size_t>(n));
        std::string answers = terminal_.take_answers();
        replace_answer(answers, "\x1b[?8452;", "$y", sixel_cursor_mode_);
        replace_answer(answers, "\x1b[?", "c", device_attributes_);
        if (!answers.empty()) type(answers);
        got = true;
      }
    }
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return got;
  }

  // Replaces the answer that starts with start and ends at the first end
  // after it (when a replacement is given).
  static void replace_answer(std::string& answers, std::string_view start, std::string_view end,
                             const std::string& replacement) {
    if (replacement.empty()) return;
    for (std::size_t at = answers.find(start); at != std::string::npos; at = answers.find(start, at + 1)) {
      const auto finish = answers.find(end, at + start.size());
      if (finish == std::string::npos) return;
      const std::string_view body(answers.data() + at + start.size(), finish - at - start.size());
      if (body.find('\x1b') != std::string_view::npos) continue;
      answers.replace(at, finish + end.size() - at, replacement);
      return;
    }
  }

  EmulatedTerminal terminal_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  bool ended_ = false;
  int status_ = -1;
  std::uint64_t bytes_read_ = 0;
  std::string raw_;
  std::string device_attributes_;
  std::string sixel_cursor_mode_;
};

inline bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace soltraza::display::testing
