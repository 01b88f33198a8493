// libFuzzer target: the display variables (SOLTRAZA_DISPLAY, _CLOCK, _KEYS,
// _DUMP) and the F10 time text, any bytes each, are taken or refused with
// one line and no crash. A clock taken is shown again as it was written; a
// time of day taken is taken again as shown and leaves the date alone.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/display/environment.h"
#include "common/testing/scripted_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza;
  // Five texts, apart at zero bytes.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 5) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  parts.resize(5);
  const char* names[] = {"SOLTRAZA_DISPLAY", "SOLTRAZA_CLOCK", "SOLTRAZA_KEYS", "SOLTRAZA_DUMP"};
  for (int i = 0; i < 4; ++i) ::setenv(names[i], parts[static_cast<std::size_t>(i)].c_str(), 1);
  try {
    const display::Settings settings = display::read_settings();
    if (settings.clock_start && display::clock_text(*settings.clock_start) != parts[1]) __builtin_trap();
  } catch (const display::EnvironmentError& e) {
    if (std::string(e.what()).find('\n') != std::string::npos) __builtin_trap();
  }

  // F10: the time of day from a text.
  const auto start = display::parse_clock_text("12-21-1994 10:00:00");
  testing::ScriptedDisplay keys("", *start);
  screen::Screen screen;
  console::Console con(keys, screen);
  const std::string date = con.date_text();
  if (con.set_time(parts[4])) {
    const std::string shown = con.time_text();
    if (!con.set_time(shown) || con.time_text() != shown || con.date_text() != date) __builtin_trap();
  }
  return 0;
}
