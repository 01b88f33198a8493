// The writers' lock of a folder: one holder at a time, across processes, given
// back when the holder ends however it ends, and a waiting writer that tries
// again until its wait is over.
#include "common/files/writer_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/testing/checks.h"
#include "common/testing/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A pause that only counts: the test's clock.
struct CountedPauses {
  int count = 0;
  int total_ms = 0;
  std::function<void(int)> pause() {
    return [this](int ms) {
      ++count;
      total_ms += ms;
    };
  }
};

TEST(WriterLock, OneHolderAtATimeAndGivenBackWhenItEnds) {
  TempFolder dir;
  std::optional<WriterLock> first = take_writer_lock(dir.path(), 0);
  ASSERT_TRUE(first);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / ".soltraza.lock"));
  CountedPauses clock;
  EXPECT_FALSE(take_writer_lock(dir.path(), 0, clock.pause()));
  EXPECT_EQ(clock.count, 0);
  // Moved, it is still held; ended, it is free.
  WriterLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(take_writer_lock(dir.path(), 0));
  { [[maybe_unused]] const WriterLock gone = std::move(moved); }
  EXPECT_TRUE(take_writer_lock(dir.path(), 0));
}

TEST(WriterLock, AWaitingWriterTriesAgainUntilItsWaitIsOver) {
  TempFolder dir;
  std::optional<WriterLock> holder = take_writer_lock(dir.path(), 0);
  ASSERT_TRUE(holder);
  CountedPauses clock;
  EXPECT_FALSE(take_writer_lock(dir.path(), writer_lock_wait_ms, clock.pause()));
  EXPECT_EQ(clock.total_ms, writer_lock_wait_ms);
  EXPECT_EQ(clock.count, writer_lock_wait_ms / writer_lock_retry_ms);
  // The holder finishes while the other waits: that one takes it then.
  int pauses = 0;
  const auto taken = take_writer_lock(dir.path(), writer_lock_wait_ms, [&](int) {
    if (++pauses == 3) holder.reset();
  });
  EXPECT_TRUE(taken);
  EXPECT_EQ(pauses, 3);
}

// A lock held by another process, and given back by the kernel when that
// process is killed (SIGKILL: no code of it runs).
TEST(WriterLock, AnotherProcessHoldsItUntilItIsKilled) {
  TempFolder dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto lock = take_writer_lock(dir.path(), 0);
    const char said = lock ? 'y' : 'n';
    if (::write(ready[1], &said, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(said, 'y');
  CountedPauses clock;
  EXPECT_FALSE(take_writer_lock(dir.path(), 200, clock.pause()));
  EXPECT_EQ(clock.count, 4);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(take_writer_lock(dir.path(), 0));
}

// A lock file that is no regular file, or a folder where none can be made,
// is a Fault: never a lock taken on something else.
TEST(WriterLock, ALockFileThatCannotBeUsedIsAFault) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "elsewhere", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    c.make(dir.path() / ".soltraza.lock");
    EXPECT_NE(testing::fault_of([&] { take_writer_lock(dir.path(), 0); }), ErrorNumber{0});
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
  }
  TempFolder dir;
  EXPECT_EQ(testing::fault_of([&] { take_writer_lock(dir.path() / "none", 0); }), ErrorNumber::path_not_found);
}

}  // namespace
}  // namespace soltraza::files
