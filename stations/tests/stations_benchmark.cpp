// The DX search through the supplied prefix table: to its last record (the
// end record, offered for ZZZ), and a long text that only the end record
// begins to meet (read twice to the end: once for the text, once more for
// its beginning ZZZ).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "stations/station_files.h"

namespace {

const std::filesystem::path supplied_dir = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";

void search(benchmark::State& state, const char* text) {
  std::filesystem::current_path(supplied_dir);
  for (auto _ : state) {
    soltraza::stations::PrefixSearch search(text);
    soltraza::stations::PrefixRecord rec;
    benchmark::DoNotOptimize(search.next_offer(rec));
  }
}

void BM_SearchToTheLastRecord(benchmark::State& state) { search(state, "ZZZ"); }
BENCHMARK(BM_SearchToTheLastRecord)->Unit(benchmark::kMillisecond);

void BM_SearchForALongTextThatOnlyTheEndRecordBegins(benchmark::State& state) {
  search(state, "ZZZQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ");
}
BENCHMARK(BM_SearchForALongTextThatOnlyTheEndRecordBegins)->Unit(benchmark::kMillisecond);

}  // namespace
