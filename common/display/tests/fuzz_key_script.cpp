// libFuzzer target: the key-script reader takes any bytes without crashing;
// a script it accepts has only the items it knows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/display/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  try {
    const auto items = soltraza::display::parse_key_script(script);
    for (const auto& item : items) {
      if (item.kind == soltraza::display::ScriptItem::Kind::dump && item.name.empty()) __builtin_trap();
      if (item.count < 0) __builtin_trap();
    }
  } catch (const soltraza::display::ScriptError& e) {
    if (e.line() < 1 || e.column() < 1) __builtin_trap();
  }
  return 0;
}
