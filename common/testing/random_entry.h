#pragma once
// Random entries for the property tests that type into a program's fields.
#include <cstddef>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

namespace soltraza::testing {

// One of the edges (a third of the time), or any value between low and high,
// as typed.
inline std::string random_entry(std::mt19937& random, float low, float high, std::initializer_list<const char*> edges) {
  if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
    const auto at = std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(random);
    return *(edges.begin() + at);
  }
  std::ostringstream text;
  text << std::uniform_real_distribution<float>(low, high)(random);
  return text.str();
}

}  // namespace soltraza::testing
