// The cost of the terminal display when nothing changes: a program waiting
// at a prompt (text) or at a graphics screen polls the keyboard about a
// thousand times a second. Counts the bytes written to the terminal and the
// processor time for each second of such waiting; and the cost of drawing
// a changed screen.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <ctime>
#include <thread>

#include "common/display/terminal_display.h"
#include "common/display/terminal_render.h"

namespace soltraza::display {
namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void text_prompt(screen::Screen& s) {
  const char* title = "CALCULO DE LA FRECUENCIA OPTIMA MEDIA HASTA 6.000 KMS.";
  for (int i = 0; title[i]; ++i) s.put_char(3, 12 + i, static_cast<std::uint8_t>(title[i]), 0x0F);
  s.set_cursor(8, 66);
  s.set_cursor_visible(true);
}

void graphics_screen(screen::Screen& s) {
  s.set_mode(screen::Mode::graphics, 80);
  for (int x = 0; x < 640; ++x) {
    s.set_pixel(x, 0, true);
    s.set_pixel(x, 199, true);
    s.set_pixel(x, (x * 7) % 200, true);
  }
  for (int c = 1; c <= 20; ++c) s.put_char(24, c, static_cast<std::uint8_t>('A' + c), 0x07);
}

// One second of a program's wait: key polls that find nothing, with the
// refresh the console does before each, on a pseudo terminal whose output
// a reader drains.
void idle(benchmark::State& state, void (*prepare)(screen::Screen&)) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo terminal");
    return;
  }
  std::thread reader([master] {
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
  });
  {
    screen::Screen s;
    prepare(s);
    TerminalDisplay display(Settings{}, slave, slave);
    display.refresh(s);
    double cpu = 0;
    double bytes = 0;
    double seconds = 0;
    double polls = 0;
    for (auto _ : state) {
      const auto bytes_before = display.bytes_written();
      const double cpu_before = cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        display.refresh(s);
        benchmark::DoNotOptimize(display.poll_key(s));
        ++polls;
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu += cpu_seconds() - cpu_before;
      bytes += static_cast<double>(display.bytes_written() - bytes_before);
    }
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["bytes_per_s"] = bytes / seconds;
    state.counters["polls_per_s"] = polls / seconds;
    display.finish(s, 0);
  }
  close(slave);
  close(master);
  reader.join();
}

void BM_TerminalIdlePrompt(benchmark::State& state) { idle(state, text_prompt); }
void BM_TerminalIdleGraphics(benchmark::State& state) { idle(state, graphics_screen); }
BENCHMARK(BM_TerminalIdlePrompt)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminalIdleGraphics)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole graphics screen drawn again after a change: the frame of cells
// and the bytes of the changes.
void BM_TerminalGraphicsChange(benchmark::State& state) {
  screen::Screen s;
  graphics_screen(s);
  TerminalRenderer renderer;
  std::string out;
  renderer.render(frame_of(s), {80, 25}, out);
  int x = 0;
  for (auto _ : state) {
    s.set_pixel(x % 640, 100, !s.pixel(x % 640, 100));
    ++x;
    out.clear();
    renderer.render(frame_of(s), {80, 25}, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TerminalGraphicsChange);

}  // namespace
}  // namespace soltraza::display
