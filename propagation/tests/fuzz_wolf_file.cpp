// libFuzzer target: WOLF holding any bytes is read (both fields, field 1
// alone) and its field 1 taken as the solar activity, without a crash; what
// is read as a flux or a Wolf number is a number, never an infinity or a NaN.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/text/fault.h"
#include "propagation/wolf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    const auto f = std::filesystem::temp_directory_path() / ("fuzz_wolf_file." + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    // Removed again when the fuzzer ends (a name that outlives the statics).
    static const char* const name = strdup(f.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return f;
  }();
  std::ofstream(folder / "WOLF", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  using namespace soltraza::propagation;
  try {
    const WolfFields fields = read_wolf_fields(folder);
    if (read_wolf_field1(folder) != fields.field1) __builtin_trap();
    const SolarActivity activity = interpret_wolf_field(fields.field1);
    if (!std::isfinite(activity.wolf) || !std::isfinite(activity.typed_flux)) __builtin_trap();
    (void)field_flux(fields.field1);
  } catch (const soltraza::Fault&) {
  }
  return 0;
}
