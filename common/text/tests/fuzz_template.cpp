// Any template text filled with a number and a text in turn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text/fault.h"
#include "common/text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  float value = 0.0f;
  std::memcpy(&value, data, sizeof value);
  const std::string_view tmpl(reinterpret_cast<const char*>(data) + 4, size - 4);
  try {
    soltraza::text::format_template(tmpl, {value, std::string("abc"), value});
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
