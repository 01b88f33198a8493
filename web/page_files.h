#pragma once
// The page's files as the server gives them: only from their own folder,
// only by names of letters, digits, "-", "_" and "." (no name starting with a
// point, so no ".." and no hidden file), only regular files of the known
// kinds, and never through a symbolic link that leads out of the folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "web/api.h"

namespace soltraza::web {

class PageFiles {
 public:
  explicit PageFiles(const std::filesystem::path& folder);
  // The file for the path of an address as sent ("/", "/app.js");
  // nullopt when there is none to give.
  std::optional<Answer> get(std::string_view raw_path) const;

 private:
  std::filesystem::path root_;  // canonical
};

}  // namespace soltraza::web
