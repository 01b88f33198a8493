#include "common/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include "common/text/fault.h"

namespace soltraza::files {
namespace fs = std::filesystem;

namespace {

// The fault for a failed system call on path. missing is the number for a
// name that does not exist.
Fault fault_for(int error, ErrorNumber missing, const std::string& what, const fs::path& path) {
  const std::string where = what + ": " + path.string();
  switch (error) {
    case ENOENT:
      return Fault(missing, where);
    case ENOTDIR:
      return Fault(ErrorNumber::path_not_found, where);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fault(ErrorNumber::disk_full, where);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
      return Fault(ErrorNumber::permission_denied, where);
    default:
      return Fault(ErrorNumber::device_io_error, where);
  }
}

fs::path folder_of(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// A name for the temporary file beside the target that no one else uses.
std::string temporary_name(const fs::path& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string base = path.filename().string().substr(0, 32);
  return "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() % 1000000u + attempt) + ".tmp";
}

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

// Flushes the folder's entries to the disk; a folder that cannot be flushed
// does not undo a rename that has happened.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

void replace_file(const fs::path& path, std::string_view bytes,
                  const std::optional<fs::path>& backup) {
  const fs::path folder = folder_of(path);

  // The new text goes to a temporary file of its own in the same folder.
  fs::path temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary = folder / temporary_name(path, attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
      throw fault_for(errno, ErrorNumber::path_not_found, "Cannot create", path);
    }
  }
  const auto give_up = [&](int error, const char* what) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return fault_for(error, ErrorNumber::path_not_found, what, path);
  };

  // It takes the owner, the group and the permissions of the file it
  // replaces: an administrator who saves in another user's folder leaves
  // the file that user's (where the owner cannot be given, it is ours).
  struct stat old_info {};
  if (::stat(path.c_str(), &old_info) == 0 && S_ISREG(old_info.st_mode)) {
    (void)::fchown(fd, old_info.st_uid, old_info.st_gid);
    (void)::fchmod(fd, old_info.st_mode & 07777);
  }

  // Written, flushed to the disk and closed.
  if (!write_all(fd, bytes)) throw give_up(errno, "Cannot write");
  if (::fsync(fd) != 0) throw give_up(errno, "Cannot write");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) throw give_up(errno, "Cannot write");

  // The old file goes to the backup name, when one is asked for.
  bool backed_up = false;
  if (backup) {
    if (::rename(path.c_str(), backup->c_str()) == 0) {
      backed_up = true;
    } else if (errno != ENOENT) {
      throw give_up(errno, "Cannot rename");
    }
  }

  // The new file takes the old one's place.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    if (backed_up) (void)::rename(backup->c_str(), path.c_str());
    throw give_up(error, "Cannot replace");
  }
  sync_folder(folder);
}

void remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    throw fault_for(errno, ErrorNumber::file_not_found, "Cannot delete", path);
  }
}

void rename_file(const fs::path& from, const fs::path& to) {
  struct stat info {};
  if (::stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw Fault(ErrorNumber::file_not_found, "File not found: " + from.string());
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw fault_for(errno, ErrorNumber::file_not_found, "Cannot rename", from);
  }
}

}  // namespace soltraza::files
