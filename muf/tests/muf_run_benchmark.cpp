// A whole run of muf in the headless display, from the title picture to the
// chart of Madrid - New York (15 December, R 100) with its result lines (the process started,
// the entries typed, the map, the 25 hour steps, the chart, the end).
#include <benchmark/benchmark.h>

#include "common/testing/headless_run.h"
#include "muf/tests/muf_fixture.h"

namespace {

void BM_MufRunToTheChart(benchmark::State& state) {
  soltraza::testing::HeadlessSession session("muf");
  soltraza::muf_test::put_station_files(session);
  const std::string keys = soltraza::muf_test::skip_title + "\n12\n15\n100\n1\nK\n\n";
  for (auto _ : state) {
    if (session.run(keys) != 0) state.SkipWithError("muf did not end cleanly");
  }
}
BENCHMARK(BM_MufRunToTheChart)->Unit(benchmark::kMillisecond);

}  // namespace
