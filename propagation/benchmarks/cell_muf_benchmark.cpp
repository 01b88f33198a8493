// The 300 cells of one map, in the map's grid order, one after the other.
#include <benchmark/benchmark.h>

#include <vector>

#include "propagation/benchmarks/cell_muf_map.h"

namespace soltraza::propagation {
namespace {

void BM_CellMufMap(benchmark::State& bench) {
  CellMufState state;
  const std::vector<CellQuery> queries = cell_muf_map_queries(bench.range(0) == 2 ? Path::long_path : Path::short_path);
  for (auto _ : bench) benchmark::DoNotOptimize(cell_muf_map(state, queries));
  bench.SetItemsProcessed(bench.iterations() * 300);
}
BENCHMARK(BM_CellMufMap)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace soltraza::propagation
