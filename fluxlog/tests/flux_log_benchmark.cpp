// Reading and writing a flux log of many records.
#include <benchmark/benchmark.h>

#include <string>

#include "fluxlog/flux_log.h"

namespace soltraza::sfilog {
namespace {

// The fluxes cycle through 100 to 249 and the date is constant, so logs of different lengths hold
// the same kind of lines.
FluxLog make_log(long records) {
  FluxLog log;
  for (long i = 0; i < records; ++i) log.add(100.0f + static_cast<float>(i % 150), "12-21-1994");
  return log;
}

void BM_ReadLog(benchmark::State& state) {
  // The text is made once, outside the loop, so writing it is not part of the reading time.
  const std::string bytes = log_text(make_log(state.range(0)));
  for (auto _ : state) {
    // Reading uses the reader up, so a new one is needed for each pass, as is an empty log.
    auto reader = files::FieldReader::from_bytes(bytes);
    FluxLog log;
    // One record serves all reads; its date is moved into the log, so the next read has to fill it
    // again.
    LogRecord record;
    while (read_log_record(reader, record)) log.add(record.flux, std::move(record.date));
    benchmark::DoNotOptimize(log.count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
// Sizes from a thousand to a million show whether the time grows in step with the records.
BENCHMARK(BM_ReadLog)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_WriteLog(benchmark::State& state) {
  const FluxLog log = make_log(state.range(0));
  for (auto _ : state) {
    const std::string bytes = log_text(log);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteLog)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace soltraza::sfilog
