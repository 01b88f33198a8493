#pragma once
// The SOLTRAZA_* variables that choose and drive a display.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/console/display.h"
#include "common/text/clock_text.h"

namespace soltraza::display {

// A malformed variable: the program stops with this one line and status 2.
struct EnvironmentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The clock text of SOLTRAZA_CLOCK.
using text::clock_text;
using text::first_clock_year;
using text::last_clock_year;
using text::parse_clock_text;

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
