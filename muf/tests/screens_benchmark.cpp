// How long the graphics screens of muf take to draw on the emulated screen:
// the band chart of Madrid - New York, the circuit map with its grey line,
// the sun marks with the chart snapshot, and one pass of the time cursor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/console/console.h"
#include "common/display/environment.h"
#include "common/display/headless.h"
#include "muf/chart.h"
#include "muf/circuit_map.h"
#include "muf/session.h"
#include "muf/sun_times.h"
#include "propagation/circuit_prediction.h"

namespace soltraza::muf {
namespace {

namespace fs = std::filesystem;

// A headless console in a folder of its own, with a map picture.
struct Bench {
  Bench() {
    dir = fs::temp_directory_path() / ("muf_screens_benchmark_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    old_dir = fs::current_path();
    fs::current_path(dir);
    std::string picture = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'};
    for (int i = 0; i < 16384; ++i) picture += static_cast<char>(i % 7 == 0 ? 0xF0 : 0x00);
    std::ofstream("MAPA.MUF", std::ios::binary) << picture;
    display::Settings settings;
    settings.display = "headless";
    settings.clock_start = display::parse_clock_text("12-15-1994 13:30:00");
    display = std::make_unique<display::HeadlessDisplay>(settings, "muf");
    con = std::make_unique<console::Console>(*display, screen);
    // Madrid to New York, 15 December, R = 100.
    s.local_call = "EA4";
    s.month = 12;
    s.day = 15;
    s.month_name = " DICIEMBRE";
    s.wolf = 100;
    s.path = short_path;
    s.dx_name = "K";
    s.sunrise_symbol = "\x02";
    s.sunset_symbol = "\x01";
    s.lat_local_deg = 40.4f;
    s.lon_local_deg = 3.7f;
    s.lat_dx_deg = 40.7f;
    s.lon_dx_deg = 74.0f;
    take_prediction(s, propagation::predict_circuit(circuit_inputs(s)));
  }
  ~Bench() {
    fs::current_path(old_dir);
    fs::remove_all(dir);
  }
  fs::path dir, old_dir;
  screen::Screen screen;
  std::unique_ptr<display::HeadlessDisplay> display;
  std::unique_ptr<console::Console> con;
  MufSession s;
};

void BM_DrawChart(benchmark::State& state) {
  Bench b;
  b.con->graphics_mode(80);
  for (auto _ : state) {
    b.s.pen_luf.column = b.s.pen_fot.column = b.s.pen_muf.column = 0;
    draw_chart(*b.con, b.s);
    benchmark::DoNotOptimize(b.screen.memory().data());
  }
}
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMicrosecond);

void BM_DrawMapScreen(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.s.map_loaded = false;
    b.s.trace_pass = false;
    draw_map_screen(*b.con, b.s);
    benchmark::DoNotOptimize(b.screen.memory().data());
  }
}
BENCHMARK(BM_DrawMapScreen)->Unit(benchmark::kMicrosecond);

void BM_SunMarksAndSnapshot(benchmark::State& state) {
  Bench b;
  draw_map_screen(*b.con, b.s);
  draw_chart(*b.con, b.s);
  for (auto _ : state) {
    b.s.chart_snapshot_taken = false;
    compute_sun_times(*b.con, b.s);
    benchmark::DoNotOptimize(b.s.chart_snapshot.bytes.data());
  }
}
BENCHMARK(BM_SunMarksAndSnapshot)->Unit(benchmark::kMicrosecond);

// One pass of the cursor without its pause of 250 counts (virtual time in
// the headless display): the old line put back, the new one drawn, the clock.
void BM_CursorPass(benchmark::State& state) {
  Bench b;
  b.con->graphics_mode(80);
  draw_chart(*b.con, b.s);
  read_clock_hour(*b.con, b.s);
  std::string key;
  for (auto _ : state) {
    draw_cursor(*b.con, b.s, key);
    benchmark::DoNotOptimize(b.screen.memory().data());
  }
}
BENCHMARK(BM_CursorPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace soltraza::muf
