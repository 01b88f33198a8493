/*
 * Checks how a requested name is matched, without regard to case, to what a folder really holds,
 * and how drive paths and data folders are worked out from the environment. The lookup and mapping
 * tests build a scratch folder, call the function and compare the result with a path inside that
 * folder; tables of cases carry the variations. Two things are shared by the whole process, the
 * file call hook and the environment variables, so a test that changes either has to put it back
 * before the next one runs.
 */
#include "common/files/file_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files/file_calls.h"
#include "common/testing/checks.h"
#include "common/testing/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// One lookup: the folder is filled from files and folders, then asked is looked up. An empty found
// means the lookup must report nothing; otherwise it holds the spelling on disk, relative to the
// folder.
struct FindCase {
  const char* label;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::string asked;
  std::optional<std::string> found;
};

TEST(FindFile, MatchesNamesWithoutCase) {
  // The byte order case turns on 'W' (0x57) sorting before 'w' (0x77): neither "wOLF" nor "Wolf"
  // is exactly "WOLf", so "Wolf" wins. In the fold cases the byte 0xA4 matches only itself, while
  // the letters around it still fold.
  const std::vector<FindCase> cases = {
      {"other case", {"WOLF"}, {}, "wolf", "WOLF"},
      {"exact spelling preferred", {"WOLF", "Wolf", "wolf"}, {}, "wolf", "wolf"},
      {"else first in byte order", {"wOLF", "Wolf"}, {}, "WOLf", "Wolf"},
      {"a file beside a folder of the name", {"wolf"}, {"WOLF"}, "WOLF", "wolf"},
      {"no partial names", {"WOLF.BAK", "WOL"}, {}, "WOLF", std::nullopt},
      {"extension without case", {"val.fs"}, {}, "VAL.FS", "val.fs"},
      {"only a to z fold", {"A\xA4O"}, {}, "a\xA4o", "A\xA4O"},
      {"enye is not folded", {"\xA5"}, {}, "\xA4", std::nullopt},
      {"empty name", {"WOLF"}, {}, "", std::nullopt},
      {"path in the name", {"WOLF"}, {"sub"}, "sub/../WOLF", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    for (const auto& name : c.files) dir.write(name, "x");
    for (const auto& name : c.folders) fs::create_directory(dir.path() / name);
    const auto found = find_file(dir.path(), c.asked);
    if (c.found) {
      // The fatal check has to come first, because the next line dereferences the optional.
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, dir.path() / *c.found);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
}

TEST(FindFile, MissingFolderFindsNothing) {
  TempFolder dir;
  EXPECT_FALSE(find_file(dir.path() / "none", "WOLF").has_value());
  // Here the path exists but is a plain file, which counts as a folder without entries rather than
  // as a fault.
  dir.write("plain", "x");
  EXPECT_FALSE(find_file(dir.path() / "plain", "WOLF").has_value());
}

// A name held by something that is no regular file is there all the same: it
// is refused, never taken for a file that is not there (which would be
// written over).
TEST(FindFile, ANameHeldByNoFileIsRefused) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"a link to a folder", [](const fs::path& p) { fs::create_directory_symlink("/", p); }},
  };
  for (const auto& c : cases) {
    // The first spelling equals the name asked for and the second matches only by folding, so the
    // refusal is checked both ways.
    for (const char* spelling : {"VAL.FS", "val.fs"}) {
      SCOPED_TRACE(std::string(c.label) + " " + spelling);
      TempFolder dir;
      // A regular file with a longer name stands beside the obstacle, and must not be taken as a
      // partial match.
      dir.write("VAL.FS.BAK", "x");
      c.make(dir.path() / spelling);
      EXPECT_EQ(::soltraza::testing::fault_of([&] { find_file(dir.path(), "VAL.FS"); }),
                ErrorNumber::path_file_access_error);
      EXPECT_EQ(::soltraza::testing::fault_of([&] { resolve_for_write(dir.path(), "VAL.FS"); }),
                ErrorNumber::path_file_access_error);
    }
  }
  // A link to nothing is nothing there: written, it makes its target.
  TempFolder dir;
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "WOLF");
  EXPECT_FALSE(find_file(dir.path(), "WOLF").has_value());
  EXPECT_EQ(resolve_for_write(dir.path(), "WOLF"), dir.path() / "WOLF");
}

// A folder whose names cannot be listed may hold the file: that is a failure,
// never "no such file"; only the exact spelling is found, without the listing.
TEST(FindFile, AFolderThatCannotBeListedIsAFailure) {
  for (const int error : {EACCES, EIO, ENOSPC, EROFS, ENOMEM}) {
    SCOPED_TRACE(error);
    TempFolder dir;
    dir.write("VAL.FS", "x");
    dir.write("wolf", "x");
    // A non-zero return makes the call fail with that errno and 0 lets it proceed, so only folder
    // listing breaks here.
    set_file_call_hook([error](FileCall call, const fs::path&) { return call == FileCall::list_folder ? error : 0; });
    EXPECT_EQ(find_file(dir.path(), "VAL.FS"), dir.path() / "VAL.FS");
    EXPECT_EQ(resolve_for_write(dir.path(), "VAL.FS"), dir.path() / "VAL.FS");
    const ErrorNumber expected = error == EACCES ? ErrorNumber::permission_denied : ErrorNumber::device_io_error;
    // "WOLF" is there as "wolf" and "QTH.DAT" is not there at all, yet both must give the same
    // fault: without the listing the two cannot be told apart.
    for (const char* name : {"WOLF", "QTH.DAT"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(::soltraza::testing::fault_of([&] { find_file(dir.path(), name); }), expected);
      EXPECT_EQ(::soltraza::testing::fault_of([&] { resolve_for_write(dir.path(), name); }), expected);
      EXPECT_EQ(::soltraza::testing::fault_of([&] { find_folder(dir.path(), name); }), expected);
    }
    // The hook outlives this pass; left set, it would make folder listing fail in later tests too.
    set_file_call_hook({});
  }
}

TEST(ResolveForWrite, KeepsTheExistingSpelling) {
  TempFolder dir;
  EXPECT_EQ(resolve_for_write(dir.path(), "QTH.DAT"), dir.path() / "QTH.DAT");
  dir.write("qth.dat", "x");
  EXPECT_EQ(resolve_for_write(dir.path(), "QTH.DAT"), dir.path() / "qth.dat");
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable for the scope. The name is kept as a bare pointer, so it must
  // outlive the object; string literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may no longer be valid once the
    // variable is changed.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty means the variable was unset, which is restored differently from one set to an empty
  // string.
  std::optional<std::string> old_;
};

struct DriveCase {
  const char* label;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::string dos_path;
  std::optional<std::string> mapped;
};

TEST(MapDrivePath, MapsFoldersWithoutCaseAndNeverCreatesThem) {
  // For the nested case, "C:\A\b\F" goes through "a", then "a/B", and "F" keeps the spelling asked
  // for because no such file exists.
  const std::vector<DriveCase> cases = {
      {"folder of the same spelling", {"JQ"}, {}, "C:\\JQ\\WWV.DAT", "JQ/WWV.DAT"},
      {"folder in lower case", {"jq"}, {}, "C:\\JQ\\WWV.DAT", "jq/WWV.DAT"},
      {"existing file keeps its spelling", {"jq"}, {"jq/wwv.dat"}, "C:\\JQ\\WWV.DAT", "jq/wwv.dat"},
      {"drive letter in lower case", {"JQ"}, {}, "c:\\jq\\WWV.DAT", "JQ/WWV.DAT"},
      {"nested folders", {"a", "a/B"}, {}, "C:\\A\\b\\F", "a/B/F"},
      {"file in the drive's root", {}, {}, "C:\\WWV.DAT", "WWV.DAT"},
      {"missing folder", {}, {}, "C:\\JQ\\WWV.DAT", std::nullopt},
      {"a file is not a folder", {}, {"JQ"}, "C:\\JQ\\WWV.DAT", std::nullopt},
      {"no way up", {"JQ"}, {}, "C:\\JQ\\..\\WWV.DAT", std::nullopt},
      {"no file name", {"JQ"}, {}, "C:\\JQ\\", std::nullopt},
      {"empty folder name", {"JQ"}, {}, "C:\\\\WWV.DAT", std::nullopt},
      {"no slash inside a name", {"JQ"}, {}, "C:\\JQ/x\\WWV.DAT", std::nullopt},
      {"not a drive path", {"JQ"}, {}, "JQ\\WWV.DAT", std::nullopt},
      {"drive without backslash", {"JQ"}, {}, "C:WWV.DAT", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder drive;
    ScopedEnv env("SOLTRAZA_DRIVE_C", drive.path().c_str());
    // create_directory makes one level only, so a case must list "a" before "a/B", and folders are
    // made before the files inside them.
    for (const auto& name : c.folders) fs::create_directory(drive.path() / name);
    for (const auto& name : c.files) drive.write(name, "x");
    // Taken before the call so that a folder created by the mapping, such as a missing "JQ", would
    // show up as a difference.
    const auto before = drive.names();
    const auto mapped = map_drive_path(c.dos_path);
    if (c.mapped) {
      ASSERT_TRUE(mapped.has_value());
      EXPECT_EQ(*mapped, drive.path() / *c.mapped);
    } else {
      EXPECT_FALSE(mapped.has_value());
    }
    EXPECT_EQ(drive.names(), before);
  }
}

TEST(MapDrivePath, MissingDriveFolderMapsNothing) {
  TempFolder dir;
  ScopedEnv env("SOLTRAZA_DRIVE_C", (dir.path() / "C").c_str());
  EXPECT_FALSE(map_drive_path("C:\\JQ\\WWV.DAT").has_value());
  EXPECT_FALSE(fs::exists(dir.path() / "C"));
}

TEST(DriveFolder, DefaultsUnderTheDataHome) {
  // Stays unset for the whole test so that the defaults apply; the override in the last block
  // returns to unset when that block ends.
  ScopedEnv drive("SOLTRAZA_DRIVE_C", nullptr);
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/op");
    EXPECT_EQ(drive_folder('C'), fs::path("/home/op/.local/share/soltraza/C"));
    EXPECT_EQ(drive_folder('c'), fs::path("/home/op/.local/share/soltraza/C"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data");
    EXPECT_EQ(drive_folder('C'), fs::path("/data/soltraza/C"));
  }
  {
    ScopedEnv set("SOLTRAZA_DRIVE_C", "/mnt/c");
    EXPECT_EQ(drive_folder('C'), fs::path("/mnt/c"));
  }
  EXPECT_FALSE(drive_folder('1').has_value());
}

TEST(UserDataFolder, TheDataHomeWhenAbsoluteElseUnderHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> folder;
  };
  // A null entry is an unset variable and "" is one set to nothing; both fall back to HOME, as
  // does a relative path.
  const Case cases[] = {
      {nullptr, "/home/op", fs::path("/home/op/.local/share/soltraza")},
      {"/data", "/home/op", fs::path("/data/soltraza")},
      {"relative/share", "/home/op", fs::path("/home/op/.local/share/soltraza")},
      {"", "/home/op", fs::path("/home/op/.local/share/soltraza")},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // Null is replaced before joining, since appending a null char pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(user_data_folder(), c.folder);
  }
}

}  // namespace
}  // namespace soltraza::files
