// A whole map in the headless display: its prediction, then the drawing of
// tiles, map image, sun and boundary, marks, legend, panel and the 300 cells.
#include <benchmark/benchmark.h>

#include "common/console/console.h"
#include "common/display/headless.h"
#include "map/draw_map.h"

namespace {
void BM_DrawMap(benchmark::State& bench) {
  soltraza::display::Settings settings;
  settings.display = "headless";
  soltraza::display::HeadlessDisplay display(settings, "orbica");
  soltraza::screen::Screen screen;
  soltraza::console::Console con(display, screen);
  soltraza::orbica::MapRun run;
  auto& s = run.session;
  s.station_label = "EA4XX";
  s.lat_station_deg = 40.4f;
  s.lon_station_deg = 3.7f;
  s.month = 12.0f;
  s.day = 21.0f;
  s.hour_utc = 10.0f;
  s.path = bench.range(0) == 2 ? soltraza::propagation::Path::long_path : soltraza::propagation::Path::short_path;
  s.wolf = 105.0f;
  for (auto _ : bench) {
    soltraza::orbica::show_map(con, run);
    benchmark::DoNotOptimize(screen.generation());
  }
}
BENCHMARK(BM_DrawMap)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}  // namespace
