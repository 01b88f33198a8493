#pragma once
// Where a command's result goes: standard output, or a file that appears
// whole or not at all, by the suite's safe rewrite as a stream
// (files::FileRewrite: written to a temporary file beside it as it goes,
// flushed to the disk and renamed over it at the end; on any failure, or a
// signal that ends the command, the temporary file is removed and an old
// file of that name stays as it was). A link to a file stays a link and its
// file is replaced; a pipe or a device is written as it is.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/file_stream.h"

namespace soltraza::cli {

class Output {
 public:
  // The text is written out whenever it holds this much.
  static constexpr std::size_t piece_bytes = 1 << 20;

  // Standard output when file is empty or "-".
  explicit Output(const std::optional<std::string>& file = std::nullopt);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The text to write; append to it freely. It is passed on in pieces, so a
  // long batch needs no more memory than a piece.
  std::string& text() { return pending_; }
  void flush_if_large();

  // Writes what is left and, for a file, puts it in place. A failed write
  // is a Failure naming the file.
  void finish();

  // finish in two steps, for outputs that appear together or not at all:
  // everything written and flushed to the disk (a Failure when it cannot),
  // then the file put in place.
  void prepare();
  void put_in_place();

  // Whether colours may be used: standard output is a terminal, NO_COLOR is
  // not set and TERM is not "dumb".
  bool colour() const { return colour_; }

 private:
  void write_pending();
  [[noreturn]] void fail(int error_number);
  std::optional<std::filesystem::path> path_;  // absolute: the command may change its directory
  std::string shown_;                          // the name as given, for messages
  std::unique_ptr<files::FileRewrite> rewrite_;
  int fd_ = -1;  // a pipe or a device, written as it is
  bool colour_ = false;
  bool prepared_ = false;
  bool finished_ = false;
  std::string pending_;
};

// Replaces the file at path with bytes the same way (temporary file beside
// it, then rename); a Failure naming the file when it cannot.
void write_file_whole(const std::filesystem::path& path, std::string_view bytes);

// The Spanish words for why a system call failed ("no existe la carpeta").
std::string failure_reason(int error_number);

}  // namespace soltraza::cli
