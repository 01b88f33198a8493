// libFuzzer target: EMU holding any bytes is read by muf's start-up without
// a crash, and only the words ON and on turn the graphics text screens on.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/console/console.h"
#include "common/testing/scripted_display.h"
#include "muf/entry.h"
#include "muf/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool in_folder = [] {
    const auto f = std::filesystem::temp_directory_path() / ("fuzz_emu_file." + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    std::filesystem::current_path(f);
    // Removed again when the fuzzer ends.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::current_path(), ec);
    });
    return true;
  }();
  (void)in_folder;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream("EMU", std::ios::binary) << bytes;
  soltraza::testing::ScriptedDisplay display("");
  soltraza::screen::Screen screen;
  soltraza::console::Console con(display, screen);
  soltraza::muf::MufSession s;
  const bool on = soltraza::muf::read_emu_setting(con, s);
  // The word is the first field: blanks before it skipped, up to a comma or
  // a line end, or in double quotes.
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\0')) ++i;
  const std::string rest = bytes.substr(i);
  const bool could_be = rest.starts_with("ON") || rest.starts_with("on") || rest.starts_with("\"ON") ||
                        rest.starts_with("\"on") || rest.find('\0') != std::string::npos;
  if (on && !could_be) __builtin_trap();
  return 0;
}
