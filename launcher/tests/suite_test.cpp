// The suite's one executable: each program is started by the name it is
// called by, a link's name included; any other name is refused.
#include "launcher/suite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace soltraza::launcher {
namespace {

// The status shows which program ran: 11 can only come from the first, while the second adds argc,
// so a call with two arguments gives 20 + 2 = 22 and proves that the count is passed on.
int first_main(int, char**) { return 11; }
int second_main(int argc, char**) { return 20 + argc; }

// The refusal message lists the names in the order of this table.
const std::array<NamedMain, 2> mains{{{"muf", first_main}, {"soltraza-cli", second_main}}};

TEST(Suite, EachProgramIsStartedByTheNameItIsCalledBy) {
  struct Case {
    const char* argv0;
    int status;
    const char* err;
  };
  // Only the part after the last slash counts, and it must match exactly: "MUF" is refused for its
  // case, and "muf/" leaves an empty name, so its message begins with the colon.
  const Case cases[] = {
      {"muf", 11, ""},
      {"/usr/libexec/soltraza/muf", 11, ""},
      {"../bin/soltraza-cli", 22, ""},
      {"/usr/libexec/soltraza/soltraza-suite", 2,
       "soltraza-suite: se arranca con el nombre de uno de sus programas: muf, soltraza-cli\n"},
      {"MUF", 2, "MUF: se arranca con el nombre de uno de sus programas: muf, soltraza-cli\n"},
      {"muf/", 2, ": se arranca con el nombre de uno de sus programas: muf, soltraza-cli\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv0);
    // Writable copies, since argv holds plain char pointers as main's does and a literal can't be
    // handed over as one.
    std::string argv0 = c.argv0;
    std::string second = "--help";
    char* argv[] = {argv0.data(), second.data(), nullptr};
    ::testing::internal::CaptureStderr();
    const int status = run_named(mains, 2, argv);
    // Reading the captured text also ends the capture, so the next case can start its own.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(status, c.status);
  }
}

TEST(Suite, TheInstalledNamesAreLinksToTheOneExecutable) {
  const std::filesystem::path bin = SOLTRAZA_BIN_DIR;
  for (const char* name : {"muf", "orbica", "sfilog", "fluxmean", "fotcalc", "soltraza-cli"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::is_symlink(bin / name));
    // Follows the link, so a link to some other file fails here though the check above passes.
    EXPECT_TRUE(std::filesystem::equivalent(bin / name, bin / "soltraza-suite"));
  }
  // The refusal goes to stderr and popen reads stdout alone, hence the redirection.
  const std::string command = (bin / "soltraza-suite").string() + " --help 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char piece[256];
  while (std::fgets(piece, sizeof piece, out)) said += piece;
  // pclose gives a wait status, from which the exit code 2 has to be extracted.
  EXPECT_EQ(WEXITSTATUS(::pclose(out)), 2);
  EXPECT_EQ(said,
            "soltraza-suite: se arranca con el nombre de uno de sus programas: muf, orbica, sfilog, fluxmean, fotcalc, "
            "soltraza-cli\n");
}

// Collects stdout only and drops the exit status; if the command can't be started the result is
// empty, which fails the caller's check of the ending.
std::string output_of(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return {};
  std::string said;
  char piece[256];
  while (std::fgets(piece, sizeof piece, out)) said += piece;
  ::pclose(out);
  return said;
}

// A source build does not install soltraza(1): the help of its programs and
// of its launcher says how to read the page it built.
TEST(Suite, TheHelpOfTheBuildTreeNamesTheManualPageItBuilt) {
  const std::filesystem::path bin = SOLTRAZA_BIN_DIR;
  const std::filesystem::path page = bin.parent_path() / "man" / "soltraza.1";
  for (const char* program : {"soltraza", "muf", "fotcalc"}) {
    SCOPED_TRACE(program);
    const std::string help = output_of((bin / program).string() + " --help");
    EXPECT_TRUE(help.ends_with("Más en la página de manual, que se lee con:\n  man -l " + page.string() + "\n"))
        << help;
  }
  std::ifstream in(page);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // A page that can't be opened reads as empty text and fails here; the search for '@' alone would
  // pass on it.
  EXPECT_NE(text.find(".SH FICHEROS"), std::string::npos);
  EXPECT_NE(text.find(std::string(SOLTRAZA_SOURCE_DIR) + "/data"), std::string::npos);
  EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder left in the page";
}

}  // namespace
}  // namespace soltraza::launcher
