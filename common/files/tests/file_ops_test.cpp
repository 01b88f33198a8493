#include "common/files/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "common/files/file_calls.h"
#include "common/testing/checks.h"
#include "common/testing/file_call_sweep.h"
#include "common/testing/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace {

using testing::fault_of;
using testing::read_bytes;
using testing::TempFolder;
namespace fs = std::filesystem;

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
  TempFolder dir;
  const auto wolf = dir.path() / "WOLF";
  replace_file(wolf, "F150,12-21-1994\r\n");
  EXPECT_EQ(read_bytes(wolf), "F150,12-21-1994\r\n");
  replace_file(wolf, "\"F72\",\"01-02-1995\"\r\n");
  EXPECT_EQ(read_bytes(wolf), "\"F72\",\"01-02-1995\"\r\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"WOLF"}));
}

TEST(ReplaceFile, KeepsThePermissionsOfTheOldFile) {
  TempFolder dir;
  const auto file = dir.write("QTH.DAT", "old");
  ::chmod(file.c_str(), 0640);
  replace_file(file, "new");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Saved by the administrator in another user's folder, the file stays that
// user's, as it was before.
TEST(ReplaceFile, KeepsTheOwnerOfTheOldFileWhereItMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the administrator can give a file to another user";
  TempFolder dir;
  const auto station = dir.path() / "QTH.DAT";
  replace_file(station, "old");
  const uid_t other_user = 65534;  // nobody
  const gid_t other_group = 65534;
  ASSERT_EQ(::chown(station.c_str(), other_user, other_group), 0);
  replace_file(station, "new", dir.path() / "QTH.BAK");
  struct stat info {};
  ASSERT_EQ(::stat(station.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, other_user);
  EXPECT_EQ(info.st_gid, other_group);
  EXPECT_EQ(read_bytes(station), "new");
}

TEST(ReplaceFile, KeepsTheOldFileAsBackup) {
  TempFolder dir;
  dir.write("QTH.DAT", "old\r\n");
  replace_file(dir.path() / "QTH.DAT", "new\r\n", dir.path() / "QTH.BAK");
  EXPECT_EQ(read_bytes(dir.path() / "QTH.DAT"), "new\r\n");
  EXPECT_EQ(read_bytes(dir.path() / "QTH.BAK"), "old\r\n");
  // Without an old file there is no backup.
  TempFolder fresh;
  replace_file(fresh.path() / "QTH.DAT", "new\r\n", fresh.path() / "QTH.BAK");
  EXPECT_EQ(fresh.names(), (std::set<std::string>{"QTH.DAT"}));
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  if (::geteuid() == 0) {
    // Permissions do not stop root; a full disk does.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  }
  TempFolder dir;
  dir.write("VAL.FS", "old\r\n");
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(fault_of([&] { replace_file(dir.path() / "VAL.FS", "new\r\n"); }), ErrorNumber::permission_denied);
    ::chmod(dir.path().c_str(), 0755);
  }
  // A folder standing where the file should go cannot be replaced.
  fs::create_directory(dir.path() / "WOLF");
  EXPECT_NE(fault_of([&] { replace_file(dir.path() / "WOLF", "new\r\n"); }), ErrorNumber{0});
  EXPECT_TRUE(fs::is_directory(dir.path() / "WOLF"));
  EXPECT_EQ(read_bytes(dir.path() / "VAL.FS"), "old\r\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"VAL.FS", "WOLF"}));
}

TEST(ReplaceFile, AMissingFolderIsPathNotFound) {
  TempFolder dir;
  EXPECT_EQ(fault_of([&] { replace_file(dir.path() / "JQ" / "WWV.DAT", "x"); }), ErrorNumber::path_not_found);
  EXPECT_FALSE(fs::exists(dir.path() / "JQ"));
}

TEST(RemoveAndRename, MissingFilesAreFileNotFound) {
  TempFolder dir;
  dir.write("QTH.DAT", "a");
  dir.write("QTH.BAK", "b");
  rename_file(dir.path() / "QTH.DAT", dir.path() / "QTH.BAK");
  EXPECT_EQ(read_bytes(dir.path() / "QTH.BAK"), "a");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"QTH.BAK"}));
  remove_file(dir.path() / "QTH.BAK");
  EXPECT_TRUE(dir.names().empty());
  EXPECT_EQ(fault_of([&] { remove_file(dir.path() / "QTH.BAK"); }), ErrorNumber::file_not_found);
  EXPECT_EQ(fault_of([&] { rename_file(dir.path() / "QTH.DAT", dir.path() / "X"); }), ErrorNumber::file_not_found);
}

// ---- Kills and failures at every call ---------------------------------------

const std::string old_station = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";
const std::string older_station = "\"EA1AA\",\"OVIEDO\",43.4,5.8,0\r\n";
const std::string new_station = "\"VK2XX\",\"SIDNEY\",-33.9,-151.2,0\r\n";

// A station file rewritten with its backup, in a folder holding both.
struct StationRewrite {
  TempFolder dir;
  StationRewrite() {
    dir.write("QTH.DAT", old_station);
    dir.write("QTH.BAK", older_station);
  }
  void operator()() const { replace_file(dir.path() / "QTH.DAT", new_station, dir.path() / "QTH.BAK"); }
  std::string station() const { return read_bytes(dir.path() / "QTH.DAT"); }
  std::string backup() const { return read_bytes(dir.path() / "QTH.BAK"); }
};

TEST(ReplaceFile, KilledAtAnyCallItLeavesBothFilesWholeAndTheStationInPlace) {
  long at = 0;
  for (;; ++at) {
    SCOPED_TRACE(at);
    StationRewrite rewrite;
    const bool killed = soltraza::testing::killed_at_file_call(at, [&] { rewrite(); });
    // The station file is there at every instant, old or new; the backup is
    // the older one or the old station, and it is the old station as soon as
    // the new one stands.
    ASSERT_TRUE(fs::exists(rewrite.dir.path() / "QTH.DAT"));
    const std::string station = rewrite.station(), backup = rewrite.backup();
    EXPECT_TRUE(station == old_station || station == new_station) << station;
    EXPECT_TRUE(backup == older_station || backup == old_station) << backup;
    if (station == new_station) {
      EXPECT_EQ(backup, old_station);
    }
    // The next write removes what the killed one left behind.
    rewrite();
    EXPECT_EQ(rewrite.dir.names(), (std::set<std::string>{"QTH.BAK", "QTH.DAT"}));
    if (!killed) {
      EXPECT_EQ(station, new_station);
      break;
    }
  }
  // Create, write, sync, close, rename of the new file and of the backup, its
  // reading, the folder's flushes: no kill went unseen.
  EXPECT_GE(at, 12);
}

TEST(ReplaceFile, AFailureAtAnyCallLeavesTheOldFilesAndNoTemporary) {
  StationRewrite dry_run;
  const auto calls = soltraza::testing::file_calls_of([&] { dry_run(); });
  for (const int error : {EIO, ENOSPC, EACCES, EROFS}) {
    for (std::size_t at = 0; at < calls.size(); ++at) {
      SCOPED_TRACE(std::string(file_call_name(calls[at].call)) + " " + calls[at].path.filename().string() + " errno " +
                   std::to_string(error));
      StationRewrite rewrite;
      bool faulted = false;
      ASSERT_TRUE(soltraza::testing::failed_at_file_call(static_cast<long>(at), error, [&] {
        try {
          rewrite();
        } catch (const Fault&) {
          faulted = true;
        }
      }));
      const bool reading_backup = calls[at].path.filename() == "QTH.BAK" &&
                                  (calls[at].call == FileCall::open_read || calls[at].call == FileCall::read);
      if (calls[at].call == FileCall::sync_folder || reading_backup) {
        // The rename has happened and only its flush to the disk failed, or
        // the previous backup, kept in mind only to be put back, was not read.
        EXPECT_FALSE(faulted);
        EXPECT_EQ(rewrite.station(), new_station);
      } else {
        // A failed rewrite changes nothing, the backup included.
        EXPECT_TRUE(faulted);
        EXPECT_EQ(rewrite.station(), old_station);
        EXPECT_EQ(rewrite.backup(), older_station);
      }
      const std::string backup = rewrite.backup();
      EXPECT_TRUE(backup == older_station || backup == old_station) << backup;
      EXPECT_EQ(rewrite.dir.names(), (std::set<std::string>{"QTH.BAK", "QTH.DAT"}));
    }
  }
}

TEST(ReplaceFile, ANewFileThatCannotTakeItsPlaceLeavesNoBackupWhereThereWasNone) {
  TempFolder dir;
  dir.write("QTH.DAT", old_station);
  const auto rewrite = [&] { replace_file(dir.path() / "QTH.DAT", new_station, dir.path() / "QTH.BAK"); };
  const auto calls = soltraza::testing::file_calls_of(rewrite);
  remove_file(dir.path() / "QTH.BAK");
  remove_file(dir.path() / "QTH.DAT");
  dir.write("QTH.DAT", old_station);
  // The last rename is the new file's.
  long last_rename = 0;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].call == FileCall::rename) last_rename = static_cast<long>(i);
  EXPECT_EQ(soltraza::testing::file_of_call(calls[static_cast<std::size_t>(last_rename)].path), "QTH.DAT");
  soltraza::testing::failed_at_file_call(last_rename, EIO, [&] { EXPECT_THROW(rewrite(), Fault); });
  EXPECT_EQ(dir.names(), (std::set<std::string>{"QTH.DAT"}));
  EXPECT_EQ(read_bytes(dir.path() / "QTH.DAT"), old_station);
}

TEST(ReplaceFile, WritesThroughSymbolicLinksBesideTheirTarget) {
  TempFolder dir;
  fs::create_directories(dir.path() / "store" / "deep");
  dir.write("store/deep/real.dat", old_station);
  dir.write("store/bak", older_station);
  // QTH.DAT -> store/station -> deep/real.dat (relative links), QTH.BAK -> absolute.
  fs::create_symlink("deep/real.dat", dir.path() / "store" / "station");
  fs::create_symlink("store/station", dir.path() / "QTH.DAT");
  fs::create_symlink(dir.path() / "store" / "bak", dir.path() / "QTH.BAK");
  const auto calls = soltraza::testing::file_calls_of(
      [&] { replace_file(dir.path() / "QTH.DAT", new_station, dir.path() / "QTH.BAK"); });
  EXPECT_TRUE(fs::is_symlink(dir.path() / "QTH.DAT"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "store" / "station"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "QTH.BAK"));
  EXPECT_EQ(read_bytes(dir.path() / "store" / "deep" / "real.dat"), new_station);
  EXPECT_EQ(read_bytes(dir.path() / "store" / "bak"), old_station);
  // Each temporary was made in its target's folder.
  for (const auto& seen : calls) {
    if (seen.call != FileCall::create) continue;
    SCOPED_TRACE(seen.path.string());
    const std::string stands_for = soltraza::testing::file_of_call(seen.path);
    EXPECT_EQ(seen.path.parent_path(), stands_for == "real.dat" ? dir.path() / "store" / "deep" : dir.path() / "store");
  }
  EXPECT_EQ(dir.names(), (std::set<std::string>{"QTH.BAK", "QTH.DAT", "store"}));

  // A link to a file not there yet creates it.
  fs::create_symlink("store/wolf", dir.path() / "WOLF");
  replace_file(dir.path() / "WOLF", "F150,12-21-1994\r\n");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "WOLF"));
  EXPECT_EQ(read_bytes(dir.path() / "store" / "wolf"), "F150,12-21-1994\r\n");

  // A loop of links is a fault, and nothing is replaced.
  fs::create_symlink("LOOP2", dir.path() / "LOOP1");
  fs::create_symlink("LOOP1", dir.path() / "LOOP2");
  EXPECT_NE(fault_of([&] { replace_file(dir.path() / "LOOP1", "x"); }), ErrorNumber{0});
  EXPECT_TRUE(fs::is_symlink(dir.path() / "LOOP1"));
}

// Only a regular file is rewritten: a FIFO, a folder or a link to either is
// refused, stays what it was, and gets no plain file in its place (the same
// path as a link to a device, which is not tried here: a mistake would
// replace the device of the machine).
TEST(ReplaceFile, OnlyARegularFileIsReplaced) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& folder)> make;  // makes folder/VAL.FS
    std::function<bool(const fs::path& folder)> intact;
  };
  const auto is_fifo = [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "VAL.FS").c_str(), 0600), 0); },
       [&](const fs::path& d) { return is_fifo(d / "VAL.FS"); }},
      {"a link to a FIFO",
       [](const fs::path& d) {
         ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
         fs::create_symlink("pipe", d / "VAL.FS");
       },
       [&](const fs::path& d) { return is_fifo(d / "pipe") && fs::is_symlink(fs::symlink_status(d / "VAL.FS")); }},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "VAL.FS"); },
       [](const fs::path& d) { return fs::is_directory(fs::symlink_status(d / "VAL.FS")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    c.make(dir.path());
    const auto names = dir.names();
    EXPECT_EQ(fault_of([&] { replace_file(dir.path() / "VAL.FS", " 150          12-21-1994\r\n"); }),
              ErrorNumber::path_file_access_error);
    EXPECT_TRUE(c.intact(dir.path()));
    EXPECT_EQ(dir.names(), names);
    // Nor as the backup of another file.
    dir.write("QTH.DAT", "x");
    EXPECT_EQ(fault_of([&] { replace_file(dir.path() / "QTH.DAT", "y", dir.path() / "VAL.FS"); }),
              ErrorNumber::path_file_access_error);
    EXPECT_EQ(dir.read("QTH.DAT"), "x");
    EXPECT_TRUE(c.intact(dir.path()));
  }
}

TEST(ReplaceFile, RemovesTheStaleTemporariesOfThatFileOnly) {
  TempFolder dir;
  dir.write("WOLF", "old\r\n");
  // Left by killed writes of WOLF: process numbers no process has.
  dir.write(".WOLF.99999999-0-17.tmp", "half");
  dir.write(".WOLF.4999999-3-2.tmp", "");
  // A write of WOLF now under way in another process, and one whose process
  // this one cannot see but which holds its lock.
  dir.write(".WOLF." + std::to_string(::getppid()) + "-0-1.tmp", "busy");
  const auto locked = dir.write(".WOLF.99999998-0-1.tmp", "busy");
  const int lock_fd = ::open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
  // Not temporaries of WOLF.
  dir.write(".VAL.FS.99999999-0-1.tmp", "log");
  dir.write(".WOLF.notes.tmp", "mine");
  dir.write("WOLF.99999999-0-1.tmp", "mine");
  dir.write(".WOLF.99999999999999999999999-0-1.tmp", "mine");

  replace_file(dir.path() / "WOLF", "new\r\n");
  ::close(lock_fd);
  EXPECT_EQ(read_bytes(dir.path() / "WOLF"), "new\r\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"WOLF", ".WOLF." + std::to_string(::getppid()) + "-0-1.tmp",
                                                ".WOLF.99999998-0-1.tmp", ".VAL.FS.99999999-0-1.tmp", ".WOLF.notes.tmp",
                                                "WOLF.99999999-0-1.tmp", ".WOLF.99999999999999999999999-0-1.tmp"}));
}

TEST(FileCalls, TheFileATemporaryStandsFor) {
  EXPECT_EQ(soltraza::testing::file_of_call("/x/.QTH.DAT.123-0-5.tmp"), "QTH.DAT");
  EXPECT_EQ(soltraza::testing::file_of_call("/x/.WOLF.1-2-3.tmp"), "WOLF");
  EXPECT_EQ(soltraza::testing::file_of_call("/x/VAL.FS"), "VAL.FS");
}

}  // namespace
}  // namespace soltraza::files
