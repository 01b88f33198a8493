/*
 * Picks which program to be from argv[0] and hands that main the untouched argc and argv.
 */
#include "launcher/suite.h"

#include <cstdio>
#include <string>

namespace soltraza::launcher {

std::string_view called_name(int argc, char** argv) {
  // A null argv[0] must not reach string_view, which would read through it; the name is then
  // empty.
  std::string_view called = argc > 0 && argv[0] ? argv[0] : "";
  // "libexec/soltraza/muf" gives "muf"; without a slash the whole text stays. The view still
  // points into argv[0].
  if (const auto slash = called.rfind('/'); slash != std::string_view::npos) called.remove_prefix(slash + 1);
  return called;
}

int run_named(std::span<const NamedMain> mains, int argc, char** argv) {
  const std::string_view called = called_name(argc, argv);
  // The match is exact, case included, and the first entry wins.
  for (const auto& m : mains)
    if (m.name == called) return m.main(argc, argv);
  std::string names;
  for (const auto& m : mains) names += (names.empty() ? "" : ", ") + std::string(m.name);
  std::fprintf(stderr, "%.*s: se arranca con el nombre de uno de sus programas: %s\n", static_cast<int>(called.size()),
               called.data(), names.c_str());
  return 2;
}

}  // namespace soltraza::launcher
