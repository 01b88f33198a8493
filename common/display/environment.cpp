#include "common/display/environment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace soltraza::display {

std::optional<console::Clock::time_point> parse_clock_text(const std::string& text) {
  // mm-dd-yyyy hh:mm:ss, digits exactly where they belong.
  static constexpr char shape[] = "99-99-9999 99:99:99";
  if (text.size() != sizeof shape - 1) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if ((shape[i] == '9') != digit) return std::nullopt;
    if (!digit && text[i] != shape[i]) return std::nullopt;
  }
  auto num = [&](std::size_t at, std::size_t n) { return std::stoi(text.substr(at, n)); };
  using namespace std::chrono;
  const year_month_day ymd{year{num(6, 4)}, month{static_cast<unsigned>(num(0, 2))},
                           day{static_cast<unsigned>(num(3, 2))}};
  const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
  if (!ymd.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  // The clock counts nanoseconds in 64 bits: whole years from 1678 to 2261.
  if (ymd.year() < year{first_clock_year} || ymd.year() > year{last_clock_year}) return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{m} + seconds{s};
}

std::string clock_text(console::Clock::time_point t) {
  const std::time_t seconds = console::Clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string printable(std::string_view value) {
  constexpr std::size_t longest = 80;
  std::string shown;
  for (std::size_t i = 0; i < value.size() && i < longest; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) {
      static constexpr char hex[] = "0123456789ABCDEF";
      shown += "\\x";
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
