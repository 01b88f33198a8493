// One whole computation of a circuit: the preparation and the 25 hour steps.
#include <benchmark/benchmark.h>

#include "propagation/hour_model.h"
#include "propagation/tests/circuit_of.h"

namespace soltraza::propagation {
namespace {

// Madrid to New York in degrees, west longitudes positive.
Circuit example_circuit(Path path) { return circuit_of(40.4f, 3.7f, 40.7f, 74.0f, path); }

void hour_model_of_a_circuit(benchmark::State& run, Path path) {
  for (auto _ : run) {
    // Circuit, state and tables are built anew in each pass, so no pass starts from values the
    // last one left; building them counts in the measured time.
    Circuit c = example_circuit(path);
    prepare_circuit(c);
    ModelState state;
    HourTables tables;
    hour_model(state, c, tables);
    // Nothing else reads the tables, so without this the optimiser could drop the work.
    benchmark::DoNotOptimize(tables);
  }
}

void BM_HourModelShortPath(benchmark::State& run) { hour_model_of_a_circuit(run, Path::short_path); }
void BM_HourModelLongPath(benchmark::State& run) { hour_model_of_a_circuit(run, Path::long_path); }
BENCHMARK(BM_HourModelShortPath);
BENCHMARK(BM_HourModelLongPath);

}  // namespace
}  // namespace soltraza::propagation
