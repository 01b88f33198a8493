// Any bytes as a screen-image file: the loader either refuses them or
// copies into video memory only, and nothing else of the screen changes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/screen/image_file.h"
#include "common/text/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza::screen;
  for (const Mode mode : {Mode::text, Mode::graphics}) {
    auto screen = std::make_unique<Screen>();
    screen->set_mode(mode, 80);
    screen->put_char(25, 80, 'Z', 0x07);
    std::size_t copied = 0;
    try {
      copied = load_image_bytes(*screen, std::span<const std::uint8_t>(data, size));
    } catch (const soltraza::Fault&) {
    }
    if (copied > video_memory_bytes || screen->mode() != mode || screen->columns() != 80 || screen->cursor_row() != 1 ||
        screen->cursor_col() != 1)
      std::abort();
  }
  return 0;
}
