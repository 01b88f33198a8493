// The query of an address, as a client may send anything: the parser and the
// API's answers to it never fail other than by a refusal of a parameter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/api.h"
#include "web/query.h"

namespace {

soltraza::web::Api& api() {
  // The supplied files, read where they are.
  static soltraza::web::Api instance(SOLTRAZA_SOURCE_DIR "/data");
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  try {
    const auto q = soltraza::web::parse_query(raw, {"desde", "hasta", "largo", "q"});
    for (const auto& [name, value] : q.parameters())
      if (name.empty() && value.empty()) __builtin_trap();
    (void)q.flag("largo");
  } catch (const soltraza::web::BadParameter&) {
  }
  // The quick answers (not the map, whose drawing takes milliseconds).
  for (const char* path : {"/api/prevision", "/api/buscar", "/api/actividad", "/api/version"}) {
    const auto answer = api().answer(path, raw);
    if (!answer || answer->body.empty() || answer->body.back() != '\n') __builtin_trap();
    if (answer->status != 200 && answer->status != 400) __builtin_trap();
  }
  return 0;
}
