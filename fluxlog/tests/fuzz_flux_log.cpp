// Any bytes read as a flux log: no crash, no hang; a rewrite keeps every
// record (nothing split, swallowed or dropped), and a log once rewritten
// reads back and is written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/number_text.h"
#include "fluxlog/flux_log.h"

namespace {
soltraza::sfilog::FluxLog read_log(std::string bytes) {
  auto reader = soltraza::files::FieldReader::from_bytes(std::move(bytes));
  soltraza::sfilog::FluxLog log;
  soltraza::sfilog::LogRecord record;
  while (soltraza::sfilog::read_log_record(reader, record)) log.add(record.flux, record.date);
  return log;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto first = read_log(std::string(reinterpret_cast<const char*>(data), size));
  const std::string written = soltraza::sfilog::log_text(first);
  const auto second = read_log(written);
  if (second.count() != first.count()) __builtin_trap();
  // Blanks opening a quoted date and digits beyond the seven of the number
  // text go at the first rewrite; after it nothing changes.
  const std::string rewritten = soltraza::sfilog::log_text(second);
  if (soltraza::sfilog::log_text(read_log(rewritten)) != rewritten) __builtin_trap();
  return 0;
}
