// The window display's keys and its end, driven by events put into its own
// SDL event queue in a virtual X server.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/display/tests/window_virtual_x.h"
#include "common/display/window.h"
#include "common/display/window_frame.h"

// The window system's libraries (X, D-Bus, the OpenGL driver) keep some of
// their allocations to the end of the process: in sanitizer builds, the
// leak check of these tests would report them, not ours.
// (The sanitizer runtime looks these two up by name.)
extern "C" const char* __lsan_default_options();
extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

#if SOLTRAZA_WINDOW_BUILT
#include <SDL.h>

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "common/text/fault.h"

namespace soltraza::display {
namespace {

using console::Key;
namespace scan = console::scan;

class WindowSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::on_path("Xvfb")) GTEST_SKIP() << "Xvfb missing";
    x_ = std::make_unique<testing::VirtualX>();
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", x_->display().c_str(), 1);
    window_ = make_window_display(Settings{}, "window-test");
    ASSERT_TRUE(window_) << "no window opened";
  }
  void TearDown() override {
    if (window_) end_window();
    window_.reset();
    x_.reset();
  }

  // The program's end with its window closed, so that the last screen
  // does not wait for a key.
  void end_window() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window_->finish(screen_, 0);
  }

  static void press(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
  }
  static void type(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  // Whether the window is to be seen on the X display.
  bool window_visible() const {
    const std::string command =
        "DISPLAY=" + x_->display() + " xdotool search --onlyvisible --name '^window-test$' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  // The keys the display gives until none is waiting.
  std::vector<Key> keys() {
    std::vector<Key> out;
    for (int idle = 0; idle < 20;) {
      if (auto k = window_->poll_key(screen_)) {
        out.push_back(*k);
      } else {
        ++idle;
      }
    }
    return out;
  }

  std::unique_ptr<testing::VirtualX> x_;
  std::unique_ptr<console::Display> window_;
  screen::Screen screen_;
};

// The window's pixels as drawn (the one window of the process).
SDL_Surface* window_pixels() {
  for (Uint32 id = 1; id < 100000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return SDL_GetWindowSurface(w);
  return nullptr;
}

// Checks every pixel of the window against the frame of the screen, scaled
// by whole numbers and centred, black around it.
void expect_window_shows(const screen::Screen& s) {
  std::array<std::uint32_t, frame_pixels> frame{};
  render_frame(s, BlinkPhase{true, false}, frame);
  SDL_Surface* surface = window_pixels();
  ASSERT_TRUE(surface);
  const FrameScale scale = frame_scale(surface->w, surface->h);
  const int left = (surface->w - frame_width * scale.x) / 2;
  const int top = (surface->h - frame_height * scale.y) / 2;
  int wrong = 0;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
      Uint32 raw = 0;
      std::memcpy(&raw, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      SDL_GetRGB(raw, surface->format, &r, &g, &b);
      const std::uint32_t got = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
      const int fx = (x - left) / scale.x, fy = (y - top) / scale.y;
      const bool inside = x >= left && y >= top && fx < frame_width && fy < frame_height;
      const std::uint32_t want = inside ? frame[static_cast<std::size_t>(fy * frame_width + fx)] : 0;
      if (got != want && wrong++ == 0) ADD_FAILURE() << "window pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowSdl, WindowShowsTheScreenAndItsChangesScaledByWholeNumbers) {
  screen_.put_char(1, 1, 'S', 0x1E);
  screen_.put_char(12, 40, 0xA4, 0x4F);
  window_->pause(std::chrono::milliseconds(40), screen_);
  expect_window_shows(screen_);
  // Two rows change: only they are drawn again.
  screen_.put_char(12, 41, 'x', 0x2F);
  screen_.put_char(25, 80, 0xDB, 0x0C);
  window_->pause(std::chrono::milliseconds(40), screen_);
  expect_window_shows(screen_);
  // Another mode: the whole picture.
  screen_.set_mode(screen::Mode::graphics, 80);
  screen_.set_display_colour(7);
  for (int x = 0; x < 640; x += 3) screen_.set_pixel(x, 66, true);
  screen_.set_pixel(639, 199, true);
  window_->pause(std::chrono::milliseconds(40), screen_);
  expect_window_shows(screen_);
  screen_.set_display_colour(14);
  window_->pause(std::chrono::milliseconds(40), screen_);
  expect_window_shows(screen_);
}

TEST_F(WindowSdl, KeysArriveAsAPcKeyboardGivesThem) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  const Case cases[] = {
      {SDLK_F1, {scan::f1, true}},      {SDLK_F2, {scan::f2, true}},       {SDLK_F10, {scan::f10, true}},
      {SDLK_F11, {scan::f11, true}},    {SDLK_UP, {scan::up, true}},       {SDLK_DOWN, {scan::down, true}},
      {SDLK_LEFT, {scan::left, true}},  {SDLK_RIGHT, {scan::right, true}}, {SDLK_HOME, {scan::home, true}},
      {SDLK_DELETE, {scan::del, true}}, {SDLK_ESCAPE, {27, false}},        {SDLK_RETURN, {13, false}},
      {SDLK_KP_ENTER, {13, false}},     {SDLK_BACKSPACE, {8, false}},      {SDLK_TAB, {9, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sdl));
    press(c.sdl);
    const auto got = keys();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.key);
  }
  // A letter key types through the text events only; Alt+Enter is the
  // window's own (the whole screen).
  press(SDLK_a);
  EXPECT_TRUE(keys().empty());
  press(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(keys().empty());
}

TEST_F(WindowSdl, TypedTextBecomesCodePage437Keys) {
  type("Añ¿¡áéíóúüÑ€");  // the euro sign has no code in the page
  const std::vector<Key> expected{{'A', false},  {0xA4, false}, {0xA8, false}, {0xAD, false},
                                  {0xA0, false}, {0x82, false}, {0xA1, false}, {0xA2, false},
                                  {0xA3, false}, {0x81, false}, {0xA5, false}};
  EXPECT_EQ(keys(), expected);
}

TEST_F(WindowSdl, KeysTypedDuringAPauseWaitForTheNextPoll) {
  press(SDLK_F2);
  type("s");
  window_->pause(std::chrono::milliseconds(30), screen_);
  const std::vector<Key> expected{{scan::f2, true}, {'s', false}};
  EXPECT_EQ(keys(), expected);
}

TEST_F(WindowSdl, AKeyAlreadyTypedIsTakenWithoutWaiting) {
  EXPECT_FALSE(window_->waiting_key(screen_));
  press(SDLK_F1);
  const auto key = window_->waiting_key(screen_);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, (Key{scan::f1, true}));
  EXPECT_FALSE(window_->waiting_key(screen_));
}

TEST_F(WindowSdl, ClosingTheWindowEndsTheProgram) {
  for (const bool while_pausing : {false, true}) {
    SCOPED_TRACE(while_pausing);
    end_window();
    window_ = make_window_display(Settings{}, "window-test");
    ASSERT_TRUE(window_);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    try {
      if (while_pausing) {
        window_->pause(std::chrono::milliseconds(20), screen_);
      } else {
        while (!window_->poll_key(screen_)) {
        }
      }
      ADD_FAILURE() << "the program went on";
    } catch (const console::ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
}

// A program that ended by itself leaves its last screen until a key: keys
// typed before the end do not close it, one typed after does. A blank last
// screen is not kept.
TEST_F(WindowSdl, TheLastScreenStaysUntilAKeyAfterTheEnd) {
  screen_.put_char(25, 1, 'F', 0x07);
  press(SDLK_RETURN);
  type("x");
  std::atomic<bool> key_sent{false};
  std::thread user([&key_sent] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    key_sent = true;
    press(SDLK_SPACE);
    type(" ");
  });
  window_->finish(screen_, 0);
  EXPECT_TRUE(key_sent) << "the window closed before the key";
  user.join();
  window_.reset();

  window_ = make_window_display(Settings{}, "window-test");
  ASSERT_TRUE(window_);
  screen::Screen blank;
  const auto start = std::chrono::steady_clock::now();
  window_->finish(blank, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  window_.reset();
}

TEST_F(WindowSdl, InterruptionsEndTheProgramWithTheirStatus) {
  struct Case {
    const char* what;
    std::function<void()> interrupt;
    int status;
  };
  const Case cases[] = {
      {"Ctrl+C", [] { press(SDLK_c, KMOD_LCTRL); }, 130}, {"Ctrl+Break", [] { press(SDLK_PAUSE, KMOD_RCTRL); }, 130},
      {"SIGINT", [] { std::raise(SIGINT); }, 130},        {"SIGTERM", [] { std::raise(SIGTERM); }, 143},
      {"SIGHUP", [] { std::raise(SIGHUP); }, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    end_window();
    window_ = make_window_display(Settings{}, "window-test");
    ASSERT_TRUE(window_);
    c.interrupt();
    try {
      for (int i = 0; i < 100; ++i) window_->poll_key(screen_);
      ADD_FAILURE() << "the program went on";
    } catch (const console::ProgramEnd& end) {
      EXPECT_EQ(end.status, c.status);
    }
  }
}

TEST_F(WindowSdl, ChildProgramsRunWithTheWindowHiddenAndGetTheProgramsClock) {
  if (!testing::on_path("xdotool")) GTEST_SKIP() << "xdotool missing";
  window_->refresh(screen_);
  const auto program_time = *parse_clock_text("12-21-1994 10:00:00");
  auto shell = [](const std::string& script) {
    return console::ChildCommand{"/bin/sh", {"-c", script}, false, {{"CHILD_NOTE", "given"}}};
  };
  struct Case {
    const char* script;
    int status;
  };
  ASSERT_TRUE(window_visible());
  const Case cases[] = {
      {"exit 7", 7},
      {"test \"$SOLTRAZA_CLOCK\" = '12-21-1994 10:00:00' && test \"$CHILD_NOTE\" = given", 0},
      // While the child runs, the program's window is not to be seen.
      {"xdotool search --onlyvisible --name '^window-test$' >/dev/null && exit 1; exit 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(window_->run_child(shell(c.script), screen_, program_time), c.status);
    // And afterwards it is back.
    EXPECT_TRUE(window_visible());
  }
}

TEST_F(WindowSdl, AnEndingSignalWhileAChildRunsEndsTheChildAndThenTheProgram) {
  const auto t = window_->now();
  // The child ends its parent, then waits long: the signal must reach it.
  const console::ChildCommand child{"/bin/sh", {"-c", "kill -TERM $PPID; exec sleep 60"}, false, {}};
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(window_->run_child(child, screen_, t), 128 + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  try {
    window_->poll_key(screen_);
    ADD_FAILURE() << "the program went on";
  } catch (const console::ProgramEnd& end) {
    EXPECT_EQ(end.status, 128 + SIGTERM);
  }
}

TEST_F(WindowSdl, ChildrenThatCannotStartAreFaults) {
  const auto t = window_->now();
  EXPECT_THROW(window_->run_child(console::ChildCommand{"/nonexistent/orbica", {}, false, {}}, screen_, t), Fault);
  if (!isatty(STDIN_FILENO)) {
    EXPECT_THROW(window_->run_child(console::ChildCommand{"/bin/sh", {}, true, {}}, screen_, t), Fault);
  }
}

TEST_F(WindowSdl, ClockStartsWhereTheSettingSays) {
  end_window();
  Settings settings;
  settings.clock_start = parse_clock_text("12-21-1994 10:00:00");
  window_ = make_window_display(settings, "window-test");
  ASSERT_TRUE(window_);
  const auto t = window_->now() - *settings.clock_start;
  EXPECT_GE(t, std::chrono::seconds(0));
  EXPECT_LT(t, std::chrono::seconds(5));
}

}  // namespace
}  // namespace soltraza::display
#endif
