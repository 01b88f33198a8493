#include "common/files/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/files/tests/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace {

using testing::read_bytes;
using testing::TempFolder;
namespace fs = std::filesystem;

ErrorNumber fault_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Fault& f) {
    return f.number();
  }
  return ErrorNumber{0};
}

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

}  // namespace
}  // namespace soltraza::files
