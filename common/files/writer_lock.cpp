#include "common/files/writer_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "common/text/fault.h"

namespace soltraza::files {
namespace fs = std::filesystem;

namespace {

// The lock file of the folder, opened (made when it is not there yet). Not
// followed through a link, never opened as anything but a regular file.
int open_lock_file(const fs::path& dir) {
  const fs::path path = dir / std::string(writer_lock_file_name);
  constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
  // Another user's lock file may be read only to us; a lock needs no more.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | (flags & ~O_CREAT));
  if (fd < 0) {
    const int error = errno;
    const ErrorNumber number = error == ENOENT || error == ENOTDIR                   ? ErrorNumber::path_not_found
                               : error == EACCES || error == EPERM || error == EROFS ? ErrorNumber::permission_denied
                                                                                     : ErrorNumber::device_io_error;
    throw Fault(number, "Cannot open the lock file " + path.string());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Fault(ErrorNumber::path_file_access_error, "Not a regular file: " + path.string());
  }
  return fd;
}

// True when the lock is taken; false when another writer holds it.
bool try_lock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    throw Fault(ErrorNumber::device_io_error, "Cannot lock: " + std::generic_category().message(errno));
  }
  return true;
}

}  // namespace

WriterLock::WriterLock(WriterLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the file gives the lock back.
WriterLock::~WriterLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<WriterLock> take_writer_lock(const fs::path& dir, int wait_ms, const std::function<void(int)>& pause) {
  const int fd = open_lock_file(dir);
  WriterLock lock(fd);
  for (int waited = 0;; waited += writer_lock_retry_ms) {
    if (try_lock(fd)) return lock;
    if (waited >= wait_ms) return std::nullopt;
    if (pause) {
      pause(writer_lock_retry_ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(writer_lock_retry_ms));
    }
  }
}

}  // namespace soltraza::files
