// The launcher as a user's shell reaches it: the data folder it makes is the
// user's alone, a missing home is said in one line, and a symbolic link to
// it or a CDPATH of the caller's change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/testing/temp_folder.h"

namespace soltraza {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

const fs::path bin = SOLTRAZA_BIN_DIR;
const fs::path launcher = bin / "soltraza";

struct Result {
  int status;
  std::string err;
};

// Runs the shell command line in folder, with fotcalc ending at once in the
// headless display; its status and standard error.
Result run(const std::string& command, const fs::path& folder, const TempFolder& scratch) {
  const fs::path err = scratch.path() / "err.txt";
  const std::string line = "cd '" + folder.string() + "' && SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS=/dev/null " +
                           "SOLTRAZA_DUMP='" + scratch.path().string() + "' " + command + " > /dev/null 2> '" +
                           err.string() + "'";
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::read_bytes(err)};
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(Launcher, TheDataFolderItMakesIsTheUsersAlone) {
  TempFolder t;
  const fs::path home = t.path() / "casa";
  fs::create_directory(home);
  const auto r = run("HOME='" + home.string() + "' XDG_DATA_HOME= " + launcher.string() + " fotcalc", home, t);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const fs::path& folder : {home / ".local", home / ".local" / "share", home / ".local" / "share" / "soltraza"}) {
    SCOPED_TRACE(folder.string());
    EXPECT_EQ(mode_of(folder), 0700u);
  }
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "soltraza" / "LATLONG"));
}

TEST(Launcher, WithoutAHomeItSaysSoInOneLine) {
  TempFolder t;
  struct Case {
    const char* home;  // how HOME is set
    std::string err;
  };
  const std::string no_home =
      "soltraza: HOME no está definida: no hay carpeta de datos (defina HOME o XDG_DATA_HOME)\n";
  const Case cases[] = {
      {"env -u HOME -u XDG_DATA_HOME", no_home},
      {"env -u XDG_DATA_HOME HOME=", no_home},
      {"env XDG_DATA_HOME=relativa HOME=casa",
       "soltraza: HOME no es una ruta absoluta: «casa»: no hay carpeta de datos\n"},
  };
  for (const auto& c : cases) {
    for (const char* what : {" fotcalc", " prevision EA K"}) {
      SCOPED_TRACE(std::string(c.home) + what);
      const auto r = run(std::string(c.home) + " " + launcher.string() + what, t.path(), t);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, c.err);
      EXPECT_FALSE(fs::exists(t.path() / ".local"));
      EXPECT_FALSE(fs::exists("/.local/share/soltraza"));
    }
  }
  // What needs no data folder still answers.
  EXPECT_EQ(run("env -u HOME -u XDG_DATA_HOME " + launcher.string() + " --help", t.path(), t).status, 0);
}

TEST(Launcher, ALinkToItOrACdpathChangesNothing) {
  TempFolder t;
  const fs::path home = t.path() / "casa";
  fs::create_directories(home / "bin");
  fs::create_symlink(launcher, home / "bin" / "soltraza");
  // A CDPATH with a folder of the name the launcher's own folder has.
  fs::create_directories(t.path() / "otra" / bin.filename());
  const std::string env = "HOME='" + home.string() + "' XDG_DATA_HOME= ";
  struct Case {
    const char* what;
    std::string command;
    fs::path folder;
  };
  const Case cases[] = {
      {"through a link", env + "bin/soltraza fotcalc", home},
      {"through a link to the link", env + "'" + (home / "bin" / "soltraza").string() + "' fotcalc", t.path()},
      {"with CDPATH",
       env + "CDPATH='" + (t.path() / "otra").string() + "' " + bin.filename().string() + "/soltraza fotcalc",
       bin.parent_path()},
      {"with CDPATH, a command",
       env + "CDPATH='" + (t.path() / "otra").string() + "' " + bin.filename().string() +
           "/soltraza prevision EA K --actividad 100",
       bin.parent_path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(t.path() / "final.txt");
    const auto r = run(c.command, c.folder, t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "soltraza" / "LATLONG"));
}

}  // namespace
}  // namespace soltraza
