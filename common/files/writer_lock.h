#pragma once
// One writer at a time of the files that several programs rewrite after
// reading them (the flux log VAL.FS and WOLF): an advisory lock on a lock
// file of their folder, held for one read-modify-write and given back when
// the WriterLock ends, or when its process ends however it ends.
//
// The lock is on a file of its own: a lock on VAL.FS itself would go with
// the old file when the rewrite renames the new one over it. The lock file
// stays, empty, once made.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace soltraza::files {

inline constexpr std::string_view writer_lock_file_name = ".soltraza.lock";
// How long a writer waits for another one to finish.
inline constexpr int writer_lock_wait_ms = 10000;
// How often a waiting writer tries again.
inline constexpr int writer_lock_retry_ms = 50;

class WriterLock {
 public:
  WriterLock(WriterLock&& other) noexcept;
  WriterLock& operator=(WriterLock&& other) noexcept;
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock();

 private:
  friend std::optional<WriterLock> take_writer_lock(const std::filesystem::path&, int, const std::function<void(int)>&);
  explicit WriterLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Takes the writers' lock of the folder dir: at once when no other writer
// holds it, else trying again every writer_lock_retry_ms, pause(ms) waiting
// between the tries (a sleep of the thread when none is given) until wait_ms
// have been waited. None when another writer still holds it then. A lock file
// that cannot be made or opened (a folder that cannot be written, a lock
// file that is no regular file) is a Fault.
std::optional<WriterLock> take_writer_lock(const std::filesystem::path& dir, int wait_ms = writer_lock_wait_ms,
                                           const std::function<void(int ms)>& pause = {});

}  // namespace soltraza::files
