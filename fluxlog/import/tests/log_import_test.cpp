// Days of a table merged into the flux log, and VAL.FS and WOLF written as
// sfilog writes them after the same values were typed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/file_calls.h"
#include "common/files/writer_lock.h"
#include "common/testing/headless_run.h"
#include "common/testing/temp_folder.h"
#include "common/text/number_text.h"
#include "fluxlog/import/log_import.h"

namespace soltraza::fluximport {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Checks merging a table of days into the flux log and writing the result to VAL.FS and WOLF. The
// merge tests build a log in memory, merge days into it, and compare both the counts returned and
// the records left. The file tests work in a temporary folder: the log is read from disk, a copy
// of it is merged and written under the writers' lock, and the bytes on disk are compared.
// Failures are brought about by odd things standing under the files' names or by a file call hook,
// which stays set until it is cleared. The last test runs sfilog itself on the same values and
// expects identical files.
DailyFlux day_of(int year, int month, int day, const std::string& flux) {
  return DailyFlux{CalendarDay{year, month, day}, text::text_to_number(flux), flux};
}

// Records are added in the order given, without sorting, so a test can set up dates in any order
// or form.
sfilog::FluxLog log_of(const std::vector<std::pair<float, std::string>>& records) {
  sfilog::FluxLog log;
  for (const auto& [flux, date] : records) log.add(flux, date);
  return log;
}

// Records are numbered from 1 to count(), so element 0 of flux is no record and is skipped. Each
// date is copied into a string of its own, so the list does not depend on the log afterwards.
std::vector<std::pair<float, std::string>> records_of(const sfilog::FluxLog& log) {
  std::vector<std::pair<float, std::string>> records;
  for (long i = 1; i <= log.count(); ++i) {
    records.emplace_back(log.flux[static_cast<std::size_t>(i)], std::string(log.date(i)));
  }
  return records;
}

// Binary mode keeps the CR LF line ends as they are on disk, so the comparisons cover them too.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(LogImport, NewDaysGoAtTheEndOldestFirst) {
  sfilog::FluxLog log = log_of({{140, "12-30-2023"}});
  const MergeResult result =
      merge_days(log, {day_of(2024, 1, 2, "151.5"), day_of(2023, 12, 31, "150"), day_of(2024, 1, 1, "149")}, false);
  EXPECT_EQ(result.added, 3);
  EXPECT_EQ(result.already_logged, 0);
  EXPECT_TRUE(result.changed());
  // The days were given as January 2, December 31, January 1 and must come out by calendar.
  // Sorting the date texts would not do: 12-31-2023 sorts after 01-01-2024 as text.
  EXPECT_EQ(records_of(log),
            (std::vector<std::pair<float, std::string>>{
                {140, "12-30-2023"}, {150, "12-31-2023"}, {149, "01-01-2024"}, {151.5f, "01-02-2024"}}));
}

// The same date with the same value is neither a difference nor a change, so importing a table a
// second time leaves the log alone.
TEST(LogImport, ALoggedDayIsLeftAsItIsAndCounted) {
  sfilog::FluxLog log = log_of({{150, "12-31-2023"}, {149, "01-01-2024"}});
  const MergeResult result = merge_days(log, {day_of(2023, 12, 31, "150"), day_of(2024, 1, 1, "149")}, false);
  EXPECT_EQ(result.added, 0);
  EXPECT_EQ(result.already_logged, 2);
  EXPECT_TRUE(result.differences.empty());
  EXPECT_FALSE(result.changed());
  EXPECT_EQ(log.count(), 2);
}

TEST(LogImport, AnotherValueIsReportedAndWrittenOnlyWhenAsked) {
  // The difference must be reported in both modes; what replace decides is whether the log takes
  // the new value.
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "keep");
    sfilog::FluxLog log = log_of({{150, "12-31-2023"}, {149, "01-01-2024"}});
    const MergeResult result = merge_days(log, {day_of(2024, 1, 1, "155.2")}, replace);
    ASSERT_EQ(result.differences.size(), 1u);
    EXPECT_EQ(result.differences[0].day, (CalendarDay{2024, 1, 1}));
    // The difference carries the value the log held before the merge, even when that value has
    // just been replaced.
    EXPECT_EQ(result.differences[0].logged_sfu, 149.0f);
    EXPECT_EQ(result.differences[0].incoming.flux_text, "155.2");
    EXPECT_EQ(result.replaced, replace ? 1 : 0);
    EXPECT_EQ(result.changed(), replace);
    // Index 2 is the second record, January 1, since records count from 1. Its date and place stay
    // the same when its value is replaced.
    EXPECT_EQ(log.flux[2], replace ? 155.2f : 149.0f);
    EXPECT_EQ(log.date(2), "01-01-2024");
  }
}

TEST(LogImport, OlderDaysGoBeforeTheFirstLaterDayAndOddDatesStay) {
  // A date typed by hand in another form matches no day and keeps its place.
  sfilog::FluxLog log = log_of({{120, "03-01-2024"}, {121, "2 de marzo"}, {125, "03-05-2024"}});
  const MergeResult result =
      merge_days(log, {day_of(2024, 3, 7, "130"), day_of(2024, 3, 3, "123"), day_of(2024, 2, 28, "119")}, false);
  EXPECT_EQ(result.added, 3);
  // February 28 goes before March 1, the first later day. March 3 passes March 1 and the unmatched
  // date, and goes right before March 5. March 7 finds no later day and goes to the end.
  EXPECT_EQ(records_of(log), (std::vector<std::pair<float, std::string>>{{119, "02-28-2024"},
                                                                         {120, "03-01-2024"},
                                                                         {121, "2 de marzo"},
                                                                         {123, "03-03-2024"},
                                                                         {125, "03-05-2024"},
                                                                         {130, "03-07-2024"}}));
}

TEST(LogImport, ADayGivenTwiceCountsOnce) {
  sfilog::FluxLog log;
  const MergeResult result =
      merge_days(log, {day_of(2024, 3, 1, "150"), day_of(2024, 3, 1, "151"), day_of(2024, 3, 1, "150")}, false);
  // The first value given for the day wins. The two further ones both count as repeated, but just
  // the 151 disagrees with the 150 taken; the second 150 agrees and is not listed.
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.repeated, 2);
  ASSERT_EQ(result.disagreements.size(), 1u);
  // The log was empty, so logged_sfu here is the value taken from the first entry of the same
  // table.
  EXPECT_EQ(result.disagreements[0].logged_sfu, 150.0f);
  EXPECT_EQ(result.disagreements[0].incoming.flux_text, "151");
  EXPECT_EQ(records_of(log), (std::vector<std::pair<float, std::string>>{{150, "03-01-2024"}}));
}

TEST(LogImport, WritesTheLogAndTheEightDayMean) {
  TempFolder folder;
  folder.write("VAL.FS", " 140          12-30-2023\r\n");
  folder.write("WOLF", "F120,12-01-2023\r\n");
  LoggedFile before = read_logged_file(folder.path());
  ASSERT_EQ(before.log.count(), 1);
  // The merge works on a copy, because before must still hold the log as it was read when it is
  // handed to the write.
  sfilog::FluxLog log = before.log;
  merge_days(log, {day_of(2023, 12, 31, "150"), day_of(2024, 1, 1, "149.5")}, false);
  // The lock is a temporary that lives to the end of the whole statement, so it is held throughout
  // the write and released right after it.
  write_log_and_wolf(*files::take_writer_lock(folder.path()), folder.path(), before, log, "01-02-2024");

  // The date starts at column 15 whatever the length of the value: ten blanks follow 140 and eight
  // follow 149.5.
  EXPECT_EQ(read_bytes(folder.path() / "VAL.FS"),
            " 140          12-30-2023\r\n"
            " 150          12-31-2023\r\n"
            " 149.5        01-01-2024\r\n");
  // Fewer than eight days: the mean of the three, (140 + 150 + 149.5) / 3 =
  // 146.5, rounded away from zero.
  EXPECT_EQ(read_bytes(folder.path() / "WOLF"), "\"F147\",\"01-02-2024\"\r\n");
}

// Each case fails at another point of the pair. A failed rename of WOLF is the hardest, since
// VAL.FS comes first and has already been replaced: it must get its old contents back, or be
// removed when there was no log before.
TEST(LogImport, AFailedWriteLeavesBothFilesAsTheyWere) {
  const std::string old_log = " 140          12-30-2023\r\n";
  const std::string old_wolf = "\"F140\",\"12-30-2023\"\r\n";
  struct Case {
    std::string name;
    bool log_exists;
    std::string in_the_way;  // a folder where WOLF should be written
    std::string failing;     // else the file whose rename fails
    // The file the error must name, which is also the one its message ends with.
    std::string failed;
  };
  for (const Case& c : std::vector<Case>{{"VAL.FS cannot be written", false, "", "VAL.FS", "VAL.FS"},
                                         {"VAL.FS cannot be replaced", true, "", "VAL.FS", "VAL.FS"},
                                         {"WOLF is a folder", true, "WOLF", "", "WOLF"},
                                         {"WOLF is a folder, no log before", false, "WOLF", "", "WOLF"},
                                         {"WOLF cannot be replaced", true, "", "WOLF", "WOLF"},
                                         {"WOLF cannot be written, no log before", false, "", "WOLF", "WOLF"}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    if (c.log_exists) folder.write("VAL.FS", old_log);
    if (c.in_the_way.empty()) folder.write("WOLF", old_wolf);
    if (!c.in_the_way.empty()) fs::create_directory(folder.path() / c.in_the_way);
    LoggedFile before = read_logged_file(folder.path());
    sfilog::FluxLog log = before.log;
    merge_days(log, {day_of(2023, 12, 31, "150")}, false);
    // The hook returns the error number a call is to fail with, or 0 to let it go ahead. It
    // matches the temporary file's name, a dot, the target's name and another dot, so with WOLF
    // failing the renames that put VAL.FS back still work.
    files::set_file_call_hook([&](files::FileCall call, const fs::path& path) {
      return call == files::FileCall::rename && !c.failing.empty() &&
                     path.filename().string().starts_with("." + c.failing + ".")
                 ? EIO
                 : 0;
    });
    try {
      write_log_and_wolf(*files::take_writer_lock(folder.path()), folder.path(), before, log, "01-02-2024");
      // This failure does not end the test, so the hook is still cleared below and the state of
      // the folder is still checked.
      ADD_FAILURE() << "written";
    } catch (const WriteFailed& failed) {
      EXPECT_EQ(failed.file_name(), c.failed);
      EXPECT_STREQ(failed.what(), ("ERROR: NO SE PUDO GRABAR " + c.failed).c_str());
    }
    // Cleared before the checks and the next case, as the hook would otherwise go on failing
    // renames in later folders.
    files::set_file_call_hook({});
    // With no log before, an empty VAL.FS left behind would be wrong as well: the file must not
    // exist at all.
    EXPECT_EQ(fs::exists(folder.path() / "VAL.FS"), c.log_exists);
    if (c.log_exists) {
      EXPECT_EQ(read_bytes(folder.path() / "VAL.FS"), old_log);
    }
    if (c.in_the_way.empty()) {
      EXPECT_EQ(read_bytes(folder.path() / "WOLF"), old_wolf);
    } else {
      EXPECT_TRUE(fs::is_directory(folder.path() / c.in_the_way));
    }
    // No temporary file is left behind: the files, and the writers' lock file.
    std::set<std::string> expected = {".soltraza.lock", "WOLF"};
    if (c.log_exists) expected.insert("VAL.FS");
    EXPECT_EQ(folder.names(), expected);
  }
}

// A log that is there but cannot be read is never taken for a missing one:
// a folder or a FIFO named VAL.FS, a folder whose names cannot be listed.
TEST(LogImport, ALogThatIsThereButCannotBeReadIsRefused) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
  };
  // The lower-case names can be found just by listing the folder, where file names are
  // case-sensitive. The FIFO has no writer, so a plain blocking open of it would hang the test
  // instead of failing it.
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "VAL.FS"); }},
      {"a folder in another case", [](const fs::path& dir) { fs::create_directory(dir / "val.fs"); }},
      {"a FIFO", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "VAL.FS").c_str(), 0600), 0); }},
      {"an unlistable folder holding val.fs",
       [](const fs::path& dir) {
         // The stream is a temporary, closed at the end of the statement, so the record is on disk
         // before the hook is set.
         std::ofstream(dir / "val.fs") << " 140          12-30-2023\r\n";
         files::set_file_call_hook(
             [](files::FileCall call, const fs::path&) { return call == files::FileCall::list_folder ? EIO : 0; });
       }},
      {"a read that fails",
       [](const fs::path& dir) {
         // Here the name is found and the file opens as usual; the failure comes with its
         // contents, and must not pass for an empty or shorter log.
         std::ofstream(dir / "VAL.FS") << " 140          12-30-2023\r\n";
         files::set_file_call_hook(
             [](files::FileCall call, const fs::path&) { return call == files::FileCall::read ? EIO : 0; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.make(folder.path());
    EXPECT_THROW(read_logged_file(folder.path()), UnreadableLog);
    // Some cases set a hook and others do not; clearing it each time keeps one case from deciding
    // the next.
    files::set_file_call_hook({});
  }
  // The exact spelling in a folder that cannot be listed is read through its name.
  TempFolder folder;
  folder.write("VAL.FS", " 140          12-30-2023\r\n");
  files::set_file_call_hook(
      [](files::FileCall call, const fs::path&) { return call == files::FileCall::list_folder ? EACCES : 0; });
  // One record shows that the file was really read: a missing log would give an empty one without
  // throwing.
  EXPECT_EQ(read_logged_file(folder.path()).log.count(), 1);
  files::set_file_call_hook({});
}

// sfilog, typing the days of a table one by one with their dates, writes the
// same VAL.FS and WOLF as the import of the table.
TEST(LogImport, TheSameFilesAsSfilogTypingTheSameValues) {
  const std::string old_log =
      " 140          12-14-1994\r\n 145          12-15-1994\r\n 150.5        12-16-1994\r\n"
      " 155          12-17-1994\r\n 160          12-18-1994\r\n";
  const std::string old_wolf = "F150,12-13-1994\r\n";
  const std::vector<DailyFlux> days = {day_of(1994, 12, 19, "150.3"), day_of(1994, 12, 20, "148"),
                                       day_of(1994, 12, 21, "152.7"), day_of(1994, 12, 22, "149.9")};

  testing::HeadlessSession sfilog("sfilog");
  sfilog.put_file("VAL.FS", old_log);
  sfilog.put_file("WOLF", old_wolf);
  std::string keys;
  // The text of each value is typed just as the import received it, followed by its date, in the
  // two prompts sfilog shows for a record.
  for (const DailyFlux& day : days) keys += day.flux_text + "\n" + day.day.text() + "\n";
  // A flux of 0 ends the typing. By then sfilog has prompted five times; after a single prompt it
  // would leave without writing anything.
  keys += "0\n";
  // The session's clock supplies the date sfilog puts in WOLF, so it must be the same day that is
  // passed to the import below.
  ASSERT_EQ(sfilog.run(keys, "12-23-1994 10:00:00", {{"SOLTRAZA_DRIVE_C", sfilog.work_dir().string()}}), 0)
      << sfilog.error_output();

  TempFolder folder;
  folder.write("VAL.FS", old_log);
  folder.write("WOLF", old_wolf);
  const LoggedFile before = read_logged_file(folder.path());
  sfilog::FluxLog log = before.log;
  // All four days are later than the last one logged, so the merge appends them in the order
  // sfilog adds them.
  EXPECT_EQ(merge_days(log, days, false).added, 4);
  write_log_and_wolf(*files::take_writer_lock(folder.path()), folder.path(), before, log, "12-23-1994");

  // The five old records are compared too: both programs must write them back with the same bytes
  // as they write the new ones.
  EXPECT_EQ(read_bytes(folder.path() / "VAL.FS"), sfilog.file("VAL.FS"));
  EXPECT_EQ(read_bytes(folder.path() / "WOLF"), sfilog.file("WOLF"));
  // What both wrote: (140 + 145 + 150.5 + 155 + 160 + 150.3 + 148 + 152.7 +
  // 149.9) less the first, over eight, is 151.425.
  EXPECT_EQ(sfilog.file("WOLF"), "\"F151\",\"12-23-1994\"\r\n");
}

}  // namespace
}  // namespace soltraza::fluximport
