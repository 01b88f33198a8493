// libFuzzer target: LATLONG holding any bytes is read record by record, read
// into the table of the search, and searched, without a crash and to an end:
// a table without its end record ends at the end of the file, and the table
// holds exactly the records the reading record by record gives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/testing/fuzz_folder.h"
#include "common/text/fault.h"
#include "stations/call_search.h"
#include "stations/station_files.h"
#include "stations/station_table.h"

namespace {
const std::filesystem::path& folder() { return soltraza::testing::fuzz_folder("fuzz_prefix_table"); }

bool same(const soltraza::stations::PrefixRecord& a, const soltraza::stations::PrefixRecord& b) {
  // Bit for bit: a NaN read is the same NaN.
  return a.prefix == b.prefix && a.name == b.name && __builtin_memcmp(&a.lat_deg, &b.lat_deg, sizeof(float)) == 0 &&
         __builtin_memcmp(&a.lon_deg, &b.lon_deg, sizeof(float)) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace soltraza::stations;
  if (size == 0) return 0;
  // The first byte is how long the search text is, taken from the end.
  const std::size_t text_size = std::min<std::size_t>(data[0] % 8, size - 1);
  const std::string text(reinterpret_cast<const char*>(data) + size - text_size, text_size);
  soltraza::testing::write_fuzz_file(folder() / "LATLONG", data + 1, size - 1 - text_size);
  try {
    PrefixTable file(folder());
    const StationTable table(folder());
    PrefixRecord rec{"", "", 1.5f, 2.5f}, from_table{"", "", 1.5f, 2.5f};
    // Every record takes at least one byte of the file, so the end comes.
    for (std::size_t n = 0; n <= size + 1; ++n) {
      file.next(rec);
      if (n >= table.size()) __builtin_trap();
      table.read(n, from_table);
      if (!same(rec, from_table)) __builtin_trap();
      if (rec.prefix == end_prefix) {
        if (n != table.end_record()) __builtin_trap();
        break;
      }
      if (n == size + 1) __builtin_trap();
    }
    DxSearch search(table, text);
    for (std::size_t n = 0; search.next_offer(rec); ++n)
      if (n > table.size()) __builtin_trap();
    table.listed_call(text);
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
