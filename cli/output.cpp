/*
 * Collects a command's result in memory and passes it to one of three targets chosen at
 * construction: standard output, an open pipe or device, or a rewrite that replaces a regular
 * file. Text gathers in pending_ and leaves in pieces or at prepare, which must come before
 * put_in_place and is called by it if needed. System errors and rewrite faults alike end as a
 * Failure carrying the reason in words.
 */
#include "cli/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/command_line.h"
#include "common/files/supplied_files.h"
#include "common/terminal/terminal_kind.h"

namespace soltraza::cli {

namespace fs = std::filesystem;

namespace {

// A write may take only part: if 4 of 10 bytes go, the loop offers the other 6. On failure errno
// is left for the caller to read.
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

Failure write_failure(const std::string& shown, int error_number) {
  return Failure("no se pudo escribir " + shown + ": " + failure_reason(error_number));
}

}  // namespace

std::string failure_reason(int error_number) { return files::failure_words(error_number); }

Output::Output(const std::optional<std::string>& file) {
  if (file && !file->empty() && *file != "-") {
    // Absolute, so that the command may change its directory meanwhile.
    path_ = fs::absolute(fs::path(*file));
    shown_ = *file;
    std::error_code unknown;
    // The error code form keeps a file that does not exist yet from throwing; it goes on to the
    // rewrite.
    const fs::file_status target = fs::status(*path_, unknown);  // through links
    if (fs::is_directory(target)) throw write_failure(shown_, EISDIR);
    if (fs::exists(target) && !fs::is_regular_file(target)) {
      // A pipe or a device (/dev/stdout, /dev/null) cannot be replaced and
      // holds no earlier file: it is written as it is.
      fd_ = ::open(path_->c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) throw write_failure(shown_, errno);
      return;
    }
    try {
      rewrite_ = std::make_unique<files::FileRewrite>(*path_);
    } catch (const files::RewriteFault& fault) {
      throw write_failure(shown_, fault.error_number());
    }
  } else {
    colour_ = ::isatty(STDOUT_FILENO) && terminal::terminal_kind().has_colours();
    // Output into a pipe closed at its other end is a failed write, said
    // as one, not an end without a word.
    std::signal(SIGPIPE, SIG_IGN);
  }
}

Output::~Output() {
  if (fd_ >= 0) ::close(fd_);
}

void Output::fail(int error_number) {
  rewrite_.reset();  // the temporary goes
  throw write_failure(shown_, error_number);
}

void Output::write_pending() {
  if (pending_.empty()) return;
  if (rewrite_) {
    try {
      rewrite_->write(pending_);
    } catch (const files::RewriteFault& fault) {
      fail(fault.error_number());
    }
  } else if (!write_all(path_ ? fd_ : STDOUT_FILENO, pending_)) {
    // Saved at once, since building the message could change errno.
    const int error = errno;
    if (path_) throw write_failure(shown_, error);
    throw Failure("no se pudo escribir la salida: " + failure_reason(error));
  }
  pending_.clear();
}

void Output::flush_if_large() {
  if (pending_.size() >= piece_bytes) write_pending();
}

void Output::prepare() {
  if (prepared_) return;
  // Set before the work, so a second call neither writes nor closes again. Text appended after
  // this point is not written.
  prepared_ = true;
  write_pending();
  if (rewrite_) {
    try {
      rewrite_->prepare();
    } catch (const files::RewriteFault& fault) {
      fail(fault.error_number());
    }
  } else if (fd_ >= 0) {
    // Given up before closing, so the destructor does not close the descriptor a second time if
    // close fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throw write_failure(shown_, errno);
  }
}

void Output::put_in_place() {
  prepare();
  if (finished_) return;
  finished_ = true;
  // Standard output, pipes and devices have nothing to rename; prepare already delivered their
  // text.
  if (!rewrite_) return;
  try {
    rewrite_->put_in_place();
  } catch (const files::RewriteFault& fault) {
    fail(fault.error_number());
  }
}

void Output::finish() { put_in_place(); }

void write_file_whole(const fs::path& path, std::string_view bytes) {
  Output out(path.string());
  out.text().assign(bytes);
  out.finish();
}

}  // namespace soltraza::cli
