// libFuzzer target: line input and numeric input take any keys (ordinary
// and extended, at any place of either text mode) without a crash, and the
// cursor never leaves the screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/console/console.h"
#include "common/testing/scripted_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza;
  if (size < 3) return 0;
  const std::string keys(reinterpret_cast<const char*>(data) + 3, size - 3);
  testing::ScriptedDisplay display(keys);
  screen::Screen screen;
  console::Console con(display, screen);
  const int columns = data[0] & 1 ? 40 : 80;
  con.text_mode(columns);
  try {
    con.locate(1 + data[1] % 25, 1 + data[2] % columns);
    for (int n = 0; n < 64; ++n) {
      if (n % 2 == 0) {
        (void)con.input_line("? ");
      } else {
        (void)con.input_number("N", data[0] & 2);
      }
      if (screen.cursor_row() < 1 || screen.cursor_row() > 25 || screen.cursor_col() < 1 ||
          screen.cursor_col() > columns)
        __builtin_trap();
    }
  } catch (const console::ProgramEnd&) {
  } catch (const Fault&) {
  }
  return 0;
}
