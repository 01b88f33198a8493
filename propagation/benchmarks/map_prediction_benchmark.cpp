// Whole maps as a front end computes them: one map, and the 24 maps of a day
// (what `soltraza mapa` gives for each hour), each from what the one before
// left.
#include <benchmark/benchmark.h>

#include "propagation/map_prediction.h"

namespace soltraza::propagation {
namespace {

MapInputs madrid_in_december() {
  MapInputs in;
  in.lat_station_deg = 40.4f;
  in.lon_station_deg = 3.7f;
  in.month = 12.0f;
  in.day = 21.0f;
  in.hour_utc = 10.0f;
  in.wolf = 105.0f;
  return in;
}

void BM_PredictMap(benchmark::State& bench) {
  MapInputs in = madrid_in_december();
  in.path = bench.range(0) == 2 ? Path::long_path : Path::short_path;
  for (auto _ : bench) benchmark::DoNotOptimize(predict_map(in).cells);
}
BENCHMARK(BM_PredictMap)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PredictMapsOfADay(benchmark::State& bench) {
  MapInputs in = madrid_in_december();
  for (auto _ : bench) {
    MapCarry carry;
    for (int hour = 0; hour < 24; ++hour) {
      in.hour_utc = static_cast<float>(hour);
      const MapPrediction map = predict_map(in, carry);
      carry = map.carry();
      benchmark::DoNotOptimize(map.cells);
    }
  }
}
BENCHMARK(BM_PredictMapsOfADay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace soltraza::propagation
