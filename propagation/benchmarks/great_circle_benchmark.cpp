// Tracing the two great circles of the circuit map: the path and the terminator.
#include <benchmark/benchmark.h>

#include "propagation/great_circle.h"

namespace soltraza::propagation {
namespace {

// Sums the coordinates of the points a trace delivers, so the timing includes no drawing and the
// result still depends on the traced points.
class CountedPolyline : public PolylineSink {
 public:
  void first_point(ScreenPoint point) override { sum_ += point.x + point.y; }
  void line_to(ScreenPoint point) override { sum_ += point.x + point.y; }
  long sum_ = 0;
};

void BM_PathTrace(benchmark::State& run) {
  for (auto _ : run) {
    // Plane, state and sink are built anew in each pass, so none starts from what the previous
    // trace left in them.
    GreatCircle plane;
    TraceState state;
    CountedPolyline line;
    path_plane(plane, 40.0f, 4.0f, 41.0f, 74.0f);
    trace_great_circle(plane, NodeSnap::snap, state, line);
    benchmark::DoNotOptimize(line.sum_);
  }
}
BENCHMARK(BM_PathTrace);

void BM_TerminatorTrace(benchmark::State& run) {
  for (auto _ : run) {
    SunPosition sun;
    GreatCircle plane;
    TraceState state;
    CountedPolyline line;
    float minutes = 30.0f;
    // Must come first: the plane below is built from the declination and equation of time held in
    // sun. Its cost is timed too.
    sun_position(sun, 12.0f, 15.0f);
    terminator_plane(plane, sun.declination_deg, sun.equation_of_time_min, 14.0f, minutes);
    trace_great_circle(plane, NodeSnap::snap, state, line);
    benchmark::DoNotOptimize(line.sum_);
  }
}
BENCHMARK(BM_TerminatorTrace);

}  // namespace
}  // namespace soltraza::propagation
