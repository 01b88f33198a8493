// make_pictures COASTLINES DATA_DIR: draws the pictures supplied with the
// suite and writes them as screen-image files into DATA_DIR (MAPA.MUF,
// mapab.pic, MUF.PRE, MUF.hlp), with a dump and a PNG of each, loaded back
// from its file, in DATA_DIR/previews.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/display/dump.h"
#include "common/render/png.h"
#include "common/screen/image_file.h"
#include "tools/pictures/pictures.h"

namespace {
namespace fs = std::filesystem;
using soltraza::screen::Mode;
using soltraza::screen::Screen;

constexpr std::uint16_t text_screen_bytes = 80 * 25 * 2;

// Writes the picture, then loads the file into a fresh screen of its mode
// and writes the dump and the PNG of what it shows.
void write_picture(const Screen& picture, const fs::path& data, const std::string& name, std::uint16_t length) {
  if (!soltraza::screen::write_image_file(data / name, picture, 0, length))
    throw std::runtime_error("cannot write " + (data / name).string());
  std::ifstream in(data / name, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Screen shown;
  shown.set_mode(picture.mode(), 80);
  shown.set_display_colour(7);
  soltraza::screen::load_image_bytes(shown, bytes);
  const fs::path previews = data / "previews";
  fs::create_directories(previews);
  soltraza::display::write_dump(shown, 0, previews, name);
  if (shown.mode() == Mode::text) soltraza::render::write_screen_png(shown, previews / (name + ".png"));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_pictures COASTLINES DATA_DIR\n");
    return 2;
  }
  try {
    const auto coastlines = soltraza::pictures::read_coastlines(argv[1]);
    const fs::path data = argv[2];
    Screen s;
    soltraza::pictures::draw_world_map(s, coastlines);
    write_picture(s, data, "MAPA.MUF", soltraza::screen::video_memory_bytes);
    write_picture(s, data, "mapab.pic", soltraza::screen::video_memory_bytes);
    soltraza::pictures::draw_title_picture(s, coastlines);
    write_picture(s, data, "MUF.PRE", soltraza::screen::video_memory_bytes);
    soltraza::pictures::draw_help_screen(s);
    write_picture(s, data, "MUF.hlp", text_screen_bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
