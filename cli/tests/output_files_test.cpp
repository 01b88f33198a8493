// The files the commands write, attacked: a signal or a kill in the middle
// of a batch, a text output that fails beside a picture, the longest names,
// lines without an end, and text cells that a spreadsheet would run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/program_command.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempFolder;

// Runs the command line program as a child process in a temporary folder and checks what it leaves
// there. SetUp writes the input files and `supplied` lists them, so comparing that set with
// names() shows a missing output as well as a leftover temporary file. Commands that run to their
// end go through run(). The two tests that cut a batch short use start_waiting_batch(), which
// leaves it blocked on its input, and they must write out.csv beforehand because the helper counts
// it.
const std::string latlong =
    "EA,\"Madrid\",40.4,3.7\r\n"
    "K,\"Estados Unidos\",40.7,74\r\n"
    "VK,\"Australia\",-33.9,-151.2\r\n"
    "ZZZ,\"FIN DE TABLA\",0,0\r\n";

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("LATLONG", latlong);
    folder_.write("QTH.DAT", "\"@EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
    folder_.write("WOLF", "F150,12-14-2026\r\n");  // of the day before the clock
    folder_.write("mapab.pic", read_bytes(fs::path(SOLTRAZA_SOURCE_DIR) / "data" / "mapab.pic"));
  }
  std::map<std::string, std::string> environment() const {
    // The fixed clock keeps the results from depending on the day the tests are run.
    return {{"SOLTRAZA_DATA_DIR", folder_.path().string()}, {"SOLTRAZA_CLOCK", "12-15-2026 12:00:00"}};
  }
  ProcessResult run(const std::vector<std::string>& args, const std::string& input = {}) {
    return run_cli(args, folder_.path(), environment(), input);
  }
  std::set<std::string> names() const { return folder_.names(); }
  // Must match what SetUp writes, name for name: a file added there and not here breaks the counts
  // and the set comparisons below.
  const std::set<std::string> supplied{"LATLONG", "QTH.DAT", "WOLF", "mapab.pic"};

  // Starts a batch into -o out.csv that waits on its standard input, whose
  // writing end is given back, once its temporary file is there.
  pid_t start_waiting_batch(int& input) {
    int in[2];
    if (::pipe(in) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::close(in[0]);
      ::close(in[1]);
      // The child leaves with _exit, so that it runs none of the exit handlers and flushes none of
      // the buffered output that the fork copied from the test program.
      if (::chdir(folder_.path().c_str()) != 0) ::_exit(126);
      for (const auto& [name, value] : environment()) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<std::string> words = testing::program_command(cli_program());
      for (const char* a : {"prevision", "--lote", "-", "--csv", "-o", "out.csv"}) words.emplace_back(a);
      // The pointers go into the strings of `words`, so they are taken once the list is complete:
      // a later emplace_back could move the strings. execv needs the null pointer at the end.
      std::vector<char*> argv;
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    // The writing end stays open in the caller's hands. Closing it would give the batch its end of
    // input and let it finish normally.
    input = in[1];
    const std::string line = "EA K\n";
    (void)::write(input, line.data(), line.size());
    // Waits for two names beyond the supplied ones: the caller's out.csv and the temporary file.
    // After 2000 tries of 5 ms, about ten seconds, it stops without reporting anything, so the
    // callers check the count themselves.
    for (int tries = 0; tries < 2000 && names().size() < supplied.size() + 2; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pid;
  }

  TempFolder folder_;
};

TEST_F(OutputFiles, ASignalThatEndsABatchRemovesItsTemporaryFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    // Older contents, to show that an interrupted batch does not touch the file it was going to
    // replace.
    folder_.write("out.csv", "anterior\n");
    int input = -1;
    const pid_t pid = start_waiting_batch(input);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(names().size(), supplied.size() + 2) << "no temporary file beside out.csv";
    ::kill(pid, signal_number);
    int status = 0;
    // The wait comes before the close: with its input still open the batch cannot reach the end of
    // its work, so only the signal can end it.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(input);
    // The process must die of the signal itself; a handler that cleaned up and then called exit
    // with some status would not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(read_bytes(folder_.path() / "out.csv"), "anterior\n");
    auto expected = supplied;
    expected.insert("out.csv");
    EXPECT_EQ(names(), expected);
  }
}

TEST_F(OutputFiles, AKilledBatchsTemporaryFileGoesAtTheNextWrite) {
  folder_.write("out.csv", "anterior\n");
  int input = -1;
  const pid_t pid = start_waiting_batch(input);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  ::close(input);
  // SIGKILL cannot be caught, so here the temporary file is still expected beside out.csv. The run
  // below, writing to the same name, has to clear it away.
  EXPECT_EQ(names().size(), supplied.size() + 2);
  EXPECT_EQ(read_bytes(folder_.path() / "out.csv"), "anterior\n");
  const auto r = run({"prevision", "EA", "K", "--csv", "-o", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A header and one row for each of the 24 hours.
  EXPECT_EQ(lines_of(read_bytes(folder_.path() / "out.csv")).size(), 25u);
  auto expected = supplied;
  expected.insert("out.csv");
  EXPECT_EQ(names(), expected);
}

TEST_F(OutputFiles, APictureIsNotKeptWhenTheTextBesideItCannotBeWritten) {
  // /dev/full accepts being opened and fails every write for lack of space, so the text fails
  // while the picture could have been written. The folder must then hold no mapa.png.
  const auto r = run({"mapa", "EA", "--png", "mapa.png", "--csv", "-o", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "soltraza mapa: no se pudo escribir /dev/full: no queda espacio en el disco\n");
  EXPECT_EQ(names(), supplied);
}

TEST_F(OutputFiles, NamesUpToTheFileSystemsLimitAreWritten) {
  // 255 bytes is the usual limit for one file name. A temporary name made by lengthening the
  // target's would pass it at 255, and already at 250 if it added more than five characters.
  for (const std::size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'c');
    const auto r = run({"prevision", "EA", "K", "--csv", "-o", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(read_bytes(folder_.path() / name)).size(), 25u);
    fs::remove(folder_.path() / name);
    EXPECT_EQ(names(), supplied);
  }
  const std::string too_long(256, 'c');
  const auto r = run({"prevision", "EA", "K", "--csv", "-o", too_long});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "soltraza prevision: no se pudo escribir " + too_long + ": nombre demasiado largo\n");
  EXPECT_EQ(names(), supplied);
}

TEST_F(OutputFiles, ABatchRefusesLinesOverFourKibibytesAndEndsWithOneWhenALineFailed) {
  struct Case {
    const char* what;
    std::string input;
    int circuits;  // CSV blocks written
    std::string err;
  };
  const std::string longest = "EA K" + std::string(4092, ' ');  // 4096 bytes
  // The limit counts the bytes before the line feed: 4 + 4092 = 4096 is accepted, and the one
  // extra space of the second case makes 4097. A refused line still counts in the numbering of the
  // messages.
  const Case cases[] = {
      {"a line of 4096 bytes is a line", longest + "\nEA VK\n", 2, ""},
      {"a longer one is refused, the batch goes on", "EA K\n" + longest + " \nEA VK\n", 2,
       "soltraza prevision: línea 2: más de 4096 bytes\n"},
      {"ten megabytes without a line feed", std::string(10 << 20, '\0'), 0,
       "soltraza prevision: línea 1: más de 4096 bytes\n"},
      {"every line bad", "QQ1 EA\nEA K --fecha 2026-02-30\n", 0,
       "soltraza prevision: línea 1: prefijo no encontrado en LATLONG: QQ1\n"
       "soltraza prevision: línea 2: fecha no válida: 2026-02-30 (--fecha AAAA-MM-DD)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = run({"prevision", "--lote", "-", "--csv"}, c.input);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.err, c.err);
    const auto rows = lines_of(r.out).size();
    // One header serves the whole batch, so two circuits give 49 rows and (49 - 1) / 24 = 2. No
    // output is handled apart because 0 - 1 would wrap around in an unsigned type.
    EXPECT_EQ(rows == 0 ? 0 : (rows - 1) / 24, static_cast<std::size_t>(c.circuits)) << r.out.substr(0, 200);
  }
}

TEST_F(OutputFiles, CsvTextCellsThatASpreadsheetWouldRunAreWrittenAsText) {
  // The station of QTH.DAT with a call "@EA4XX", coordinates typed with a
  // minus: both text cells get an apostrophe; the number cells stay numbers.
  const auto r = run({"prevision", "-", "-33.9,151.2", "--fecha", "2026-12-15", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 25u);
  const std::string first = rows[1];
  EXPECT_NE(first.find(",'@EA4XX,\"'-33.9,151.2\",2026-12-15,corto,"), std::string::npos) << first;
  for (const auto& field : fields_of(first)) {
    // Cells already marked with an apostrophe are skipped. The minus is not among the characters
    // searched for, since dates and negative numbers contain it legitimately.
    if (field.empty() || field.starts_with('\'')) continue;
    EXPECT_EQ(field.find_first_of("=+@"), std::string::npos) << field;
  }
  // The JSON names stay as they are.
  const auto json = run({"prevision", "-", "-33.9,151.2", "--fecha", "2026-12-15", "--json"});
  EXPECT_NE(json.out.find("\"nombre\":\"@EA4XX\""), std::string::npos) << json.out.substr(0, 300);
  EXPECT_NE(json.out.find("\"nombre\":\"-33.9,151.2\""), std::string::npos) << json.out.substr(0, 300);
}

}  // namespace
}  // namespace soltraza::cli_test
