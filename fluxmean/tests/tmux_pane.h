#pragma once
// A program in the terminal display inside a real terminal (a tmux pane of
// 80 x 25 with a server of its own): keys typed with send-keys, the pane read
// back as rows. Used where tmux is installed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace soltraza::testing {

inline bool have_tmux() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

class TmuxPane {
 public:
  // Runs the program in folder with the variables given ("A=1 B=2"); when it
  // ends the pane shows "pane-done". A gated pane shows "pane-gate" and starts
  // the program only once open_gate() is called, so that keys can be typed
  // before it starts.
  TmuxPane(const std::filesystem::path& folder, const std::filesystem::path& program, const std::string& variables,
           bool gated = false)
      : socket_("soltraza-flux-" + std::to_string(::getpid())), gate_(folder / "pane-gate-open") {
    const auto script = folder / "pane.sh";
    std::ofstream(script) << "cd " << quoted(folder.string()) << "\n"
                          << (gated ? "echo pane-gate\nwhile [ ! -e pane-gate-open ]; do sleep 0.05; done\n" : "")
                          << "env " << variables << " " << quoted(program.string()) << "\n"
                          << "echo status=$?\n"
                          << "echo pane-done\n"
                          << "sleep 600\n";
    tmux("new-session -d -x 80 -y 25 -e TERM=xterm-256color " + quoted("sh " + script.string()));
  }
  ~TmuxPane() { tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  void keys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
  void open_gate() const { std::ofstream(gate_) << ""; }
  std::string capture() const { return tmux("capture-pane -p -t 0"); }
  // The 25 rows of the pane, trailing blanks left out.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream in(capture());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    out.resize(25);
    return out;
  }
  // Waits (at most 20 s) until the pane shows the text.
  bool wait_for_text(const std::string& text) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  static std::string quoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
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

  std::string socket_;
  std::filesystem::path gate_;
};

}  // namespace soltraza::testing
