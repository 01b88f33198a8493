// libFuzzer target: QTH.DAT holding any bytes is read as the operator's
// station without a crash: a record, a short record, or a Fault (a file that
// is no station file, or one off the globe), never anything else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text/fault.h"
#include "propagation/model_math.h"
#include "stations/station_files.h"

namespace {
const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    const auto f = std::filesystem::temp_directory_path() / ("fuzz_station_file." + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    // Removed again when the fuzzer ends (a name that outlives the statics).
    static const char* const name = strdup(f.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return f;
  }();
  return made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(folder() / "QTH.DAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    const auto station = soltraza::stations::read_local_station(folder());
    if (!soltraza::propagation::on_the_globe(station.lat_deg, station.lon_deg)) __builtin_trap();
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
