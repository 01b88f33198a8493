// libFuzzer target: LATLONG holding any bytes is read record by record, and
// searched, without a crash and to an end: a table without its end record
// ends at the end of the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/testing/fuzz_folder.h"
#include "common/text/fault.h"
#include "stations/station_files.h"

namespace {
const std::filesystem::path& folder() { return soltraza::testing::fuzz_folder("fuzz_prefix_table"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is how long the search text is, taken from the end.
  const std::size_t text_size = std::min<std::size_t>(data[0] % 8, size - 1);
  const std::string text(reinterpret_cast<const char*>(data) + size - text_size, text_size);
  soltraza::testing::write_fuzz_file(folder() / "LATLONG", data + 1, size - 1 - text_size);
  try {
    soltraza::stations::PrefixTable table(folder());
    soltraza::stations::PrefixRecord rec;
    // Every record takes at least one byte of the file, so the end comes.
    for (std::size_t n = 0; n <= size + 1; ++n) {
      table.next(rec);
      if (rec.prefix == soltraza::stations::end_prefix) break;
      if (n == size + 1) __builtin_trap();
    }
    soltraza::stations::PrefixSearch search(text, folder());
    for (std::size_t n = 0; search.next_offer(rec); ++n)
      if (n > 8 * (size + 1)) __builtin_trap();
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
