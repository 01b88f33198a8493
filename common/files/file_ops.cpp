#include "common/files/file_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "common/files/file_calls.h"
#include "common/files/rewrite_parts.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace fs = std::filesystem;

namespace {

// The fault for a failed system call on path. missing is the number for a
// name that does not exist.
Fault fault_for(int error, ErrorNumber missing, const std::string& what, const fs::path& path) {
  const std::string where = what + ": " + path.string();
  switch (error) {
    case ENOENT: return Fault(missing, where);
    case ENOTDIR: return Fault(ErrorNumber::path_not_found, where);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Fault(ErrorNumber::disk_full, where);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR: return Fault(ErrorNumber::permission_denied, where);
    default: return Fault(ErrorNumber::device_io_error, where);
  }
}

fs::path folder_of(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// False, with errno set, when the test seam makes this call fail.
bool may_call(FileCall call, const fs::path& path) {
  if (const int error = injected_error(call, path); error != 0) {
    errno = error;
    return false;
  }
  return true;
}

// The file a write of path lands in: symbolic links followed to the end, so
// that the link stays and its target gets the new contents.
fs::path link_target(const fs::path& path) {
  constexpr int most_links = 40;  // as the kernel follows them
  fs::path current = path;
  for (int links = 0; links <= most_links; ++links) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec)) || ec) return current;
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) throw fault_for(ec.value(), ErrorNumber::path_not_found, "Cannot follow", path);
    current = next.is_absolute() ? next : folder_of(current) / next;
  }
  throw fault_for(ELOOP, ErrorNumber::path_not_found, "Cannot follow", path);
}

// Only a regular file is rewritten: a name that stands for a folder, a FIFO
// or a device (itself or through links) is refused, never replaced by a
// plain file. A name that is not there yet is a new file.
void refuse_unless_regular(const fs::path& target, const fs::path& named) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    throw fault_for(errno, ErrorNumber::path_not_found, "Cannot look at", named);
  }
  if (!S_ISREG(info.st_mode)) throw Fault(ErrorNumber::path_file_access_error, "Not a regular file: " + named.string());
}

// Temporary files are named ".NAME.PID-N-R.tmp" beside the file NAME they
// replace: the prefix for the temporaries of one file.
std::string temporary_prefix(const fs::path& target) { return "." + target.filename().string().substr(0, 32) + "."; }

// A name for the temporary file beside the target that no one else uses.
std::string temporary_name(const fs::path& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  return temporary_prefix(target) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() % 1000000u + attempt) + ".tmp";
}

// The process number in a temporary's name, when name is one of prefix.
std::optional<long> temporary_owner(const std::string& name, const std::string& prefix) {
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // PID-N-R: three runs of digits.
  int runs = 0;
  bool in_digits = false;
  for (const char c : middle) {
    if (c >= '0' && c <= '9') {
      if (!in_digits) ++runs;
      in_digits = true;
    } else if (c == '-' && in_digits) {
      in_digits = false;
    } else {
      return std::nullopt;
    }
  }
  if (runs != 3 || !in_digits) return std::nullopt;
  // A process number has at most 9 digits here (the kernel's limit is 2^22).
  const std::size_t pid_digits = middle.find('-');
  if (pid_digits > 9) return std::nullopt;
  return std::stol(middle.substr(0, pid_digits));
}

bool process_alive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Removes the temporaries of this file that a killed write left behind. A
// write holds a lock on its temporary while it lasts, so a temporary whose
// lock can be taken, of a process that no longer runs (or of this one, which
// is not writing it), is stale. Failures only leave it for the next write.
void remove_stale_temporaries(const fs::path& target) {
  const fs::path folder = folder_of(target);
  const std::string prefix = temporary_prefix(target);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto owner = temporary_owner(name, prefix);
    if (!owner || (*owner != ::getpid() && process_alive(*owner))) continue;
    const fs::path stale = folder / name;
    const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        may_call(FileCall::remove, stale)) {
      (void)::unlink(stale.c_str());
    }
    ::close(fd);
  }
}

// Flushes the folder's entries to the disk; a folder that cannot be flushed
// does not undo a rename that has happened.
void sync_folder(const fs::path& folder) {
  if (!may_call(FileCall::sync_folder, folder)) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Who owns a file and its permission bits.
struct Ownership {
  mode_t mode;
  uid_t uid;
  gid_t gid;
};

// A new file beside its target holding the bytes, written, flushed to the
// disk and closed; removed again unless it is put in the target's place.
class Temporary {
 public:
  // named is the file the user knows, for the Fault.
  Temporary(const fs::path& target, std::string_view bytes, const fs::path& named, const std::optional<Ownership>& old)
      : target_(target), named_(named) {
    remove_stale_temporaries(target);
    create();
    // A write holds the lock while it lasts: the mark of a live temporary.
    (void)::flock(fd_, LOCK_EX);
    // The old file's owner, group and permissions: an administrator who
    // saves in another user's folder leaves the file that user's (where the
    // owner cannot be given, it is ours).
    if (old) {
      if (::fchown(fd_, old->uid, old->gid) != 0) {
        // Not given: the file stays ours.
      }
      (void)::fchmod(fd_, old->mode);
    }
    if (!write_all(bytes)) fail("Cannot write");
    if (!may_call(FileCall::sync, path_) || ::fsync(fd_) != 0) fail("Cannot write");
    const bool may_close = may_call(FileCall::close, path_);
    const int injected = errno;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (!may_close) errno = injected;
    if (!may_close || closed != 0) fail("Cannot write");
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() { discard(); }

  // Renames it over its target; a Fault (the temporary removed) on failure.
  void put_in_place(const char* what) {
    if (!may_call(FileCall::rename, path_) || ::rename(path_.c_str(), target_.c_str()) != 0) fail(what);
    placed_ = true;
  }

 private:
  void create() {
    const fs::path folder = folder_of(target_);
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
      path_ = folder / temporary_name(target_, attempt);
      fd_ =
          may_call(FileCall::create, path_) ? ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1;
      if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
        throw fault_for(errno, ErrorNumber::path_not_found, "Cannot create", named_);
      }
    }
  }

  bool write_all(std::string_view bytes) {
    do {
      if (!may_call(FileCall::write, path_)) return false;
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } while (!bytes.empty());
    return true;
  }

  [[noreturn]] void fail(const char* what) {
    const int error = errno;
    discard();
    throw fault_for(error, ErrorNumber::path_not_found, what, named_);
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!placed_ && !path_.empty() && may_call(FileCall::remove, path_)) (void)::unlink(path_.c_str());
    placed_ = true;
  }

  fs::path target_, named_, path_;
  int fd_ = -1;
  bool placed_ = false;
};

}  // namespace

std::optional<std::string> read_whole_file(const fs::path& path) {
  const int fd = may_call(FileCall::open_read, path) ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw fault_for(errno, ErrorNumber::file_not_found, "Cannot read", path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Fault(ErrorNumber::path_file_access_error, "Not a regular file: " + path.string());
  }
  // Room for the size the file has now, so that a long file is read without
  // moving what was read.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char piece[65536];
  for (;;) {
    const ssize_t got = may_call(FileCall::read, path) ? ::read(fd, piece, sizeof piece) : -1;
    if (got > 0) {
      bytes.append(piece, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (got < 0) throw fault_for(error, ErrorNumber::device_io_error, "Cannot read", path);
    return bytes;
  }
}

namespace {

// The owner, group and permission bits of a regular file, none when there is none.
std::optional<Ownership> ownership_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    return Ownership{info.st_mode & 07777, info.st_uid, info.st_gid};
  return std::nullopt;
}

}  // namespace

// The parts of the rewrite that the streamed rewrite shares (rewrite_parts.h).
namespace rewrite {
Fault fault_for(int error, const std::string& what, const fs::path& path) {
  return files::fault_for(error, ErrorNumber::path_not_found, what, path);
}
bool may_call(FileCall call, const fs::path& path) { return files::may_call(call, path); }
fs::path target_of(const fs::path& path) { return link_target(path); }
fs::path folder_of(const fs::path& path) { return files::folder_of(path); }
std::string temporary_name(const fs::path& target, unsigned attempt) { return files::temporary_name(target, attempt); }
void remove_stale_temporaries(const fs::path& target) { files::remove_stale_temporaries(target); }
void sync_folder(const fs::path& folder) { files::sync_folder(folder); }
}  // namespace rewrite

void replace_file(const fs::path& path, std::string_view bytes, const std::optional<fs::path>& backup) {
  const fs::path target = link_target(path);
  refuse_unless_regular(target, path);
  const std::optional<Ownership> old_owner = ownership_of(target);

  // The new contents go to a temporary file beside the target first: until it
  // is renamed over the target, the old file stands as it was.
  Temporary fresh(target, bytes, path, old_owner);

  // The backup is a copy of the old file put in place by one rename, so the
  // old file never leaves its name. The backup it replaces is kept in mind,
  // to be put back should the new file not take its place.
  fs::path backup_target;
  std::optional<std::optional<std::string>> previous_backup;  // none: unknown; nullopt: there was none
  bool backed_up = false;
  if (backup) {
    if (const auto old_bytes = read_whole_file(target)) {
      backup_target = link_target(*backup);
      refuse_unless_regular(backup_target, *backup);
      try {
        previous_backup = read_whole_file(backup_target);
      } catch (const Fault&) {
      }
      Temporary copy(backup_target, *old_bytes, *backup, old_owner);
      copy.put_in_place("Cannot back up");
      backed_up = true;
      sync_folder(folder_of(backup_target));
    }
  }

  // One rename puts the new file in the old one's place.
  try {
    fresh.put_in_place("Cannot replace");
  } catch (const Fault&) {
    // A failed rewrite changes nothing: the previous backup goes back, as far as it can.
    if (backed_up && previous_backup) {
      try {
        if (*previous_backup) {
          Temporary(backup_target, **previous_backup, *backup, ownership_of(backup_target)).put_in_place("");
        } else if (may_call(FileCall::remove, backup_target)) {
          (void)::unlink(backup_target.c_str());
        }
      } catch (const Fault&) {
      }
    }
    throw;
  }
  sync_folder(folder_of(target));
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
