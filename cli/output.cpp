#include "cli/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/command_line.h"

namespace soltraza::cli {

namespace fs = std::filesystem;

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// A new file beside path, created exclusively, readable as a new file of the
// user would be.
int create_temporary(const fs::path& path, fs::path& temporary) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string name = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  temporary = name;
  return fd;
}

Failure write_failure(const std::string& shown, int error_number) {
  return Failure("no se pudo escribir " + shown + ": " + failure_reason(error_number));
}

}  // namespace

std::string failure_reason(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR: return "no existe la carpeta";
    case EACCES:
    case EPERM: return "permiso denegado";
    case EROFS: return "sistema de ficheros de solo lectura";
    case ENOSPC:
    case EDQUOT: return "no queda espacio en el disco";
    case EISDIR: return "es una carpeta";
    case EFBIG: return "fichero demasiado grande";
    default: return std::strerror(error_number);
  }
}

Output::Output(const std::optional<std::string>& file) {
  if (file && !file->empty() && *file != "-") {
    // Absolute, so that the command may change its directory meanwhile.
    path_ = fs::absolute(fs::path(*file));
    shown_ = *file;
    std::error_code unknown;
    const fs::file_status target = fs::status(*path_, unknown);  // through links
    if (fs::is_directory(target)) throw write_failure(shown_, EISDIR);
    if (fs::exists(target) && !fs::is_regular_file(target)) {
      // A pipe or a device (/dev/stdout, /dev/null) cannot be replaced and
      // holds no earlier file: it is written as it is.
      fd_ = ::open(path_->c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) throw write_failure(shown_, errno);
      in_place_ = true;
      return;
    }
    // A link stays a link: the file it names is the one replaced.
    if (fs::exists(target) && fs::is_symlink(fs::symlink_status(*path_, unknown))) {
      const fs::path named = fs::canonical(*path_, unknown);
      if (!unknown) path_ = named;
    }
    fd_ = create_temporary(*path_, temporary_);
    if (fd_ < 0) throw write_failure(shown_, errno);
  } else {
    const char* no_colour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    colour_ = ::isatty(STDOUT_FILENO) && !(no_colour && *no_colour) && !(term && std::strcmp(term, "dumb") == 0);
  }
}

Output::~Output() {
  if (fd_ >= 0) {
    ::close(fd_);
    if (!in_place_) ::unlink(temporary_.c_str());
  }
}

void Output::write_pending() {
  if (pending_.empty()) return;
  const int fd = path_ ? fd_ : STDOUT_FILENO;
  if (!write_all(fd, pending_)) {
    const int error = errno;
    if (path_) throw write_failure(shown_, error);
    throw Failure("no se pudo escribir la salida: " + failure_reason(error));
  }
  pending_.clear();
}

void Output::flush_if_large() {
  if (pending_.size() >= piece_bytes) write_pending();
}

void Output::finish() {
  if (finished_) return;
  finished_ = true;
  write_pending();
  if (!path_) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    if (!in_place_) ::unlink(temporary_.c_str());
    throw write_failure(shown_, error);
  }
  if (in_place_) return;
  if (::rename(temporary_.c_str(), path_->c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    throw write_failure(shown_, error);
  }
}

void write_file_whole(const fs::path& path, std::string_view bytes) {
  Output out(path.string());
  out.text().assign(bytes);
  out.finish();
}

}  // namespace soltraza::cli
