// Any bytes read by every kind of field read: no crash, no hang, bounded
// fields, and only the faults of the error rule.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/files/field_reader.h"
#include "common/text/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the order of reads; the rest is the file.
  const unsigned pattern = data[0];
  auto reader =
      soltraza::files::FieldReader::from_bytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  for (unsigned read = 0; read < 4 * size + 8 && !reader.at_end(); ++read) {
    try {
      std::string field;
      switch ((pattern >> (2 * (read % 4))) & 3u) {
        case 0: (void)reader.read_number(); break;
        case 1:
        case 2: field = reader.read_text(); break;
        default: field = reader.read_line(); break;
      }
      if (field.size() > soltraza::files::FieldReader::max_line_bytes) __builtin_trap();
      if (field.find('\0') != std::string::npos) __builtin_trap();
    } catch (const soltraza::Fault& fault) {
      if (fault.number() != soltraza::ErrorNumber::input_past_end &&
          fault.number() != soltraza::ErrorNumber::overflow) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
