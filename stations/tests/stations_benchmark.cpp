// LATLONG read into the table of the search, and the search itself: a
// typed prefix, a full call, a listed call, a portable call, and the text
// that only the end record begins.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "stations/call_search.h"
#include "stations/station_table.h"

namespace {

using soltraza::stations::StationTable;

const std::filesystem::path supplied_dir = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";

void BM_LoadTheSuppliedTable(benchmark::State& state) {
  for (auto _ : state) {
    const StationTable table(supplied_dir);
    benchmark::DoNotOptimize(table.size());
  }
}
BENCHMARK(BM_LoadTheSuppliedTable)->Unit(benchmark::kMicrosecond);

void BM_Search(benchmark::State& state, const char* text) {
  static const StationTable table(supplied_dir);
  for (auto _ : state) {
    soltraza::stations::DxSearch search(table, text);
    soltraza::stations::PrefixRecord rec;
    benchmark::DoNotOptimize(search.next_offer(rec));
  }
}
BENCHMARK_CAPTURE(BM_Search, typed_prefix, "EA8")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Search, full_call, "IU3JDN")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Search, listed_call, "KC4USV")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Search, portable_call, "DL1ABC/EA8")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Search, last_record, "ZZZ")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Search, one_character, "Q")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Search, long_text,
                  "ZZZQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
