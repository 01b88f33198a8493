// The cost of the PNG of a graphics screen (the map of the supplied
// pictures) and of a text screen in all 16 colours.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "common/render/png.h"
#include "common/screen/image_file.h"

namespace soltraza::render {
namespace {

void BM_GraphicsScreenPng(benchmark::State& state) {
  screen::Screen s;
  s.set_mode(screen::Mode::graphics, 80);
  screen::load_image_file(s, std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data", "mapab.pic");
  s.set_display_colour(7);
  for (auto _ : state) benchmark::DoNotOptimize(screen_png(s));
}
BENCHMARK(BM_GraphicsScreenPng)->Unit(benchmark::kMicrosecond);

void BM_TextScreenPng(benchmark::State& state) {
  screen::Screen s;
  for (int r = 1; r <= screen::rows; ++r)
    for (int c = 1; c <= 80; ++c)
      s.put_char(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), screen::make_attribute(r % 16, c % 8, false));
  for (auto _ : state) benchmark::DoNotOptimize(screen_png(s));
}
BENCHMARK(BM_TextScreenPng)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace soltraza::render
