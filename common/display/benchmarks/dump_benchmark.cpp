// The cost of one headless dump of the graphics screen (the text rows, the
// PBM and the PNG written to files), with the world map of the supplied
// pictures and a row of text on it, and of a text-mode dump.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/display/dump.h"
#include "common/screen/image_file.h"

namespace soltraza::display {
namespace {

struct DumpFolder {
  DumpFolder() : path(std::filesystem::temp_directory_path() / ("dump-benchmark-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~DumpFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

void BM_GraphicsDump(benchmark::State& state) {
  screen::Screen s;
  s.set_mode(screen::Mode::graphics, 80);
  screen::load_image_file(s, std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data", "mapab.pic");
  for (int c = 1; c <= 80; ++c) s.put_char(25, c, static_cast<std::uint8_t>('A' + c % 26), 0x07);
  s.set_display_colour(7);
  DumpFolder dir;
  for (auto _ : state) write_dump(s, 0, dir.path, "map");
}
BENCHMARK(BM_GraphicsDump)->Unit(benchmark::kMillisecond);

void BM_TextDump(benchmark::State& state) {
  screen::Screen s;
  for (int r = 1; r <= screen::rows; ++r)
    for (int c = 1; c <= 80; ++c)
      s.put_char(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), screen::make_attribute(r % 16, c % 8, false));
  DumpFolder dir;
  for (auto _ : state) write_dump(s, 0, dir.path, "table");
}
BENCHMARK(BM_TextDump)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace soltraza::display
