// Any text given to the number reader and the numeric-input test.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text/fault.h"
#include "common/text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  soltraza::text::is_numeric_text(text);
  try {
    const float value = soltraza::text::text_to_number(text);
    soltraza::text::plain_number(value);
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
