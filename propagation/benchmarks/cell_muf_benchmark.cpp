// The 300 cells of one map, in the map's grid order, and beside them the
// libm calls those cells make, by themselves: the same functions with the
// same arguments, recorded from the cell model by cell_muf_libm_recorder and
// called here in tight loops, one function after the other. The ratio of the
// two is the cost of the model beyond its libm calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "propagation/benchmarks/cell_muf_map.h"

namespace soltraza::propagation {
namespace {

void BM_CellMufMap(benchmark::State& bench) {
  CellMufState state;
  const std::vector<CellQuery> queries = cell_muf_map_queries(static_cast<float>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(cell_muf_map(state, queries));
  bench.SetItemsProcessed(bench.iterations() * 300);
}
BENCHMARK(BM_CellMufMap)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CellMufMapInStep(benchmark::State& bench) {
  CellMufState state;
  const std::vector<CellQuery> queries = cell_muf_map_queries(static_cast<float>(bench.range(0)));
  std::vector<float> values;
  for (auto _ : bench) benchmark::DoNotOptimize(cell_muf_map_in_step(state, queries, values));
  bench.SetItemsProcessed(bench.iterations() * 300);
}
BENCHMARK(BM_CellMufMapInStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The arguments of the calls of one map, by function.
struct LibmCalls {
  std::map<std::string, std::vector<float>> one;  // sinf, cosf, tanf, atanf, expf, sqrtf, sincosf
  std::vector<std::pair<float, float>> pow;       // powf
  std::size_t count = 0;
};

LibmCalls read_calls(int path) {
  std::ifstream in(std::string(SOLTRAZA_CELL_MUF_CALLS) + "-" + std::to_string(path) + ".txt");
  if (!in) throw std::runtime_error("no recorded libm calls; build cell_muf_libm_calls");
  LibmCalls calls;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, a, b;
    fields >> name >> a >> b;
    const float x = std::strtof(a.c_str(), nullptr);
    if (name == "powf") {
      calls.pow.emplace_back(x, std::strtof(b.c_str(), nullptr));
    } else {
      calls.one[name].push_back(x);
    }
    ++calls.count;
  }
  return calls;
}

void BM_CellMufMapLibmCalls(benchmark::State& bench) {
  const LibmCalls calls = read_calls(static_cast<int>(bench.range(0)));
  const auto of = [&](const char* name) -> const std::vector<float>& {
    static const std::vector<float> none;
    const auto it = calls.one.find(name);
    return it == calls.one.end() ? none : it->second;
  };
  const std::vector<float>& sin_args = of("sinf");
  const std::vector<float>& cos_args = of("cosf");
  const std::vector<float>& tan_args = of("tanf");
  const std::vector<float>& atan_args = of("atanf");
  const std::vector<float>& exp_args = of("expf");
  const std::vector<float>& sqrt_args = of("sqrtf");
  const std::vector<float>& sincos_args = of("sincosf");
  for (auto _ : bench) {
    float sum = 0.0f;
    for (const float x : sin_args) sum += ::sinf(x);
    for (const float x : cos_args) sum += ::cosf(x);
    for (const float x : tan_args) sum += ::tanf(x);
    for (const float x : atan_args) sum += ::atanf(x);
    for (const float x : exp_args) sum += ::expf(x);
    for (const float x : sqrt_args) sum += ::sqrtf(x);
    for (const float x : sincos_args) {
      float s = 0.0f, c = 0.0f;
      ::sincosf(x, &s, &c);
      sum += s + c;
    }
    for (const auto& [x, y] : calls.pow) sum += ::powf(x, y);
    benchmark::DoNotOptimize(sum);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(calls.count));
  bench.counters["calls"] = static_cast<double>(calls.count);
}
BENCHMARK(BM_CellMufMapLibmCalls)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace soltraza::propagation
