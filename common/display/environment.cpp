/*
 * Turns environment variables into the settings a display is built from. An unset variable and an
 * empty one read alike, as an empty string, which leaves the default to whoever uses the settings.
 * The display name and the clock text are checked here; the key path and the dump folder pass
 * through as given.
 */
#include "common/display/environment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace soltraza::display {

std::string printable(std::string_view value) {
  constexpr std::size_t longest = 80;
  std::string shown;
  // The limit counts bytes of the input, so 80 control bytes still come out as 320 characters.
  for (std::size_t i = 0; i < value.size() && i < longest; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) {
      static constexpr char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      // The high and low halves of the byte give the digits: 27 is 0x1B, halves 1 and 11, shown as
      // \x1B.
      shown += hex[c >> 4];
      shown += hex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (value.size() > longest) shown += "...";
  return shown;
}

namespace {
std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

Settings read_settings() {
  Settings s;
  s.display = variable("SOLTRAZA_DISPLAY");
  if (!s.display.empty() && s.display != "headless" && s.display != "terminal" && s.display != "window")
    throw EnvironmentError("SOLTRAZA_DISPLAY debe ser headless, terminal o window, no «" + printable(s.display) + "»");
  const auto clock = variable("SOLTRAZA_CLOCK");
  if (!clock.empty()) {
    s.clock_start = parse_clock_text(clock);
    if (!s.clock_start)
      throw EnvironmentError("SOLTRAZA_CLOCK debe ser «mm-dd-aaaa hh:mm:ss» de los años " +
                             std::to_string(first_clock_year) + " a " + std::to_string(last_clock_year) + ", no «" +
                             printable(clock) + "»");
  }
  s.keys_path = variable("SOLTRAZA_KEYS");
  s.dump_dir = variable("SOLTRAZA_DUMP");
  return s;
}

}  // namespace soltraza::display
