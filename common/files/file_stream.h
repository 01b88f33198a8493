#pragma once
// A file rewritten as a stream, for outputs too large to hold: the safe
// rewrite of replace_file (file_ops.h) with the bytes given piece by piece.
// They go to a temporary file beside the file (".NAME.PID-N-R.tmp", created
// exclusively, the stale ones of killed writes removed first), which at the
// end is flushed to the disk and renamed over it; until then the old file
// stands as it was. A symbolic link stays a link and the file it names gets
// the contents. The temporary is removed when the rewrite is given up (a
// failure, or destroyed without being put in place) and when a signal that
// can be caught ends the process.
#include <filesystem>
#include <string_view>

#include "common/text/fault.h"

namespace soltraza::files {

// A failed step of a FileRewrite, with the system's error number.
class RewriteFault : public Fault {
 public:
  RewriteFault(const Fault& fault, int error_number) : Fault(fault), error_number_(error_number) {}
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

class FileRewrite {
 public:
  // Creates the temporary beside the file path names. RewriteFault (as each
  // failure below) when it cannot.
  explicit FileRewrite(const std::filesystem::path& path);
  ~FileRewrite();
  FileRewrite(const FileRewrite&) = delete;
  FileRewrite& operator=(const FileRewrite&) = delete;

  // Appends bytes to the temporary. Fault when they cannot be written (the
  // temporary is then removed).
  void write(std::string_view bytes);

  // Flushes the temporary to the disk and closes it. Fault when it cannot.
  void prepare();

  // Prepares it if it is not, then renames it over the file. Fault when it
  // cannot (the temporary removed, the old file as it was).
  void put_in_place();

 private:
  [[noreturn]] void fail(const char* what);
  void discard();

  std::filesystem::path named_, target_, temporary_;
  int fd_ = -1;
  int slot_ = -1;  // in the table of temporaries a signal removes
  bool prepared_ = false;
  bool placed_ = false;
};

}  // namespace soltraza::files
