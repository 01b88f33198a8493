// libFuzzer target: QTH.DAT holding any bytes is read as the operator's
// station without a crash: a record, a short record, or a Fault (a file that
// is no station file, or one off the globe), never anything else.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/testing/fuzz_folder.h"
#include "common/text/fault.h"
#include "propagation/model_math.h"
#include "stations/station_files.h"

namespace {
const std::filesystem::path& folder() { return soltraza::testing::fuzz_folder("fuzz_station_file"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  soltraza::testing::write_fuzz_file(folder() / "QTH.DAT", data, size);
  try {
    const auto station = soltraza::stations::read_local_station(folder());
    if (!soltraza::propagation::on_the_globe(station.lat_deg, station.lon_deg)) __builtin_trap();
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
