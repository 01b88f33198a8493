/*
 * Converts both ways between a time point and a fixed-width text. The parser checks the shape
 * first, then the calendar and the year range, and only then does time arithmetic; the writer pads
 * its fields to the same shape.
 */
#include "common/text/clock_text.h"

#include <cstdio>
#include <ctime>

namespace soltraza::text {

std::optional<std::chrono::system_clock::time_point> parse_clock_text(const std::string& text) {
  // mm-dd-yyyy hh:mm:ss, digits exactly where they belong.
  static constexpr char shape[] = "99-99-9999 99:99:99";
  if (text.size() != sizeof shape - 1) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 9 in the shape accepts any digit; the next test catches a wrong separator, as in
    // 12/21/1994.
    if ((shape[i] == '9') != digit) return std::nullopt;
    if (!digit && text[i] != shape[i]) return std::nullopt;
  }
  // The shape check left only digits at these positions, so stoi cannot throw.
  auto num = [&](std::size_t at, std::size_t n) { return std::stoi(text.substr(at, n)); };
  using namespace std::chrono;
  const year_month_day ymd{year{num(6, 4)}, month{static_cast<unsigned>(num(0, 2))},
                           day{static_cast<unsigned>(num(3, 2))}};
  const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
  // ok() rejects days such as 02-30-1994; a leap second of 60 is refused too.
  if (!ymd.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  // The clock counts nanoseconds in 64 bits: whole years from 1678 to 2261.
  if (ymd.year() < year{first_clock_year} || ymd.year() > year{last_clock_year}) return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{m} + seconds{s};
}

std::string clock_text(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // UTC matches sys_days in the parser; local time would shift the text by the zone's offset.
  gmtime_r(&seconds, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace soltraza::text
