// The costs of the graphics primitives the programs use most: the chart
// snapshot put back over a cleared screen, a map cell's tile, a long line
// and a station mark.
#include <benchmark/benchmark.h>

#include "common/screen/graphics.h"

namespace soltraza::screen {
namespace {

struct Scene {
  Scene() {
    screen.set_mode(Mode::graphics, 80);
    for (int i = 0; i < 40; ++i) graphics.line(0, i * 5, 639, 199 - i * 5, 1);
    for (int c = 1; c <= 80; ++c) screen.put_char(24, c, static_cast<std::uint8_t>('A' + c % 26), 0x07);
  }
  Screen screen;
  Graphics graphics{screen};
};

void BM_PutWholeScreenSnapshot(benchmark::State& state) {
  Scene scene;
  const auto chart = scene.graphics.get_image(0, 0, 639, 199);
  for (auto _ : state) {
    scene.graphics.clear();
    scene.graphics.put_image(0, 0, chart, PutMode::exclusive_or);
  }
}
BENCHMARK(BM_PutWholeScreenSnapshot);

// The chart's snapshot taken, and a column one pixel wide (the cursor's
// backing) off the byte grid.
void BM_GetWholeScreenSnapshot(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.graphics.get_image(0, 0, 639, 199));
}
BENCHMARK(BM_GetWholeScreenSnapshot);

void BM_GetCursorColumn(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.graphics.get_image(317, 41, 317, 164));
}
BENCHMARK(BM_GetCursorColumn);

void BM_PutMapTile(benchmark::State& state) {
  Scene scene;
  const auto tile = scene.graphics.get_image(0, 0, 25, 10);
  for (auto _ : state) scene.graphics.put_image(318, 66, tile, PutMode::inclusive_or);
}
BENCHMARK(BM_PutMapTile);

void BM_LineAcrossTheScreen(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.graphics.line(0, 0, 639, 199, 1, 0xCCCC);
}
BENCHMARK(BM_LineAcrossTheScreen);

void BM_StationMark(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.graphics.circle(318, 66, 6, 1);
    scene.graphics.circle(318, 66, 12, 1);
  }
}
BENCHMARK(BM_StationMark);

}  // namespace
}  // namespace soltraza::screen
