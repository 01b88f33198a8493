// libFuzzer target: the terminal's key decoder takes any bytes, split at any
// point, without crashing, and gives the same keys however they are split.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/display/terminal_keys.h"

namespace {
std::vector<soltraza::console::Key> keys_of(std::string_view bytes, std::size_t split) {
  soltraza::display::KeyDecoder d;
  d.feed(bytes.substr(0, split));
  d.feed(bytes.substr(split));
  d.expire();
  std::vector<soltraza::console::Key> keys;
  while (auto k = d.next()) keys.push_back(*k);
  if (d.holding()) __builtin_trap();
  return keys;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (keys_of(bytes, 0) != keys_of(bytes, split > bytes.size() ? bytes.size() : split)) __builtin_trap();
  return 0;
}
