/*
 * Reads one file from a fixed folder and returns it as an Answer with its content type, or nullopt
 * for whatever cannot be given. The constructor resolves the folder once; get then checks the
 * name, the ending, the resolved location and the opened file, in that order, so the cheap tests
 * on text come before the disk is touched. No contents are kept, so an edited file shows at the
 * next request.
 */
#include "web/page_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace soltraza::web {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_path_bytes = 200;
// 4 << 20 is 4194304 bytes. The file is read whole into memory, so this bounds what one request
// can take.
constexpr off_t max_file_bytes = 4 << 20;

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kinds = {{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
}};

// "%" is not among these, so an address in percent form is refused and never needs decoding.
bool name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// "/a/b.js" as "a/b.js" when every segment is a plain name.
std::optional<std::string> relative_name(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.size() > max_path_bytes) return std::nullopt;
  if (path == "/") return "index.html";
  path.remove_prefix(1);
  std::size_t start = 0;
  // The "<=" lets a final slash count: for "a/" the second round starts at 2, the size, finds an
  // empty segment and refuses the name. For "a/b.js" start becomes 7, past the size of 6, and the
  // loop ends.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    for (const char c : segment)
      if (!name_character(c)) return std::nullopt;
    start = end + 1;
  }
  return std::string(path);
}

std::optional<std::string_view> kind_of(std::string_view name) {
  // The ending must match in lower case, and a name without a listed one gets no answer.
  for (const auto& [ending, type] : kinds)
    if (name.size() > ending.size() && name.ends_with(ending)) return type;
  return std::nullopt;
}

}  // namespace

PageFiles::PageFiles(const fs::path& folder) {
  std::error_code error;
  root_ = fs::canonical(folder, error);
  // An empty root_ marks a folder that could not be resolved; get then finds nothing.
  if (error) root_.clear();
}

std::optional<Answer> PageFiles::get(std::string_view raw_path) const {
  if (root_.empty()) return std::nullopt;
  const auto name = relative_name(raw_path);
  if (!name) return std::nullopt;
  const auto type = kind_of(*name);
  if (!type) return std::nullopt;
  // Where the name leads, every link followed, must still be inside.
  std::error_code error;
  const fs::path real = fs::canonical(root_ / *name, error);
  if (error) return std::nullopt;
  // The final slash matters: without it, a neighbour such as /srv/page-old would pass as inside
  // /srv/page.
  const std::string inside = root_.string() + "/";
  if (real.string().compare(0, inside.size(), inside) != 0) return std::nullopt;
  // O_NOFOLLOW fails if the last name has become a link since it was resolved. O_NONBLOCK keeps
  // the open of a FIFO from waiting for a writer; S_ISREG then refuses it.
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  Answer answer{200, std::string(*type), {}};
  // Asked of the open descriptor, not of the path, so the type and size are those of the very file
  // read below.
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max_file_bytes;
  if (whole) {
    answer.body.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < answer.body.size()) {
      const ssize_t n = ::read(fd, answer.body.data() + got, answer.body.size() - got);
      // read may return fewer bytes than asked for, hence the loop. An end or error before the
      // full size leaves got short, and no answer is given instead of a cut one.
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    whole = got == answer.body.size();
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return answer;
}

}  // namespace soltraza::web
