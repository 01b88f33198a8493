#pragma once
// The suite's clock text, "mm-dd-yyyy hh:mm:ss" in UTC: how SOLTRAZA_CLOCK is
// given to a program and handed to a child program.
#include <chrono>
#include <optional>
#include <string>

namespace soltraza::text {

// The years the clock can hold whole (nanoseconds in 64 bits).
inline constexpr int first_clock_year = 1678, last_clock_year = 2261;

// The time the text names; nullopt when malformed or of a year the clock
// cannot hold.
std::optional<std::chrono::system_clock::time_point> parse_clock_text(const std::string& text);
// The same form of a time point (whole seconds).
std::string clock_text(std::chrono::system_clock::time_point t);

}  // namespace soltraza::text
