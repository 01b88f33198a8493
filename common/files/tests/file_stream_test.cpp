// The streamed rewrite: the bytes given piece by piece reach the file only
// when it is put in place, after they are on the disk; a failure at any file
// call, a kill at any call and a signal that ends the process leave the old
// file as it was and no temporary beside it (a killed one goes at the next
// write).
#include "common/files/file_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "common/files/file_calls.h"
#include "common/testing/file_call_sweep.h"
#include "common/testing/temp_folder.h"

namespace soltraza::files {
namespace {

using testing::read_bytes;
using testing::TempFolder;
namespace fs = std::filesystem;

// The pieces of a large output.
void write_pieces(const fs::path& path, int pieces) {
  FileRewrite out(path);
  for (int i = 0; i < pieces; ++i) out.write("pieza " + std::to_string(i) + "\n");
  out.put_in_place();
}

std::string pieces_text(int pieces) {
  std::string text;
  for (int i = 0; i < pieces; ++i) text += "pieza " + std::to_string(i) + "\n";
  return text;
}

TEST(FileRewrite, ThePiecesReachTheFileWhenItIsPutInPlaceAfterTheyAreOnTheDisk) {
  TempFolder dir;
  const auto file = dir.write("salida.csv", "anterior\n");
  FileRewrite out(file);
  out.write("uno\n");
  out.write("dos\n");
  EXPECT_EQ(read_bytes(file), "anterior\n");
  EXPECT_EQ(dir.names().size(), 2u);  // and the temporary
  out.put_in_place();
  EXPECT_EQ(read_bytes(file), "uno\ndos\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"salida.csv"}));

  // In order: the temporary made, written, flushed to the disk and closed,
  // then renamed, then the folder flushed.
  const auto calls = testing::file_calls_of([&] { write_pieces(file, 2); });
  std::vector<FileCall> kinds;
  for (const auto& c : calls) kinds.push_back(c.call);
  EXPECT_EQ(kinds, (std::vector<FileCall>{FileCall::create, FileCall::write, FileCall::write, FileCall::sync,
                                          FileCall::close, FileCall::rename, FileCall::sync_folder}));
}

TEST(FileRewrite, GivenUpOrFailedItLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  const auto file = dir.write("salida.csv", "anterior\n");
  {
    FileRewrite out(file);
    out.write("a medias");
  }
  EXPECT_EQ(read_bytes(file), "anterior\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"salida.csv"}));

  const auto calls = testing::file_calls_of([&] { write_pieces(dir.path() / "otra.csv", 3); });
  fs::remove(dir.path() / "otra.csv");
  for (const int error : {ENOSPC, EIO, EACCES}) {
    for (long at = 0;; ++at) {
      SCOPED_TRACE("error " + std::to_string(error) + " at call " + std::to_string(at));
      dir.write("salida.csv", "anterior\n");
      int seen_error = 0;
      const bool reached = testing::failed_at_file_call(at, error, [&] {
        try {
          write_pieces(file, 3);
        } catch (const RewriteFault& fault) {
          seen_error = fault.error_number();
        }
      });
      if (!reached) break;
      const auto kind = calls.at(static_cast<std::size_t>(at)).call;
      // A failed flush of the folder does not undo the rename.
      if (kind == FileCall::sync_folder || kind == FileCall::remove) {
        EXPECT_EQ(read_bytes(file), pieces_text(3));
      } else {
        EXPECT_EQ(seen_error, error);
        EXPECT_EQ(read_bytes(file), "anterior\n");
      }
      EXPECT_EQ(dir.names(), (std::set<std::string>{"salida.csv"}));
    }
  }
}

TEST(FileRewrite, AKilledWritesTemporaryGoesAtTheNextWrite) {
  TempFolder dir;
  const auto file = dir.write("salida.csv", "anterior\n");
  for (long at = 0;; ++at) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    if (!testing::killed_at_file_call(at, [&] { write_pieces(file, 3); })) break;
    const std::string now = read_bytes(file);
    EXPECT_TRUE(now == "anterior\n" || now == pieces_text(3)) << now;
    write_pieces(file, 1);
    EXPECT_EQ(read_bytes(file), pieces_text(1));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"salida.csv"}));
    dir.write("salida.csv", "anterior\n");
  }
}

// Forks a child that, with a rewrite of file under way or none, waits for
// the signal; its status once the signal is sent.
int status_after_signal(const fs::path& file, bool rewriting, int signal_number) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::optional<FileRewrite> out;
    if (rewriting) {
      out.emplace(file);
      out->write("a medias");
    }
    (void)::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char c;
  const bool started = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  if (started) ::kill(child, signal_number);
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(FileRewrite, ASignalThatEndsTheProcessRemovesTheTemporary) {
  TempFolder dir;
  const auto file = dir.write("salida.csv", "anterior\n");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(::strsignal(signal_number));
    const int status = status_after_signal(file, true, signal_number);
    // The signal still ends the process as it would have (with the handler
    // it had before, a sanitizer's say).
    EXPECT_EQ(status, status_after_signal(file, false, signal_number));
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_bytes(file), "anterior\n");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"salida.csv"}));
  }
}

TEST(FileRewrite, ANameUpToTheFileSystemsLimitIsWritten) {
  TempFolder dir;
  const std::string longest(255, 'n');
  write_pieces(dir.path() / longest, 2);
  EXPECT_EQ(read_bytes(dir.path() / longest), pieces_text(2));
  EXPECT_EQ(dir.names(), (std::set<std::string>{longest}));
  try {
    write_pieces(dir.path() / (longest + "n"), 2);
    ADD_FAILURE() << "a name beyond the limit was written";
  } catch (const RewriteFault& fault) {
    EXPECT_EQ(fault.error_number(), ENAMETOOLONG);
  }
  EXPECT_EQ(dir.names(), (std::set<std::string>{longest}));
}

TEST(FileRewrite, ALinkStaysALinkAndItsFileIsReplaced) {
  TempFolder dir;
  fs::create_directory(dir.path() / "web");
  dir.write("web/mapa.csv", "anterior\n");
  fs::create_symlink("web/mapa.csv", dir.path() / "mapa.csv");
  write_pieces(dir.path() / "mapa.csv", 2);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "mapa.csv"));
  EXPECT_EQ(read_bytes(dir.path() / "web" / "mapa.csv"), pieces_text(2));
}

}  // namespace
}  // namespace soltraza::files
