// A whole map in the headless display: its prediction, then the drawing of
// tiles, map image, sun and boundary, marks, legend, panel and the 300 cells,
// of the short path (1), the long path (2), or each in turn (3).
// The maps in turn in the window of a virtual X server, each shown as
// orbica's command loop shows it once drawn: what the window adds to the
// drawing is the difference from the headless 3 (both in processor time of
// the whole process).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "common/console/console.h"
#include "common/display/headless.h"
#include "common/display/tests/window_virtual_x.h"
#include "common/display/window.h"
#include "map/draw_map.h"

namespace {
soltraza::orbica::MapRun madrid_map() {
  soltraza::orbica::MapRun run;
  auto& s = run.session;
  s.station_label = "EA4XX";
  s.lat_station_deg = 40.4f;
  s.lon_station_deg = 3.7f;
  s.month = 12.0f;
  s.day = 21.0f;
  s.hour_utc = 10.0f;
  s.wolf = 105.0f;
  return run;
}

// The path of the map of the iteration.
soltraza::propagation::Path path_of(const benchmark::State& bench, long iteration) {
  const auto which = bench.range(0) == 3 ? 1 + iteration % 2 : bench.range(0);
  return which == 2 ? soltraza::propagation::Path::long_path : soltraza::propagation::Path::short_path;
}

void BM_DrawMap(benchmark::State& bench) {
  soltraza::display::Settings settings;
  settings.display = "headless";
  soltraza::display::HeadlessDisplay display(settings, "orbica");
  soltraza::screen::Screen screen;
  soltraza::console::Console con(display, screen);
  auto run = madrid_map();
  long n = 0;
  for (auto _ : bench) {
    run.session.path = path_of(bench, n++);
    soltraza::orbica::show_map(con, run);
    benchmark::DoNotOptimize(screen.generation());
  }
}
BENCHMARK(BM_DrawMap)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The map drawn in the window, then the command loop's first pause, by whose
// end the window shows what was drawn.
void BM_DrawMapInWindow(benchmark::State& bench) {
  static const soltraza::display::testing::VirtualX x;
  if (x.display().empty()) {
    bench.SkipWithError("Xvfb did not start");
    return;
  }
  setenv("DISPLAY", x.display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  auto display = soltraza::display::make_window_display(soltraza::display::Settings{}, "orbica");
  if (!display) {
    bench.SkipWithError("no window: the build has no window display");
    return;
  }
  soltraza::screen::Screen screen;
  soltraza::console::Console con(*display, screen);
  auto run = madrid_map();
  long n = 0;
  for (auto _ : bench) {
    run.session.path = path_of(bench, n++);
    soltraza::orbica::show_map(con, run);
    con.pause_ms(1);
    benchmark::DoNotOptimize(screen.generation());
  }
  display->finish(soltraza::screen::Screen{}, 0);
}
BENCHMARK(BM_DrawMapInWindow)->Arg(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}  // namespace
