// The seeding of the user's data folder by launcher/seed-data.sh, and through
// both ways in: `make run` (the build tree's launcher) and the installed one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace soltraza {
namespace {

namespace fs = std::filesystem;

const fs::path source_dir = SOLTRAZA_SOURCE_DIR;
const fs::path build_dir = fs::path(SOLTRAZA_BIN_DIR).parent_path();

// A fresh temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string templ = (fs::temp_directory_path() / "soltraza-seed-XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every plain file of a folder (not below it) with its content.
std::map<std::string, std::string> files_of(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    out[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : read(entry.path());
  }
  return out;
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The supplied files of a newer release, with the earlier versions it lists:
// "old latlong", "help v1", "old title" were supplied before; the user's own
// files are listed too, to show that a listing never lets them be replaced.
void put_supplied(const fs::path& supplied) {
  write(supplied / "LATLONG", "new latlong");
  write(supplied / "MUF.hlp", "help v2");
  write(supplied / "MUF.PRE", "new title");
  write(supplied / "mapab.pic", "map");
  write(supplied / "QTH.DAT", "supplied qth");
  write(supplied / "WOLF", "F150");
  write(supplied / "VAL.FS", "supplied log");
  write(supplied / "EMU", "OFF");
  write(supplied / "versions" / "earlier.sha256",
        "2e3bc8aef53c006ac60b480a7ac8f38b03e61cba5ea69d3431132761382dc72d  LATLONG\n"
        "fab2efc28401748d80dfc07d1a92286e85e92f1a5c8ca8d1633c92cc60a4f4d5  MUF.hlp\n"
        "b8d829e1030630d9e823daa74adf632aba14166ca4cfc57ab3f8f81f5189c9dd  MUF.PRE\n"
        "2d3778bd77eeb3c3a6a821be10420a80fec4ff74bdf722cfdd94780749f65358  QTH.DAT\n"
        "a486d588e22a1b676cfa88e723e32dbdf5cad976c97138ac59675bc0faa109b1  WOLF\n"
        "6f309e3a1aa61db403db6ecc7310733b2285907456c44ed48e772cf3e2f132ce  VAL.FS\n"
        "e8a01133b1351e5fa434167135400d1998d3daa8ce74e3dd9bb57582fa4d7b97  EMU\n");
}

// A user's folder from the earlier release: LATLONG as supplied then, the
// help screen edited, the title picture as supplied then under another
// case, the map missing, and the user's own station, flux, log and setting.
void put_users_folder(const fs::path& work) {
  write(work / "LATLONG", "old latlong");
  write(work / "MUF.hlp", "help edited");
  write(work / "muf.pre", "old title");
  write(work / "QTH.DAT", "my qth");
  write(work / "WOLF", "F100");
  write(work / "VAL.FS", "my log");
  write(work / "emu", "ON");
}

const std::map<std::string, std::string> users_folder_after = {
    {"LATLONG", "new latlong"},  // the earlier supplied version: replaced
    {"MUF.hlp", "help edited"},  // edited: kept
    {"muf.pre", "new title"},    // replaced under the user's spelling
    {"mapab.pic", "map"},        // missing: copied
    {"QTH.DAT", "my qth"},       // the user's own: never touched
    {"WOLF", "F100"},           {"VAL.FS", "my log"}, {"emu", "ON"},
};

TEST(SeedData, AFreshFolderGetsEverySuppliedFileButTheList) {
  TempFolder t;
  put_supplied(t.path() / "share");
  ASSERT_EQ(run("sh " + (source_dir / "launcher" / "seed-data.sh").string() + " " + (t.path() / "share").string() +
                " " + (t.path() / "new" / "soltraza").string()),
            0);
  const std::map<std::string, std::string> expected = {
      {"LATLONG", "new latlong"},  {"MUF.hlp", "help v2"}, {"MUF.PRE", "new title"},   {"mapab.pic", "map"},
      {"QTH.DAT", "supplied qth"}, {"WOLF", "F150"},       {"VAL.FS", "supplied log"}, {"EMU", "OFF"},
  };
  EXPECT_EQ(files_of(t.path() / "new" / "soltraza"), expected);
}

TEST(SeedData, UnchangedSuppliedFilesAreRefreshedEditedAndOwnFilesKept) {
  TempFolder t;
  put_supplied(t.path() / "share");
  put_users_folder(t.path() / "work");
  ASSERT_EQ(run("sh " + (source_dir / "launcher" / "seed-data.sh").string() + " " + (t.path() / "share").string() +
                " " + (t.path() / "work").string()),
            0);
  EXPECT_EQ(files_of(t.path() / "work"), users_folder_after);
  // Run again: nothing changes.
  ASSERT_EQ(run("sh " + (source_dir / "launcher" / "seed-data.sh").string() + " " + (t.path() / "share").string() +
                " " + (t.path() / "work").string()),
            0);
  EXPECT_EQ(files_of(t.path() / "work"), users_folder_after);
}

TEST(SeedData, ALinkOrAFolderOfASuppliedNameIsLeftAlone) {
  TempFolder t;
  put_supplied(t.path() / "share");
  write(t.path() / "elsewhere" / "old", "old latlong");
  fs::create_directories(t.path() / "work" / "MUF.hlp");
  fs::create_symlink(t.path() / "elsewhere" / "old", t.path() / "work" / "LATLONG");
  ASSERT_EQ(run("sh " + (source_dir / "launcher" / "seed-data.sh").string() + " " + (t.path() / "share").string() +
                " " + (t.path() / "work").string()),
            0);
  EXPECT_TRUE(fs::is_symlink(t.path() / "work" / "LATLONG"));
  EXPECT_EQ(read(t.path() / "elsewhere" / "old"), "old latlong");
  EXPECT_TRUE(fs::is_directory(t.path() / "work" / "MUF.hlp"));
}

// The headless display with an empty key script: fotcalc starts and ends at once.
const std::string headless_env = "SOLTRAZA_DISPLAY=headless SOLTRAZA_KEYS=/dev/null ";

TEST(SeedData, MakeRunSeedsThroughIt) {
  TempFolder t;
  // build/bin/soltraza seeds from the source tree's data/: a fresh folder
  // gets every supplied file, a user's own file stays.
  write(t.path() / "home" / "soltraza" / "WOLF", "F100");
  ASSERT_EQ(run(headless_env + "SOLTRAZA_DUMP=" + (t.path() / "dumps").string() +
                " XDG_DATA_HOME=" + (t.path() / "home").string() + " XDG_CACHE_HOME=" + (t.path() / "cache").string() +
                " " + (build_dir / "bin" / "soltraza").string() + " fotcalc"),
            0);
  const auto seeded = files_of(t.path() / "home" / "soltraza");
  for (const auto& entry : fs::directory_iterator(source_dir / "data")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(seeded.contains(name));
    if (name != "WOLF") {
      EXPECT_EQ(seeded.at(name), read(entry.path()));
    }
  }
  EXPECT_EQ(seeded.at("WOLF"), "F100");
  EXPECT_TRUE(fs::exists(t.path() / "dumps" / "final.txt"));  // the program ran
}

TEST(SeedData, TheInstalledLauncherSeedsThroughIt) {
  TempFolder t;
  const fs::path prefix = t.path() / "usr";
  ASSERT_EQ(run(std::string(SOLTRAZA_CMAKE) + " --install " + build_dir.string() + " --prefix " + prefix.string() +
                " > " + (t.path() / "install.log").string()),
            0);
  ASSERT_TRUE(fs::exists(prefix / "bin" / "soltraza"));
  ASSERT_TRUE(fs::exists(prefix / "libexec" / "soltraza" / "seed-data"));
  // The installed supplied files as a newer release brings them.
  fs::remove_all(prefix / "share" / "soltraza" / "supplied");
  put_supplied(prefix / "share" / "soltraza" / "supplied");
  put_users_folder(t.path() / "home" / "soltraza");
  ASSERT_EQ(run(headless_env + "SOLTRAZA_DUMP=" + (t.path() / "dumps").string() +
                " XDG_DATA_HOME=" + (t.path() / "home").string() + " XDG_CACHE_HOME=" + (t.path() / "cache").string() +
                " " + (prefix / "bin" / "soltraza").string() + " fotcalc"),
            0);
  EXPECT_EQ(files_of(t.path() / "home" / "soltraza"), users_folder_after);
  EXPECT_TRUE(fs::exists(t.path() / "dumps" / "final.txt"));
}

// Started again and again, the installed launcher still brings back a
// supplied file the user removed, and a new version of one the user has not
// changed, and keeps the user's own.
TEST(SeedData, EveryStartStillBringsWhatIsMissingAndWhatIsNew) {
  TempFolder t;
  const fs::path prefix = t.path() / "usr";
  ASSERT_EQ(run(std::string(SOLTRAZA_CMAKE) + " --install " + build_dir.string() + " --prefix " + prefix.string() +
                " > " + (t.path() / "install.log").string()),
            0);
  const fs::path supplied = prefix / "share" / "soltraza" / "supplied";
  const fs::path work = t.path() / "home" / "soltraza";
  const std::string start = headless_env + "SOLTRAZA_DUMP=" + (t.path() / "dumps").string() +
                            " XDG_DATA_HOME=" + (t.path() / "home").string() +
                            " XDG_CACHE_HOME=" + (t.path() / "cache").string() + " " +
                            (prefix / "bin" / "soltraza").string() + " fotcalc";
  write(work / "WOLF", "F100");
  ASSERT_EQ(run(start), 0);
  EXPECT_EQ(read(work / "LATLONG"), read(supplied / "LATLONG"));
  ASSERT_EQ(run(start), 0);
  fs::remove(work / "LATLONG");
  ASSERT_EQ(run(start), 0);
  EXPECT_EQ(read(work / "LATLONG"), read(supplied / "LATLONG"));
  // The installed help screen as an earlier version, and a new one.
  ASSERT_EQ(run("cd '" + supplied.string() + "' && sha256sum MUF.hlp >> versions/earlier.sha256"), 0);
  write(supplied / "MUF.hlp", "help v3");
  ASSERT_EQ(run(start), 0);
  EXPECT_EQ(read(work / "MUF.hlp"), "help v3");
  EXPECT_EQ(read(work / "WOLF"), "F100");
}

TEST(SuppliedVersions, EveryEarlierVersionOfASuppliedFileIsListed) {
  // Outside a git checkout there is no history to compare with.
  const int status = run("sh " + (source_dir / "tools" / "supplied-versions.sh").string() + " --check");
  if (status == 77) GTEST_SKIP() << "no git history";
  EXPECT_EQ(status, 0) << "run tools/supplied-versions.sh";
}

}  // namespace
}  // namespace soltraza
