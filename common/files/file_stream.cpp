#include "common/files/file_stream.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "common/files/rewrite_parts.h"

namespace soltraza::files {
namespace fs = std::filesystem;

namespace {

// The temporaries of the rewrites under way, for the signal handler: fixed
// slots of plain bytes, which a handler may read.
struct Slot {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};
constexpr int slot_count = 16;
std::array<Slot, slot_count> slots{};

// The signals that end a process and can be caught: the requests to end
// (Ctrl-C, kill, a closed terminal, a closed pipe, a limit reached) and the
// faults. Each handler removes the temporaries, then the signal does what it
// did before, with the handler the process had.
constexpr std::array<int, 19> ending_signals{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM, SIGUSR1,
                                             SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSEGV,
                                             SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP};
std::array<struct sigaction, NSIG> previous{};

void remove_temporaries(int signal_number) {
  const int saved = errno;
  for (auto& slot : slots)
    if (slot.used) (void)::unlink(slot.path);
  ::sigaction(signal_number, &previous[static_cast<std::size_t>(signal_number)], nullptr);
  ::raise(signal_number);
  errno = saved;
}

void install_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int s : ending_signals) {
      struct sigaction old {};
      if (::sigaction(s, nullptr, &old) != 0) continue;
      // A signal the process was told to ignore (nohup) stays ignored.
      if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
      previous[static_cast<std::size_t>(s)] = old;
      struct sigaction mine {};
      mine.sa_handler = remove_temporaries;
      ::sigemptyset(&mine.sa_mask);
      mine.sa_flags = SA_RESTART;
      ::sigaction(s, &mine, nullptr);
    }
  });
}

// Holds back every signal while it lives: a temporary is created and put in
// its slot before a signal can end the process between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// A slot for the temporary's path, or -1 when none is free (the temporary is
// then left to the next write) or the path does not fit. Called with the
// signals held.
int take_slot(const fs::path& temporary) {
  const std::string& text = temporary.native();
  if (text.size() >= PATH_MAX) return -1;
  int taken = -1;
  for (int i = 0; i < slot_count && taken < 0; ++i) {
    auto& slot = slots[static_cast<std::size_t>(i)];
    if (slot.used) continue;
    std::memcpy(slot.path, text.c_str(), text.size() + 1);
    slot.used = 1;
    taken = i;
  }
  return taken;
}

void give_back(int slot) {
  if (slot >= 0) slots[static_cast<std::size_t>(slot)].used = 0;
}

}  // namespace

FileRewrite::FileRewrite(const fs::path& path) : named_(path) {
  try {
    target_ = rewrite::target_of(path);
  } catch (const Fault& fault) {
    throw RewriteFault(fault, ELOOP);  // links that do not end
  }
  rewrite::remove_stale_temporaries(target_);
  install_handlers();
  const fs::path folder = rewrite::folder_of(target_);
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = folder / rewrite::temporary_name(target_, attempt);
    const SignalsHeld held;
    fd_ = rewrite::may_call(FileCall::create, temporary_)
              ? ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
              : -1;
    if (fd_ >= 0) {
      slot_ = take_slot(temporary_);
      break;
    }
    if (errno != EEXIST || attempt >= 100) {
      const int error = errno;
      temporary_.clear();
      throw RewriteFault(rewrite::fault_for(error, "Cannot create", named_), error);
    }
  }
  // A write holds the lock while it lasts: the mark of a live temporary.
  (void)::flock(fd_, LOCK_EX);
  // The old file's permissions (a new file's are those the umask gives).
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) (void)::fchmod(fd_, info.st_mode & 07777);
}

FileRewrite::~FileRewrite() { discard(); }

void FileRewrite::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!rewrite::may_call(FileCall::write, temporary_)) fail("Cannot write");
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void FileRewrite::prepare() {
  if (prepared_) return;
  if (!rewrite::may_call(FileCall::sync, temporary_) || ::fsync(fd_) != 0) fail("Cannot write");
  const bool may_close = rewrite::may_call(FileCall::close, temporary_);
  const int injected = errno;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (!may_close) errno = injected;
  if (!may_close || closed != 0) fail("Cannot write");
  prepared_ = true;
}

void FileRewrite::put_in_place() {
  prepare();
  if (!rewrite::may_call(FileCall::rename, temporary_) || ::rename(temporary_.c_str(), target_.c_str()) != 0)
    fail("Cannot replace");
  placed_ = true;
  give_back(slot_);
  slot_ = -1;
  rewrite::sync_folder(rewrite::folder_of(target_));
}

void FileRewrite::fail(const char* what) {
  const int error = errno;
  discard();
  throw RewriteFault(rewrite::fault_for(error, what, named_), error);
}

void FileRewrite::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!placed_ && !temporary_.empty() && rewrite::may_call(FileCall::remove, temporary_))
    (void)::unlink(temporary_.c_str());
  placed_ = true;
  give_back(slot_);
  slot_ = -1;
}

}  // namespace soltraza::files
