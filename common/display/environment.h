#pragma once
// The SOLTRAZA_* variables that choose and drive a display.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/console/display.h"

namespace soltraza::display {

// A malformed variable: the program stops with this one line and status 2.
struct EnvironmentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The years the clock can hold whole.
inline constexpr int first_clock_year = 1678, last_clock_year = 2261;

// "mm-dd-yyyy hh:mm:ss" as UTC; nullopt when malformed or of a year the clock
// cannot hold.
std::optional<console::Clock::time_point> parse_clock_text(const std::string& text);
// The same form of a time point (seconds).
std::string clock_text(console::Clock::time_point t);

// A value as a one-line message shows it: control characters as \xNN, and
// no more than 80 characters of a long one (then "...").
std::string printable(std::string_view value);

struct Settings {
  std::string display;  // "headless", "terminal", "window"
  std::optional<console::Clock::time_point> clock_start;
  std::string keys_path;
  std::string dump_dir;
};

// Reads SOLTRAZA_DISPLAY, SOLTRAZA_CLOCK, SOLTRAZA_KEYS and SOLTRAZA_DUMP;
// throws EnvironmentError when one is malformed.
Settings read_settings();

}  // namespace soltraza::display
