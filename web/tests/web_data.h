#pragma once
// A folder of the suite's files for a test of soltraza web: the supplied
// LATLONG, QTH.DAT, WOLF, the map picture, the destinations of ahora and the
// coastlines, copied from data/.
#include <filesystem>

#include "common/testing/temp_folder.h"

namespace soltraza::web_test {

inline void copy_supplied_files(const std::filesystem::path& to) {
  const std::filesystem::path data = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data";
  for (const char* name : {"LATLONG", "QTH.DAT", "WOLF", "mapab.pic", "ENTIDADES", "COSTAS.TXT"})
    std::filesystem::copy_file(data / name, to / name, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace soltraza::web_test
