// The files sfilog rewrites on leaving (WOLF, VAL.FS and the bulletin), killed
// or failing at each of its file calls, and a log that cannot be read to its
// end. Each run is the whole program in this process on a headless display.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/console/display.h"
#include "common/files/file_calls.h"
#include "common/testing/file_call_sweep.h"
#include "common/testing/in_process_console.h"
#include "common/text/cp437.h"
#include "fluxlog/sfilog.h"

namespace soltraza::sfilog {
namespace {

namespace fs = std::filesystem;
using files::FileCall;

std::string log_line(const std::string& value, const std::string& date) {
  std::string line = " " + value + " ";
  line.resize(14, ' ');
  return line + date + "\r\n";
}

const std::string old_log = log_line("140", "12-14-1994") + log_line("145", "12-15-1994") +
                            log_line("150", "12-16-1994") + log_line("155", "12-17-1994") +
                            log_line("160", "12-18-1994") + log_line("150", "12-19-1994") +
                            log_line("148", "12-20-1994");
const std::string new_log = old_log + log_line("152", "12-21-1994");
const std::string old_wolf = "\"F147\",\"12-20-1994\"\r\n";
// (145 + 150 + 155 + 160 + 150 + 148 + 152 + 140) / 8 = 150
const std::string new_wolf = "\"F150\",\"12-21-1994\"\r\n";
const std::string old_bulletin = "old bulletin\r\n";
std::string bulletin_of(const std::string& field) {
  std::string five;
  for (int i = 0; i < 5; ++i) five += "01-xxx-1994  18   " + field + "  15   3" + std::string(40, ' ') + "<QQ0QQQ>\r\n";
  return five;
}
const std::string new_bulletin = bulletin_of("152");

class SfilogFiles : public ::soltraza::testing::InProcessConsole {
 protected:
  void SetUp() override {
    start("");
    ::setenv("SOLTRAZA_DRIVE_C", (dir_ / "work" / "C").c_str(), 1);
  }
  void TearDown() override {
    files::set_file_call_hook({});
    ::unsetenv("SOLTRAZA_DRIVE_C");
    InProcessConsole::TearDown();
  }
  fs::path work() const { return dir_ / "work"; }

  // The log, WOLF and the bulletin as the last run left them, nothing else.
  void put_old_files() {
    for (const auto& entry : fs::directory_iterator(work())) fs::remove_all(entry.path());
    fs::create_directories(work() / "C" / "JQ");
    put_file("VAL.FS", old_log);
    put_file("WOLF", old_wolf);
    put_file("C/JQ/WWV.DAT", old_bulletin);
  }
  // A whole run that adds 152 on 21 December.
  void run_program() {
    start("152\n\n0\n");
    try {
      run(*console_);
    } catch (const console::ProgramEnd&) {
    }
  }
  std::string file(const std::string& name) const {
    std::ifstream in(work() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string row(int r) const {
    std::string out;
    for (int c = 1; c <= screen_.columns(); ++c) out += static_cast<char>(screen_.char_at(r, c));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return text::cp437_to_utf8(out);
  }
};

TEST_F(SfilogFiles, KilledAtAnyFileCallEachFileIsWholeOldOrNewAndTheNextRunTidiesUp) {
  long at = 0;
  for (;; ++at) {
    SCOPED_TRACE(at);
    put_old_files();
    start("152\n\n0\n");
    const bool killed = ::soltraza::testing::killed_at_file_call(at, [&] { run_program(); });
    const std::string log = file("VAL.FS"), wolf = file("WOLF"), bulletin = file("C/JQ/WWV.DAT");
    EXPECT_TRUE(log == old_log || log == new_log) << log.size();
    EXPECT_TRUE(wolf == old_wolf || wolf == new_wolf) << wolf;
    EXPECT_TRUE(bulletin == old_bulletin || bulletin == new_bulletin) << bulletin;
    // The next run removes the temporaries the killed one left.
    run_program();
    EXPECT_EQ(::soltraza::testing::temporaries_in(work()), std::vector<std::string>{});
    if (!killed) {
      EXPECT_EQ(log, new_log);
      EXPECT_EQ(wolf, new_wolf);
      EXPECT_EQ(bulletin, new_bulletin);
      break;
    }
  }
  // The reads of WOLF and VAL.FS and three rewrites of five calls or more.
  EXPECT_GE(at, 18);
}

TEST_F(SfilogFiles, AFailedFileCallLeavesThatFileOldAndSaysSo) {
  put_old_files();
  const auto calls = ::soltraza::testing::file_calls_of([&] { run_program(); });
  for (const int error : {EIO, ENOSPC, EACCES}) {
    for (std::size_t at = 0; at < calls.size(); ++at) {
      const FileCall call = calls[at].call;
      const std::string failing = ::soltraza::testing::file_of_call(calls[at].path);
      SCOPED_TRACE(std::string(file_call_name(call)) + " " + failing + " errno " + std::to_string(error));
      put_old_files();
      ASSERT_TRUE(::soltraza::testing::failed_at_file_call(static_cast<long>(at), error, [&] { run_program(); }));
      const bool reading = call == FileCall::open_read || call == FileCall::read;
      std::string log = new_log, wolf = new_wolf, bulletin = new_bulletin, last_row;
      if (reading && failing == "VAL.FS") {
        // A log read in part, at start-up or again at the end: neither it nor
        // a mean of the part is written.
        log = old_log;
        wolf = old_wolf;
        last_row = "ERROR: NO SE PUDO LEER VAL.FS";
      } else if (reading || call == FileCall::sync_folder) {
        // The previous WOLF unread, or a rename's flush to the disk failed.
      } else if (failing == "VAL.FS") {
        // WOLF comes from the log just written: no log, no WOLF.
        log = old_log;
        wolf = old_wolf;
        last_row = "ERROR: NO SE PUDO GRABAR VAL.FS";
      } else if (failing == "WOLF") {
        wolf = old_wolf;
        last_row = "ERROR: NO SE PUDO GRABAR WOLF";
      } else {
        ASSERT_EQ(failing, "WWV.DAT");
        bulletin = old_bulletin;
        last_row = "ERROR: NO SE PUDO GRABAR WWV.DAT";
      }
      EXPECT_EQ(file("VAL.FS"), log);
      EXPECT_EQ(file("WOLF"), wolf);
      EXPECT_EQ(file("C/JQ/WWV.DAT"), bulletin);
      EXPECT_EQ(row(25), last_row);
      EXPECT_EQ(::soltraza::testing::temporaries_in(work()), std::vector<std::string>{});
    }
  }
}

TEST_F(SfilogFiles, ALogThatCannotBeReadToItsEndIsToldAtOnceAndNothingIsComputedFromIt) {
  // A long log whose second piece cannot be read.
  std::string long_log;
  for (int i = 0; i < 20000; ++i) long_log += log_line(std::to_string(100 + i % 100), "12-21-1994");
  put_old_files();
  put_file("VAL.FS", long_log);
  long reads = 0;
  files::set_file_call_hook([&](FileCall call, const fs::path& path) {
    return call == FileCall::read && path.filename() == "VAL.FS" && ++reads == 2 ? EIO : 0;
  });
  start("<dump listed>152\n\n0\n");
  run(*console_);
  files::set_file_call_hook({});
  EXPECT_EQ(row(25), "ERROR: NO SE PUDO LEER VAL.FS");
  EXPECT_EQ(file("VAL.FS"), long_log);
  EXPECT_EQ(file("WOLF"), old_wolf);
  EXPECT_EQ(file("C/JQ/WWV.DAT"), new_bulletin);
  // Said under the records that were read, before the new values.
  std::ifstream listed(dir_ / "listed.txt");
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(listed, line) && rows.size() < 26) rows.push_back(line);
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[0].substr(rows[0].size() - 7), "beeps=1");
  // (the screen has scrolled by one row for the prompt)
  EXPECT_EQ(rows[19].substr(0, 9), "Reg. 2520");
  EXPECT_EQ(rows[20].substr(0, 29), "ERROR: NO SE PUDO LEER VAL.FS");
  EXPECT_EQ(rows[22].substr(0, 57), std::string(20, ' ') + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR");
}

TEST_F(SfilogFiles, RecordsThatCannotBeReadAreWrittenBackAsTheyWere) {
  const std::string long_date(70000, 'd');
  const std::string odd = log_line("140", "12-14-1994") + " 1E99         12-15-1994\r\n" +
                          "mucho         12-16-1994\r\n" + ",12-17-1994\r\n" + " 150 " + long_date + "\r\n" +
                          log_line("1E+30", "12-19-1994") + " 3.4E39";
  put_old_files();
  put_file("VAL.FS", odd);
  run_program();
  EXPECT_EQ(file("VAL.FS"), log_line("140", "12-14-1994") + " 1E99         12-15-1994\r\n" +
                                "mucho         12-16-1994\r\n" + ",12-17-1994\r\n" + " 150 " + long_date + "\r\n" +
                                log_line("1E+30", "12-19-1994") + " 3.4E39\r\n" + log_line("152", "12-21-1994"));
}

}  // namespace
}  // namespace soltraza::sfilog
