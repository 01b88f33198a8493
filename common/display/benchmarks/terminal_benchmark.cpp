// The cost of the terminal display when nothing changes: a program waiting
// at a prompt (text) or at a graphics screen polls the keyboard about a
// thousand times a second. Counts the bytes written to the terminal and the
// processor time for each second of such waiting; the cost of drawing a
// changed screen; and the bytes of a ticking clock at a graphics screen.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#include "common/display/terminal_display.h"
#include "common/display/terminal_render.h"
#include "common/screen/font8x8.h"
#include "common/screen/graphics.h"
#include "common/screen/image_file.h"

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

// A graphics screen drawn again after a change of a pixel, as the display
// does it (the cells made again only about the change): the frame of cells
// and the bytes of the changes.
void BM_TerminalGraphicsChange(benchmark::State& state) {
  screen::Screen s;
  graphics_screen(s);
  TerminalRenderer renderer;
  GraphicsCells cache;
  std::string out;
  renderer.render(frame_of(s, CellSymbols::braille, {80, 25}, 0, &cache), {80, 25}, out);
  int x = 0;
  for (auto _ : state) {
    s.set_pixel(x % 640, 100, !s.pixel(x % 640, 100));
    ++x;
    out.clear();
    renderer.render(frame_of(s, CellSymbols::braille, {80, 25}, 0, &cache), {80, 25}, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TerminalGraphicsChange);

// The cells of a whole map shaded as orbica shades it (the map picture and
// 12 x 25 tiles of the four patterns, the full block inverting), read from
// nothing in a terminal with colours: what a first picture of the map or a
// redraw of all of it costs.
void BM_TerminalShadedMapFrame(benchmark::State& state) {
  screen::Screen s;
  s.set_mode(screen::Mode::graphics, 80);
  s.set_display_colour(7);
  std::ifstream in(std::string(SOLTRAZA_SOURCE_DIR) + "/data/mapab.pic", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  auto memory = s.memory();
  for (std::size_t i = 0; i + 7 < image.size() && i < memory.size(); ++i)
    memory[i] = static_cast<std::uint8_t>(image[i + 7]);
  const std::uint8_t glyphs[4] = {':', 176, 177, 219};
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 25; ++col) {
      const std::uint8_t glyph = glyphs[(row + col / 3) % 4];
      const int x0 = 7 + col * 25, y0 = 7 + row * 32 / 3;
      for (int dy = 0; dy < 11; ++dy)
        for (int dx = 0; dx < 26; ++dx) {
          const bool bit = (screen::glyph(glyph)[static_cast<std::size_t>(dy % 8)] >> (7 - dx % 8)) & 1;
          const int x = x0 + dx, y = y0 + dy;
          if (x < 640 && bit) s.set_pixel(x, y, glyph == 219 ? !s.pixel(x, y) : true);
        }
    }
  s.touch();
  for (auto _ : state) {
    GraphicsCells cache;
    benchmark::DoNotOptimize(frame_of(s, {CellSymbols::braille, true}, {80, 25}, 0, &cache).cells.data());
  }
}
BENCHMARK(BM_TerminalShadedMapFrame)->Unit(benchmark::kMillisecond);

// The chart of muf waiting at its prompt with the clock running: each
// second the clock (row 2, columns 65-72) is printed again, and the display
// is refreshed and the keyboard polled between. Counts the bytes written to
// the terminal for each second of the clock: as text cells, and as sixel
// pictures in a terminal that answers that it shows them.
void print_clock(screen::Screen& s, int second) {
  const unsigned t = static_cast<unsigned>(second) % 36000;
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", 13 + t / 3600 % 10, t / 60 % 60, t % 60);
  for (int i = 0; i < 8; ++i) s.put_char(2, 65 + i, static_cast<std::uint8_t>(text[i]), 0x07);
}

// A terminal of 80 columns on a pseudo terminal, with a size in pixels: it
// drains the output and answers the device attributes query (with sixel
// graphics or without). One row more where it shows sixel, so that a
// picture of 25 rows leaves the cursor on the screen.
class AnsweringTerminal {
 public:
  explicit AnsweringTerminal(bool sixel) {
    winsize size{};
    size.ws_row = sixel ? 26 : 25;
    size.ws_col = 80;
    size.ws_xpixel = 80 * 10;
    size.ws_ypixel = static_cast<unsigned short>(size.ws_row * 20);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      master_ = slave_ = -1;
      return;
    }
    answering_ = std::thread([master = master_, sixel] {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(master, buffer, sizeof buffer)) > 0) {
        if (std::string_view(buffer, static_cast<std::size_t>(n)).find("\x1b[c") == std::string_view::npos) continue;
        const std::string_view answer = sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
        if (::write(master, answer.data(), answer.size()) < 0) return;
      }
    });
  }
  // The display's side closed first, so that the answering thread reads the
  // end and stops.
  ~AnsweringTerminal() {
    if (slave_ < 0) return;
    close(slave_);
    answering_.join();
    close(master_);
  }
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  bool opened() const { return slave_ >= 0; }
  int slave() const { return slave_; }

 private:
  int master_ = -1, slave_ = -1;
  std::thread answering_;
};

// A program's wait of a while: refreshes and key polls that find nothing.
void wait_a_little(TerminalDisplay& display, screen::Screen& s, std::chrono::milliseconds how_long) {
  const auto until = std::chrono::steady_clock::now() + how_long;
  while (std::chrono::steady_clock::now() < until) {
    display.refresh(s);
    benchmark::DoNotOptimize(display.poll_key(s));
  }
}

void chart_clock(benchmark::State& state, bool sixel) {
  AnsweringTerminal terminal(sixel);
  if (!terminal.opened()) {
    state.SkipWithError("no pseudo terminal");
    return;
  }
  {
    screen::Screen s;
    graphics_screen(s);
    TerminalDisplay display(Settings{}, terminal.slave(), terminal.slave());
    int second = 0;
    print_clock(s, second);
    wait_a_little(display, s, std::chrono::milliseconds(400));  // the answer, the first picture
    double bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
      const auto bytes_before = display.bytes_written();
      for (int tick = 0; tick < 20; ++tick) {
        print_clock(s, ++second);
        // Pictures are sent at most every 50 ms.
        wait_a_little(display, s, std::chrono::milliseconds(60));
      }
      bytes += static_cast<double>(display.bytes_written() - bytes_before);
      seconds += 20;
    }
    state.counters["bytes_per_clock_second"] = bytes / seconds;
    display.finish(s, 0);
  }
}

// orbica at its map, nobody typing: the world map, and every 150 ms the
// station's circles put out and drawn again and the sun's rays turned, as
// its command loop does (the sun blinks about three times a second). Counts
// the bytes written to the terminal a second, as text cells and as sixel
// pictures.
void map_blink(benchmark::State& state, bool sixel) {
  AnsweringTerminal terminal(sixel);
  if (!terminal.opened()) {
    state.SkipWithError("no pseudo terminal");
    return;
  }
  {
    screen::Screen s;
    s.set_mode(screen::Mode::graphics, 80);
    screen::load_image_file(s, std::string(SOLTRAZA_SOURCE_DIR) + "/data", "mapab.pic");
    screen::Graphics g(s);
    const int station_x = 318, station_y = 66, sun_x = 402, sun_y = 118;
    int phase = 0;
    const auto turn = [&] {
      g.circle(station_x, station_y, 6, 0);
      g.circle(station_x, station_y, 12, 0);
      g.circle(station_x, station_y, 6, 1);
      g.circle(station_x, station_y, 12, 1);
      g.circle(sun_x, sun_y, 3, 0);
      g.circle(sun_x, sun_y, 4, phase);
      g.line(sun_x + 10, sun_y, sun_x - 10, sun_y, phase);
      g.line(sun_x, sun_y + 5, sun_x, sun_y - 5, phase);
      g.line(sun_x + 7, sun_y + 4, sun_x - 7, sun_y - 4, phase);
      g.line(sun_x - 7, sun_y + 4, sun_x + 7, sun_y - 4, phase);
      phase = 1 - phase;
    };
    TerminalDisplay display(Settings{}, terminal.slave(), terminal.slave());
    turn();
    wait_a_little(display, s, std::chrono::milliseconds(400));  // the answer, the first picture
    double bytes = 0, seconds = 0, cpu = 0;
    for (auto _ : state) {
      const auto bytes_before = display.bytes_written();
      const double cpu_before = cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      // orbica's loop: a key poll, the turn, a pause of 150 ms.
      for (int tick = 0; tick < 20; ++tick) {
        benchmark::DoNotOptimize(display.poll_key(s));
        turn();
        display.pause(std::chrono::milliseconds(150), s);
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu += cpu_seconds() - cpu_before;
      bytes += static_cast<double>(display.bytes_written() - bytes_before);
    }
    state.counters["bytes_per_s"] = bytes / seconds;
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    display.finish(s, 0);
  }
}

void BM_TerminalMapBlinkText(benchmark::State& state) { map_blink(state, false); }
void BM_TerminalMapBlinkSixel(benchmark::State& state) { map_blink(state, true); }
BENCHMARK(BM_TerminalMapBlinkText)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminalMapBlinkSixel)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TerminalChartClockText(benchmark::State& state) { chart_clock(state, false); }
void BM_TerminalChartClockSixel(benchmark::State& state) { chart_clock(state, true); }
BENCHMARK(BM_TerminalChartClockText)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminalChartClockSixel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace soltraza::display
