// Any bytes read as a published flux table: no crash, no hang; what is read
// is a real day with a positive flux, or the text is refused at a line that
// exists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fluxlog/import/flux_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza::fluxfiles;
  try {
    const FluxFile file = parse_flux_file(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const DailyFlux& day : file.days) {
      if (!is_valid_day(day.day) || !(day.flux_sfu > 0.0f)) __builtin_trap();
    }
  } catch (const UnreadableLine& refused) {
    if (refused.line_number() < 1 || static_cast<std::size_t>(refused.line_number()) > size + 1) __builtin_trap();
  }
  return 0;
}
