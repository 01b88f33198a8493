#pragma once
// A program in the terminal display inside a real terminal: a tmux pane of
// 80 x 25 (or another size) with a server of its own, keys typed with
// send-keys, the pane read back as rows, or as cells with the colours tmux
// keeps for them. The pane's script keeps the terminal's mode (stty -g)
// before and after the program and the program's pid; when the program ends
// the pane shows "status=N" and "pane-done". Used where tmux is installed.
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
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

// A colour of a cell as tmux keeps it: the terminal's default, one of the
// 256 of the palette, or 24-bit.
struct PaneColour {
  enum Kind { standard, palette, rgb } kind = standard;
  int index = 0;            // palette: 0-255
  std::uint32_t value = 0;  // rgb: 0xRRGGBB
  friend bool operator==(const PaneColour&, const PaneColour&) = default;
};

struct PaneCell {
  std::string ch = " ";  // UTF-8
  PaneColour foreground, background;
  bool reverse = false;
};

// The cells of a pane as capture-pane -e writes them (the SGR sequences
// before each character).
inline std::vector<std::vector<PaneCell>> pane_cells(const std::string& captured) {
  std::vector<std::vector<PaneCell>> rows;
  PaneCell look;
  std::vector<PaneCell> row;
  for (std::size_t i = 0; i < captured.size();) {
    const unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      rows.push_back(row);
      row.clear();
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < captured.size() &&
             ((captured[end] >= '0' && captured[end] <= '9') || captured[end] == ';' || captured[end] == ':'))
        ++end;
      if (end < captured.size() && captured[end] == 'm') {
        std::vector<int> p;
        std::string number;
        for (std::size_t k = i + 2; k <= end; ++k) {
          if (k == end || captured[k] == ';' || captured[k] == ':') {
            p.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
          } else {
            number += captured[k];
          }
        }
        for (std::size_t k = 0; k < p.size(); ++k) {
          const int v = p[k];
          auto extended = [&](PaneColour& colour) {
            if (k + 2 < p.size() && p[k + 1] == 5) {
              colour = {PaneColour::palette, p[k + 2], 0};
              k += 2;
            } else if (k + 4 < p.size() && p[k + 1] == 2) {
              colour = {PaneColour::rgb, 0, static_cast<std::uint32_t>((p[k + 2] << 16) | (p[k + 3] << 8) | p[k + 4])};
              k += 4;
            }
          };
          if (v == 0) {
            look = PaneCell{};
          } else if (v == 7) {
            look.reverse = true;
          } else if (v == 27) {
            look.reverse = false;
          } else if (v >= 30 && v <= 37) {
            look.foreground = {PaneColour::palette, v - 30, 0};
          } else if (v >= 90 && v <= 97) {
            look.foreground = {PaneColour::palette, v - 90 + 8, 0};
          } else if (v >= 40 && v <= 47) {
            look.background = {PaneColour::palette, v - 40, 0};
          } else if (v >= 100 && v <= 107) {
            look.background = {PaneColour::palette, v - 100 + 8, 0};
          } else if (v == 39) {
            look.foreground = {};
          } else if (v == 49) {
            look.background = {};
          } else if (v == 38) {
            extended(look.foreground);
          } else if (v == 48) {
            extended(look.background);
          }
        }
        i = end + 1;
        continue;
      }
    }
    std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    PaneCell cell = look;
    cell.ch = captured.substr(i, length);
    row.push_back(cell);
    i += length;
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

class TmuxPane {
 public:
  // Runs the program in folder with the variables given ("A=1 B=2"), in a
  // pane of columns x rows whose terminal type is term. A gated pane shows
  // "pane-gate" and starts the program only once open_gate() is called, so
  // that keys can be typed before it starts.
  TmuxPane(const std::filesystem::path& folder, const std::filesystem::path& program, const std::string& variables,
           bool gated = false, int columns = 80, int rows = 25, const std::string& term = "xterm-256color")
      : folder_(folder),
        rows_(rows),
        socket_("soltraza-pane-" + std::to_string(::getpid()) + "-" + std::to_string(next_number())) {
    const auto script = folder_ / "pane.sh";
    std::ofstream(folder_ / "program.sh")
        << "echo $$ > program.pid\n"
        << "exec env TERM=" << term << " " << variables << " " << quoted(program.string()) << "\n";
    std::ofstream(script) << "trap 'echo interrupted' INT\n"
                          << "cd " << quoted(folder_.string()) << "\n"
                          << "stty -g > stty-before\n"
                          << (gated ? "echo pane-gate\nwhile [ ! -e pane-gate-open ]; do sleep 0.05; done\n" : "")
                          << "sh program.sh\n"
                          << "echo status=$?\n"
                          << "stty -g > stty-after\n"
                          << "echo pane-done\n"
                          << "sleep 600\n";
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -e TERM=" + term + " " +
         quoted("sh " + script.string()));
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
  // The rows of the pane, trailing blanks left out.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream in(capture());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    out.resize(static_cast<std::size_t>(rows_));
    return out;
  }
  // The cells of the pane with their colours, row by row.
  std::vector<std::vector<PaneCell>> cells() const {
    auto out = pane_cells(tmux("capture-pane -p -e -N -t 0"));
    out.resize(static_cast<std::size_t>(rows_));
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
  int rows_;
  std::string socket_;
};

}  // namespace soltraza::testing
