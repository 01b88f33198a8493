// libFuzzer target: WOLF holding any bytes is read (both fields, field 1
// alone) and its field 1 taken as the solar activity, without a crash; what
// is read as a flux or a Wolf number is a number, never an infinity or a NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/testing/fuzz_folder.h"
#include "common/text/fault.h"
#include "propagation/wolf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = soltraza::testing::fuzz_folder("fuzz_wolf_file");
  soltraza::testing::write_fuzz_file(folder / "WOLF", data, size);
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
