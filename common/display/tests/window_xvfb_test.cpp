// A program in the window display of a virtual X server: real key presses
// in (Spanish letters among them), the F12 picture out, compared pixel for
// pixel with the same screen run headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/display/tests/window_png.h"
#include "common/display/tests/window_virtual_x.h"
#include "common/display/window_frame.h"
#include "common/testing/headless_run.h"
#include "common/text/cp437.h"

namespace soltraza::display {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::on_path;
using testing::VirtualX;

// Runs xdotool on the display; its standard output.
std::string xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " timeout 20 xdotool " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), f)) out += buffer.data();
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// What a shell command printed.
std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* f = popen((command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), f)) out += buffer.data();
    pclose(f);
  }
  return out;
}

// The program in its own folder, with no display chosen: the window must
// be the default where an X display is present.
// display: the X display, or none when empty; chosen: SOLTRAZA_DISPLAY, or
// none when empty.
// output: the descriptor for the standard output (a terminal's), or the
// log file program.log when -1.
pid_t start_program(const std::string& program, const fs::path& work, const std::string& display,
                    const std::string& chosen = "", int output = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (chosen.empty())
      unsetenv("SOLTRAZA_DISPLAY");
    else
      setenv("SOLTRAZA_DISPLAY", chosen.c_str(), 1);
    unsetenv("SOLTRAZA_KEYS");
    unsetenv("SOLTRAZA_DUMP");
    setenv("SOLTRAZA_CLOCK", "12-21-1994 10:00:00", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window system's libraries keep allocations to the end (see the
    // leak check of these tests).
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    const int log = open("program.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(output >= 0 ? output : log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    const std::string path =
        program.find('/') != std::string::npos ? program : std::string(SOLTRAZA_BIN_DIR) + "/" + program;
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The exit status, or -1 when the program has not ended in time.
int wait_for_end(pid_t pid, std::chrono::seconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

fs::path wait_for_picture(const fs::path& work, const std::string& program, std::chrono::seconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  while (std::chrono::steady_clock::now() < until) {
    for (const auto& entry : fs::directory_iterator(work)) {
      const auto name = entry.path().filename().string();
      if (name.starts_with(program + "-") && name.ends_with(".png")) {
        // Written whole once it reads back.
        std::this_thread::sleep_for(200ms);
        return entry.path();
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  return {};
}

// The screen of a headless text dump, drawn as the window draws it.
std::array<std::uint32_t, frame_pixels> expected_frame(const soltraza::testing::Dump& dump) {
  screen::Screen s;
  for (int r = 1; r <= 25; ++r) {
    const std::string row = text::utf8_to_cp437(dump.row(r));
    for (int c = 1; c <= 80 && c <= static_cast<int>(row.size()); ++c)
      s.put_char(r, c, static_cast<std::uint8_t>(row[static_cast<std::size_t>(c - 1)]),
                 static_cast<std::uint8_t>(dump.attribute(r, c)));
  }
  std::array<std::uint32_t, frame_pixels> frame{};
  render_frame(s, BlinkPhase{true, false}, frame);
  return frame;
}

TEST(WindowDisplay, KeysTypedInTheWindowAndItsPictureMatchTheHeadlessScreen) {
  if (!SOLTRAZA_WINDOW_BUILT) GTEST_SKIP() << "built without the window display";
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  VirtualX x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";

  // What the screen must show after the answers.
  soltraza::testing::HeadlessSession headless("fotcalc");
  ASSERT_EQ(headless.run("Eñá¿\nV\nD\n2000\n<dump result>"), 0) << headless.error_output();
  const auto expected = expected_frame(headless.dump("result"));

  soltraza::testing::HeadlessSession session("fotcalc");  // for its working folder
  const fs::path work = session.work_dir();
  const pid_t pid = start_program("fotcalc", work, x.display());
  const std::string window = xdotool(x.display(), "search --sync --onlyvisible --name '^fotcalc$'");
  ASSERT_FALSE(window.empty()) << "no window appeared";
  xdotool(x.display(), "windowfocus --sync " + window);
  xdotool(x.display(),
          "key --delay 30 e BackSpace E ntilde aacute questiondown Return V Return D Return 2 0 0 0 Return F12");

  const fs::path picture = wait_for_picture(work, "fotcalc", 20s);
  ASSERT_FALSE(picture.empty()) << "F12 saved no picture";
  // The title says where the picture went, until the next key.
  EXPECT_EQ(xdotool(x.display(), "getwindowname " + window), "fotcalc  [" + picture.filename().string() + "]");
  const auto image = testing::read_rgb_png(picture);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 400; ++y)
    for (int px = 0; px < 640; ++px)
      if (image.at(px, y) != expected[static_cast<std::size_t>((y / 2) * frame_width + px)]) {
        if (wrong++ == 0) first = std::to_string(px) + "," + std::to_string(y);
      }
  EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;

  // The answer "N" ends the program with its screen cleared: a blank last
  // screen is not held, the window goes at once.
  xdotool(x.display(), "key N Return");
  EXPECT_EQ(wait_for_end(pid, 5s), 0) << session.file("program.log");
  EXPECT_EQ(xdotool(x.display(), "search --onlyvisible --name '^fotcalc'"), "");
}

// Started from a terminal: once the last screen is closed, its text is in
// the terminal, as the terminal display leaves it.
TEST(WindowDisplay, TheLastScreensTextGoesToTheTerminalItWasStartedFrom) {
  if (!SOLTRAZA_WINDOW_BUILT) GTEST_SKIP() << "built without the window display";
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  VirtualX x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  soltraza::testing::HeadlessSession headless("fluxmean");
  ASSERT_EQ(headless.run("150\n\n\n"), 0) << headless.error_output();
  std::string expected;
  for (int r = 1; r <= 25; ++r) {
    std::string row = headless.final_dump().row(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (!row.empty()) expected += row + "\r\n";  // the terminal's line ends
  }
  ASSERT_FALSE(expected.empty());

  int terminal = -1, program_side = -1;
  ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, nullptr), 0);
  soltraza::testing::HeadlessSession session("fluxmean");
  const pid_t pid = start_program("fluxmean", session.work_dir(), x.display(), "window", program_side);
  close(program_side);
  const std::string window = xdotool(x.display(), "search --sync --onlyvisible --name '^fluxmean$'");
  ASSERT_FALSE(window.empty()) << "no window appeared";
  xdotool(x.display(), "windowfocus --sync " + window);
  xdotool(x.display(), "key --delay 30 1 5 0 Return Return Return");
  EXPECT_EQ(xdotool(x.display(), "search --sync --onlyvisible --name '^fluxmean  \\[FIN'"), window);
  xdotool(x.display(), "key --window " + window + " Escape");
  EXPECT_EQ(wait_for_end(pid, 20s), 0) << session.file("program.log");
  std::string said;
  pollfd p{terminal, POLLIN, 0};
  while (poll(&p, 1, 200) > 0) {
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  EXPECT_EQ(said, expected);
}

// The first window on a desktop without panels or a window manager: the
// largest whole scale that fits the screen; Alt+Enter makes the window the
// whole screen (the picture centred in it, nothing cut) and back.
TEST(WindowDisplay, FirstWindowFitsTheDesktopAndAltEnterTakesTheWholeScreen) {
  if (!SOLTRAZA_WINDOW_BUILT) GTEST_SKIP() << "built without the window display";
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  struct Case {
    const char* screen;
    const char* window;  // xdotool's geometry of the first window
    const char* whole;   // and of the whole screen
  };
  const Case cases[] = {
      {"1280x800x24", "Position: 0,0 (screen: 0)\n  Geometry: 1280x800",
       "Position: 0,0 (screen: 0)\n  Geometry: 1280x800"},
      {"1280x1024x24", "Position: 0,12 (screen: 0)\n  Geometry: 1280x1000",
       "Position: 0,0 (screen: 0)\n  Geometry: 1280x1024"},
      {"1024x768x24", "Position: 192,184 (screen: 0)\n  Geometry: 640x400",
       "Position: 0,0 (screen: 0)\n  Geometry: 1024x768"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    VirtualX x(c.screen);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    soltraza::testing::HeadlessSession session("fotcalc");
    const pid_t pid = start_program("fotcalc", session.work_dir(), x.display());
    const std::string window = xdotool(x.display(), "search --sync --onlyvisible --name '^fotcalc$'");
    ASSERT_FALSE(window.empty()) << "no window appeared";
    const auto geometry = [&] {
      const std::string said = xdotool(x.display(), "getwindowgeometry " + window);
      return said.substr(said.find('\n') + 3);
    };
    // The geometry once it is the one wanted, or after a few seconds.
    const auto geometry_becoming = [&](const std::string& wanted) {
      std::string now = geometry();
      for (int i = 0; i < 100 && now != wanted; ++i) {
        std::this_thread::sleep_for(30ms);
        now = geometry();
      }
      return now;
    };
    EXPECT_EQ(geometry(), c.window);
    xdotool(x.display(), "windowfocus --sync " + window);
    xdotool(x.display(), "key alt+Return");
    EXPECT_EQ(geometry_becoming(c.whole), c.whole);
    xdotool(x.display(), "key alt+Return");
    EXPECT_EQ(geometry_becoming(c.window), c.window);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_end(pid, 20s), 128 + SIGTERM) << session.file("program.log");
  }
}

// A program that shows no window does not load SDL and its libraries: the
// dynamic loader, asked to tell the libraries it loads, names none of them.
TEST(WindowDisplay, WithoutTheWindowSdlIsNotLoaded) {
  soltraza::testing::HeadlessSession session("fotcalc");
  ASSERT_EQ(session.run("E\n", "12-21-1994 10:00:00", {{"LD_DEBUG", "libs"}}), 0) << session.error_output();
  const std::string loaded = session.error_output();
  EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader said nothing: " << loaded.substr(0, 200);
  EXPECT_EQ(loaded.find("libSDL2"), std::string::npos);
  EXPECT_EQ(loaded.find("libX11"), std::string::npos);
}

// A build without the window says what to install instead.
TEST(WindowDisplay, AskedForWhereNoWindowCanOpenStopsWithOneLine) {
  const std::string why = SOLTRAZA_WINDOW_BUILT ? "aquí no se puede abrir una ventana"
                                                : "compilado sin ventana: instale libsdl2-dev y vuelva a ejecutar make";
  // No X display at all, and one that is not there.
  for (const std::string display : {"", ":9999"}) {
    SCOPED_TRACE(display);
    soltraza::testing::HeadlessSession session("fotcalc");
    const pid_t pid = start_program("fotcalc", session.work_dir(), display, "window");
    EXPECT_EQ(wait_for_end(pid, 20s), 2);
    EXPECT_EQ(session.file("program.log"), "fotcalc: SOLTRAZA_DISPLAY=window: " + why + "\n");
  }
}

TEST(WindowDisplay, WithoutAWindowTheDefaultIsTheTerminal) {
  // Standard input is no terminal here, so the terminal display refuses:
  // what it says is the terminal's, not the window's.
  for (const std::string display : {"", ":9999"}) {
    SCOPED_TRACE(display);
    soltraza::testing::HeadlessSession session("fotcalc");
    const pid_t pid = start_program("fotcalc", session.work_dir(), display);
    EXPECT_EQ(wait_for_end(pid, 20s), 2);
    const std::string said = session.file("program.log");
    EXPECT_EQ(said.find("window"), std::string::npos) << said;
    EXPECT_NE(said.find("termin"), std::string::npos) << said;
  }
}

// A small window manager (openbox) on the display, its desktop's work area
// made smaller by margins as a panel would, ended with the object.
class WindowManager {
 public:
  WindowManager(const std::string& display, const fs::path& folder, int top_margin, int bottom_margin) {
    const fs::path config = folder / "openbox.xml";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                          << "<margins><top>" << top_margin << "</top><bottom>" << bottom_margin
                          << "</bottom><left>0</left><right>0</right></margins>\n</openbox_config>\n";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      const int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      execlp("openbox", "openbox", "--config-file", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it names itself on the root window and has said where
    // the work area is.
    const auto ready = [&] {
      return root_property(display, "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos &&
             root_property(display, "_NET_WORKAREA").find(" = ") != std::string::npos;
    };
    for (int i = 0; i < 200 && !ready(); ++i) std::this_thread::sleep_for(25ms);
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  static std::string root_property(const std::string& display, const std::string& name) {
    return command_output("DISPLAY=" + display + " xprop -root " + name);
  }

 private:
  pid_t pid_ = -1;
};

std::vector<long> numbers_after(const std::string& text, const std::string& mark) {
  std::vector<long> out;
  const auto at = text.find(mark);
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(at + mark.size()));
  for (std::string piece; std::getline(in, piece, ',');) out.push_back(std::stol(piece));
  return out;
}

// The first window, its frame included, inside the desktop's work area
// (the screen less the margins of its panels), with a window manager and
// without one.
TEST(WindowDisplay, TheFirstWindowAndItsFrameFitTheWorkArea) {
  if (!SOLTRAZA_WINDOW_BUILT) GTEST_SKIP() << "built without the window display";
  if (!on_path("Xvfb") || !on_path("xdotool") || !on_path("xprop") || !on_path("xwininfo"))
    GTEST_SKIP() << "Xvfb, xdotool or the X utilities missing";
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "openbox" : "no window manager");
    if (managed && !on_path("openbox")) GTEST_SKIP() << "openbox missing";
    VirtualX x("1600x1000x24");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    soltraza::testing::HeadlessSession session("fotcalc");
    std::unique_ptr<WindowManager> wm;
    if (managed) wm = std::make_unique<WindowManager>(x.display(), session.work_dir(), 40, 60);
    // The work area as the desktop gives it: x, y, width, height.
    std::vector<long> area{0, 0, 1600, 1000};
    if (managed) area = numbers_after(WindowManager::root_property(x.display(), "_NET_WORKAREA"), "= ");
    ASSERT_GE(area.size(), 4u);
    if (managed) {
      EXPECT_EQ(area[1], 40);
    }
    const pid_t pid = start_program("fotcalc", session.work_dir(), x.display());
    const std::string window = xdotool(x.display(), "search --sync --onlyvisible --name '^fotcalc$'");
    ASSERT_FALSE(window.empty()) << "no window appeared";
    std::this_thread::sleep_for(500ms);
    const std::string info = command_output("DISPLAY=" + x.display() + " xwininfo -id " + window);
    const auto absolute = [&](const std::string& what) {
      const auto v = numbers_after(info, what + ":");
      return v.empty() ? -1L : v[0];
    };
    const long left_x = absolute("Absolute upper-left X"), top_y = absolute("Absolute upper-left Y");
    const long width = absolute("Width"), height = absolute("Height");
    std::vector<long> frame{0, 0, 0, 0};  // left, right, top, bottom
    if (managed) {
      frame = numbers_after(command_output("DISPLAY=" + x.display() + " xprop -id " + window + " _NET_FRAME_EXTENTS"),
                            "= ");
      ASSERT_EQ(frame.size(), 4u);
      EXPECT_GT(frame[2], 0);  // a title bar
    }
    EXPECT_GE(left_x - frame[0], area[0]) << info;
    EXPECT_GE(top_y - frame[2], area[1]) << info;
    EXPECT_LE(left_x + width + frame[1], area[0] + area[2]) << info;
    EXPECT_LE(top_y + height + frame[3], area[1] + area[3]) << info;
    // The largest scale that fits: 2 x 4 (1280 x 800 of the picture).
    EXPECT_EQ(width, 1280) << info;
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_end(pid, 20s), 128 + SIGTERM) << session.file("program.log");
  }
}

// A program started by another in a window: its window ends with it at
// once, and the other's comes back; the other, ended with its screen not
// blank, keeps it until a key.
TEST(WindowDisplay, AChildProgramsWindowEndsWithIt) {
  if (!SOLTRAZA_WINDOW_BUILT) GTEST_SKIP() << "built without the window display";
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  const std::string fixture = (fs::path(SOLTRAZA_BIN_DIR).parent_path() / "tests" / "terminal_fixture").string();
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "openbox" : "no window manager");
    if (managed && !on_path("openbox")) GTEST_SKIP() << "openbox missing";
    VirtualX x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    soltraza::testing::HeadlessSession session("fotcalc");
    std::unique_ptr<WindowManager> wm;
    if (managed) wm = std::make_unique<WindowManager>(x.display(), session.work_dir(), 0, 0);
    const pid_t pid = start_program(fixture, session.work_dir(), x.display(), "window");
    const std::string parent = xdotool(x.display(), "search --sync --onlyvisible --name '^terminal_fixture$'");
    ASSERT_FALSE(parent.empty()) << "no window appeared";
    xdotool(x.display(), "windowfocus --sync " + parent);
    xdotool(x.display(), "key c");
    // The child's window, the parent's hidden.
    std::string child;
    for (int i = 0; i < 200 && (child.empty() || child == parent); ++i) {
      child = xdotool(x.display(), "search --onlyvisible --name '^terminal_fixture$'");
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(child.empty());
    ASSERT_NE(child, parent);
    xdotool(x.display(), "windowfocus --sync " + child);
    const auto ended = std::chrono::steady_clock::now();
    xdotool(x.display(), "key q");
    // The parent's window back at once, the child's gone, no end held.
    std::string shown;
    for (int i = 0; i < 100 && shown != parent; ++i) {
      shown = xdotool(x.display(), "search --onlyvisible --name '^terminal_fixture'");
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(shown, parent);
    EXPECT_LT(std::chrono::steady_clock::now() - ended, 3s);
    EXPECT_EQ(xdotool(x.display(), "search --name 'FIN'"), "");
    // The parent's own end keeps its last screen, the title saying so.
    xdotool(x.display(), "windowfocus --sync " + parent);
    xdotool(x.display(), "key q");
    EXPECT_EQ(xdotool(x.display(), "search --sync --onlyvisible --name '^terminal_fixture  \\[FIN'"), parent);
    xdotool(x.display(), "key --window " + parent + " space");
    EXPECT_EQ(wait_for_end(pid, 20s), 0) << session.file("program.log");
  }
}

// A program whose last screen is blank (fotcalc clears it at its end) ends
// its window at once, with a window manager and without one.
TEST(WindowDisplay, ABlankLastScreenIsNotHeld) {
  if (!SOLTRAZA_WINDOW_BUILT) GTEST_SKIP() << "built without the window display";
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "openbox" : "no window manager");
    if (managed && !on_path("openbox")) GTEST_SKIP() << "openbox missing";
    VirtualX x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    soltraza::testing::HeadlessSession session("fotcalc");
    std::unique_ptr<WindowManager> wm;
    if (managed) wm = std::make_unique<WindowManager>(x.display(), session.work_dir(), 0, 0);
    const pid_t pid = start_program("fotcalc", session.work_dir(), x.display());
    const std::string window = xdotool(x.display(), "search --sync --onlyvisible --name '^fotcalc$'");
    ASSERT_FALSE(window.empty()) << "no window appeared";
    xdotool(x.display(), "windowfocus --sync " + window);
    xdotool(x.display(), "key --delay 30 E Return V Return D Return 2 0 0 0 Return N Return");
    EXPECT_EQ(wait_for_end(pid, 10s), 0) << session.file("program.log");
    EXPECT_EQ(xdotool(x.display(), "search --onlyvisible --name '^fotcalc'"), "");
  }
}

}  // namespace
}  // namespace soltraza::display
