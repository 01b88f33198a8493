// The 300 cells of one map, in the map's grid order.
#include <benchmark/benchmark.h>

#include "propagation/cell_muf.h"

namespace {
void BM_CellMufMap(benchmark::State& bench) {
  soltraza::propagation::CellMufState state;
  soltraza::propagation::CellQuery q;
  q.lat_station_deg = 40.4f;
  q.lon_station_deg = 3.7f;
  q.month = 12.0f;
  q.day = 21.0f;
  q.local_time_h = 11.75f;
  q.wolf = 105.0f;
  q.path = static_cast<float>(bench.range(0));
  for (auto _ : bench) {
    float sum = 0.0f;
    for (float lat = -89.99f; lat <= 90.0f; lat += 15.0f) {
      for (int i = 0; i < 25; ++i) {
        q.lat_cell_deg = lat;
        q.lon_cell_deg = 180.0f - 15.0f * static_cast<float>(i);
        sum += soltraza::propagation::cell_muf(state, q);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  bench.SetItemsProcessed(bench.iterations() * 300);
}
BENCHMARK(BM_CellMufMap)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}  // namespace
