#pragma once
// A program in the terminal display inside a real terminal: a tmux pane of
// 80 x 25 with a server of its own, keys typed with send-keys, the pane read
// back as rows. The pane's script keeps the terminal's mode (stty -g) before
// and after the program and the program's pid; when the program ends the
// pane shows "status=N" and "pane-done". Used where tmux is installed.
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace soltraza::testing {

inline bool have_tmux() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

class TmuxPane {
 public:
  // Runs the program in folder with the variables given ("A=1 B=2"). A gated
  // pane shows "pane-gate" and starts the program only once open_gate() is
  // called, so that keys can be typed before it starts.
  TmuxPane(const std::filesystem::path& folder, const std::filesystem::path& program, const std::string& variables,
           bool gated = false)
      : folder_(folder), socket_("soltraza-pane-" + std::to_string(::getpid()) + "-" + std::to_string(next_number())) {
    const auto script = folder_ / "pane.sh";
    std::ofstream(folder_ / "program.sh") << "echo $$ > program.pid\n"
                                          << "exec env " << variables << " " << quoted(program.string()) << "\n";
    std::ofstream(script) << "trap 'echo interrupted' INT\n"
                          << "cd " << quoted(folder_.string()) << "\n"
                          << "stty -g > stty-before\n"
                          << (gated ? "echo pane-gate\nwhile [ ! -e pane-gate-open ]; do sleep 0.05; done\n" : "")
                          << "sh program.sh\n"
                          << "echo status=$?\n"
                          << "stty -g > stty-after\n"
                          << "echo pane-done\n"
                          << "sleep 600\n";
    tmux("new-session -d -x 80 -y 25 -e TERM=xterm-256color " + quoted("sh " + script.string()));
  }
  ~TmuxPane() { tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // A tmux command on this pane's server; gives what it printed.
  std::string tmux(const std::string& args) const {
    std::string out;
    const std::string command = "tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null";
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      ::pclose(p);
    }
    return out;
  }
  void keys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
  void open_gate() const { std::ofstream(folder_ / "pane-gate-open") << ""; }
  std::string capture() const { return tmux("capture-pane -p -t 0"); }
  // The 25 rows of the pane, trailing blanks left out.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream in(capture());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    out.resize(25);
    return out;
  }
  // Waits (at most 20 s) until the pane meets the condition.
  bool wait_for(const std::function<bool(const std::string&)>& condition) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      if (condition(capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&](const std::string& pane) { return pane.find(text) != std::string::npos; });
  }
  pid_t program_pid() const { return static_cast<pid_t>(std::atoi(read_text("program.pid").c_str())); }
  std::string mode_before() const { return read_text("stty-before"); }
  std::string mode_after() const { return read_text("stty-after"); }

 private:
  static int next_number() {
    static std::atomic<int> number{0};
    return number++;
  }
  static std::string quoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  std::string read_text(const std::string& name) const {
    std::ifstream in(folder_ / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path folder_;
  std::string socket_;
};

}  // namespace soltraza::testing
