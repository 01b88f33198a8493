// A whole run of muf in the headless display, from the title picture to the
// chart of Madrid - New York (15 December, R 100) with its result lines (the process started,
// the entries typed, the map, the 25 hour steps, the chart, the end).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// The DX dialogue with the supplied LATLONG: muf to the prefix question, and
// to the offer of a full call (the table read at the first search, the call
// found, the offer drawn); the two apart are what a full call costs there.
std::string supplied(const char* name) {
  std::ifstream in(std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_MufDxDialogue(benchmark::State& state) {
  soltraza::testing::HeadlessSession session("muf");
  for (const char* name : {"LATLONG", "QTH.DAT", "WOLF"}) session.put_file(name, supplied(name));
  const std::string to_question = soltraza::muf_test::skip_title + "\n12\n15\n100\n1\n";
  const std::string keys = state.range(0) == 0 ? to_question : to_question + "IU3JDN\n";
  for (auto _ : state) {
    if (session.run(keys) != 0) state.SkipWithError("muf did not end cleanly");
  }
}
BENCHMARK(BM_MufDxDialogue)->Arg(0)->Arg(1)->ArgNames({"full_call"})->Unit(benchmark::kMillisecond);

}  // namespace
