// The window display at rest: the CPU a program costs while it polls for a
// key at an unchanging graphics screen, and at a text screen with blinking
// text and cursor. Each iteration is one key poll (about 1 ms); the figure
// is the "cpu_percent" counter: CPU time of the process per second of
// wall time, in per cent of one core.
// And the work of a frame: a whole new picture (every row changed), a
// change of two text rows and a blinking sun's turn, each shown by the end
// of a short pause, in processor time of the process per frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "common/display/tests/window_virtual_x.h"
#include "common/display/window.h"

namespace soltraza::display {
namespace {

double process_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One virtual X server and one window for the whole run, so that what is
// measured is the waiting, not the start of a server and a window.
console::Display* shared_window() {
  static const testing::VirtualX x;
  static std::unique_ptr<console::Display> window = [] {
    if (x.display().empty()) return std::unique_ptr<console::Display>{};
    setenv("DISPLAY", x.display().c_str(), 1);
    return make_window_display(Settings{}, "benchmark");
  }();
  return window.get();
}

void run_idle(benchmark::State& state, const screen::Screen& screen) {
  console::Display* window = shared_window();
  if (!window) {
    state.SkipWithError("no window: Xvfb missing or the build has no window display");
    return;
  }
  // A second to settle: the first picture, the window system's own start.
  for (int i = 0; i < 1000; ++i) window->poll_key(screen);
  const double cpu_start = process_cpu_s();
  const auto wall_start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    window->refresh(screen);
    benchmark::DoNotOptimize(window->poll_key(screen));
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_start;
  state.counters["cpu_percent"] = 100.0 * (process_cpu_s() - cpu_start) / wall.count();
}

void WindowIdleGraphics(benchmark::State& state) {
  screen::Screen screen;
  screen.set_mode(screen::Mode::graphics, 80);
  screen.set_display_colour(7);
  for (int x = 0; x < 640; ++x) screen.set_pixel(x, 66, true);
  for (int y = 0; y < 200; ++y) screen.set_pixel(318, y, true);
  for (int c = 1; c <= 30; ++c) screen.put_char(25, c, static_cast<std::uint8_t>('A' + c % 26), 7);
  run_idle(state, screen);
}

void WindowIdleBlinkingText(benchmark::State& state) {
  screen::Screen screen;
  for (int c = 40; c < 76; ++c) screen.put_char(24, c, 'P', 0xEF);
  screen.set_cursor(21, 75);
  screen.set_cursor_visible(true);
  run_idle(state, screen);
}

BENCHMARK(WindowIdleGraphics)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowIdleBlinkingText)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// Each iteration changes the screen and pauses a millisecond, by whose end
// the window shows the change.
void run_frames(benchmark::State& state, screen::Screen& screen, void (*change)(screen::Screen&, int)) {
  console::Display* window = shared_window();
  if (!window) {
    state.SkipWithError("no window: Xvfb missing or the build has no window display");
    return;
  }
  window->pause(std::chrono::milliseconds(50), screen);
  int n = 0;
  for (auto _ : state) {
    change(screen, n++);
    window->pause(std::chrono::milliseconds(1), screen);
  }
}

// The graphics screen in another colour: every pixel row of the picture.
void WindowFrameWhole(benchmark::State& state) {
  screen::Screen screen;
  screen.set_mode(screen::Mode::graphics, 80);
  for (int y = 0; y < 200; ++y)
    for (int x = (y * 5) % 7; x < 640; x += 3) screen.set_pixel(x, y, true);
  run_frames(state, screen, [](screen::Screen& s, int n) { s.set_display_colour(n % 2 ? 14 : 7); });
}

// A clock of a text screen and a line below it: two rows.
void WindowFrameTwoRows(benchmark::State& state) {
  screen::Screen screen;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) screen.put_char(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), 0x1E);
  run_frames(state, screen, [](screen::Screen& s, int n) {
    for (int c = 60; c <= 72; ++c) s.put_char(2, c, static_cast<std::uint8_t>('0' + (n + c) % 10), 0x1F);
    s.put_char(24, 40, static_cast<std::uint8_t>('a' + n % 26), 0x4F);
  });
}

// A turn of a blinking sun on a graphics screen: a small figure over three
// pixel bands drawn and cleared in turn.
void WindowFrameSunTurn(benchmark::State& state) {
  screen::Screen screen;
  screen.set_mode(screen::Mode::graphics, 80);
  screen.set_display_colour(7);
  for (int x = 0; x < 640; x += 2) screen.set_pixel(x, 66, true);
  run_frames(state, screen, [](screen::Screen& s, int n) {
    for (int d = -8; d <= 8; ++d) {
      s.set_pixel(300 + d, 60 + d / 2, n % 2 == 0);
      s.set_pixel(300 - d, 60 + d / 2, n % 2 == 0);
      s.set_pixel(300, 60 + d, n % 2 == 1);
    }
  });
}

BENCHMARK(WindowFrameSunTurn)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowFrameWhole)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WindowFrameTwoRows)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace soltraza::display
