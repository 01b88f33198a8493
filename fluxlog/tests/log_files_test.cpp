// The log and WOLF as a pair: the days typed in a session added to a log that
// others changed meanwhile, and a WOLF left behind the log put right.
#include "fluxlog/log_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/testing/temp_folder.h"

namespace soltraza::sfilog {
namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::pair<float, std::string>>;

// Builds the log through add, so the records take the positions they would get in a run.
FluxLog log_of(const Records& records) {
  FluxLog log;
  for (const auto& [flux, date] : records) log.add(flux, date);
  return log;
}

Records records_of(const FluxLog& log) {
  Records records;
  // The positions of a log count from 1 up to and including count(), so the loop does too.
  for (long i = 1; i <= log.count(); ++i) records.emplace_back(log.flux[static_cast<std::size_t>(i)], log.date(i));
  return records;
}

// A typed record is left out only when the log gained an equal one, value and date, since the
// session started. Each gained record cancels one typed record: typed twice and logged once
// meanwhile, it is added once. One that was there at the start cancels nothing.
TEST(TypedRecords, AddedToTheLogAsItStandsNowButADayLoggedMeanwhileNotTwice) {
  struct Case {
    const char* label;
    // at_start is the log as the session read it, typed what was entered after it, now the log as
    // it stands when the session leaves, and result what has to be written.
    Records at_start, typed, now, result;
  };
  const std::vector<Case> cases = {
      {"nothing changed meanwhile",
       {{140, "12-20-1994"}},
       {{152, "12-21-1994"}, {150, "12-22-1994"}},
       {{140, "12-20-1994"}},
       {{140, "12-20-1994"}, {152, "12-21-1994"}, {150, "12-22-1994"}}},
      {"another writer added days: theirs stay, ours follow",
       {{140, "12-20-1994"}},
       {{152, "12-23-1994"}},
       {{140, "12-20-1994"}, {148, "12-21-1994"}, {149, "12-22-1994"}},
       {{140, "12-20-1994"}, {148, "12-21-1994"}, {149, "12-22-1994"}, {152, "12-23-1994"}}},
      {"a day logged meanwhile with the same value is not added twice",
       {{140, "12-20-1994"}},
       {{152, "12-21-1994"}, {160, "12-22-1994"}},
       {{140, "12-20-1994"}, {152, "12-21-1994"}},
       {{140, "12-20-1994"}, {152, "12-21-1994"}, {160, "12-22-1994"}}},
      {"with another value it is, as sfilog logs whatever is typed",
       {{140, "12-20-1994"}},
       {{152, "12-21-1994"}},
       {{140, "12-20-1994"}, {151, "12-21-1994"}},
       {{140, "12-20-1994"}, {151, "12-21-1994"}, {152, "12-21-1994"}}},
      {"a day logged before the session is typed again on purpose",
       {{152, "12-21-1994"}},
       {{152, "12-21-1994"}},
       {{152, "12-21-1994"}},
       {{152, "12-21-1994"}, {152, "12-21-1994"}}},
      {"typed twice, logged once meanwhile: once more",
       {},
       {{152, "12-21-1994"}, {152, "12-21-1994"}},
       {{152, "12-21-1994"}},
       {{152, "12-21-1994"}, {152, "12-21-1994"}}},
      {"the log emptied meanwhile", {{140, "12-20-1994"}}, {{152, "12-21-1994"}}, {}, {{152, "12-21-1994"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The session keeps the typed records behind those it read, in one log, so only the count of
    // the records read tells where the typed ones begin.
    Records session_records = c.at_start;
    session_records.insert(session_records.end(), c.typed.begin(), c.typed.end());
    const FluxLog session = log_of(session_records);
    FluxLog now = log_of(c.now);
    const long added = add_typed_records(now, session, static_cast<long>(c.at_start.size()));
    EXPECT_EQ(records_of(now), c.result);
    // The returned count covers just the records appended. In the third case two were typed and
    // one was logged meanwhile: the log goes from 2 records to 3, so added is 1.
    EXPECT_EQ(added, static_cast<long>(c.result.size() - c.now.size()));
  }
}

// Sets when a file was last changed, seconds from now.
void changed(const fs::path& file, int seconds_from_now) {
  const auto when = std::chrono::system_clock::now() + std::chrono::seconds(seconds_from_now);
  // The first entry is the access time, which UTIME_OMIT leaves alone; the second sets the
  // modification time in whole seconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(std::chrono::system_clock::to_time_t(when)), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// WOLF counts as behind when it is missing, or when it is older than the log and its flux is not
// the log's mean. A newer WOLF with another flux stays, because other programs write it too.
TEST(WolfBehindLog, OnlyAWolfLeftBehindTheLogIsWrittenAgain) {
  const std::string log_bytes = " 140          12-20-1994\r\n 160          12-21-1994\r\n";
  struct Case {
    const char* label;
    const char* wolf;  // none: no WOLF
    // Seconds from now, so negative numbers lie in the past and the larger one is the later
    // change.
    int wolf_changed, log_changed;
    bool behind;
  };
  const Case cases[] = {
      {"written before the log, another flux", "\"F140\",\"12-20-1994\"\r\n", -60, -10, true},
      {"missing beside the log", nullptr, 0, -10, true},
      {"empty, before the log", "", -60, -10, true},
      {"written before the log with the log's mean already", "\"F150\",\"12-20-1994\"\r\n", -60, -10, false},
      {"written after the log (fluxmean, ajustar)", "F180,12-22-1994\r\n", -10, -60, false},
      {"written with the log, at the same time", "F180,12-22-1994\r\n", -10, -10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempFolder dir;
    dir.write("VAL.FS", log_bytes);
    // Set after the write, which itself changes the modification time.
    changed(dir.path() / "VAL.FS", c.log_changed);
    if (c.wolf) {
      dir.write("WOLF", c.wolf);
      changed(dir.path() / "WOLF", c.wolf_changed);
    }
    const LogOnDisk read = read_log_file(dir.path());
    // Asked before the repair, which would bring WOLF up to the log and change the answer.
    EXPECT_EQ(wolf_behind_log(dir.path(), read.log), c.behind);
    const auto lock = files::take_writer_lock(dir.path(), 0);
    ASSERT_TRUE(lock);
    // repair_wolf needs the writers' lock and reports whether it wrote. The date given here goes
    // into WOLF, not the 12-21-1994 of the log's last record.
    EXPECT_EQ(repair_wolf(*lock, dir.path(), read.log, "12-23-1994"), c.behind);
    // (140 + 160) / 2
    if (c.behind) {
      EXPECT_EQ(dir.read("WOLF"), "\"F150\",\"12-23-1994\"\r\n");
    } else if (c.wolf) {
      // A WOLF that is not behind must keep its bytes, including the form without quotes.
      EXPECT_EQ(dir.read("WOLF"), c.wolf);
    }
  }
  // No log: no WOLF to bring up to it.
  testing::TempFolder dir;
  // WOLF is missing here as in the second case above, but without records there is no mean to
  // write, so nothing is behind.
  EXPECT_FALSE(wolf_behind_log(dir.path(), read_log_file(dir.path()).log));
}

}  // namespace
}  // namespace soltraza::sfilog
