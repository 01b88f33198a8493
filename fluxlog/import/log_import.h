#pragma once
// Days of published flux tables added to the flux log VAL.FS, and the
// eight-day mean handed on in WOLF, as sfilog writes both after the same
// values were typed.
//
// Each day is logged once. A day is known by its date text in the suite's
// form mm-dd-yyyy; records with any other date text are kept as they stand
// and match no day. A day already logged with the same value is left as it
// is; with another value it is reported and changed only when asked. A new
// day goes before the first logged day later than it, so a log kept in date
// order stays in date order, and the days of a table newer than the log are
// added at its end, oldest first.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/files/writer_lock.h"
#include "fluxlog/flux_log.h"
#include "fluxlog/import/flux_files.h"
#include "fluxlog/log_files.h"

namespace soltraza::fluximport {

using fluxfiles::CalendarDay;
using fluxfiles::DailyFlux;

// A day logged with another value than the table's.
struct Difference {
  CalendarDay day;
  float logged_sfu = 0.0f;
  DailyFlux incoming;
};

struct MergeResult {
  long added = 0;                         // days new to the log
  long already_logged = 0;                // days logged with the same value
  std::vector<Difference> differences;    // days logged with another value
  long replaced = 0;                      // of those, the ones changed (when asked)
  long repeated = 0;                      // days given more than once: the first one counts
  std::vector<Difference> disagreements;  // of those, the ones given another value (logged_sfu: the one kept)

  bool changed() const { return added + replaced > 0; }
};

// Merges the days (in any order) into the log. With replace_differing a day
// logged with another value takes the table's value (its date text stays).
MergeResult merge_days(sfilog::FluxLog& log, std::vector<DailyFlux> days, bool replace_differing);

// ---- The files --------------------------------------------------------------

// VAL.FS as it was read, and the refusals of the pair (fluxlog/log_files.h).
using LoggedFile = sfilog::LogOnDisk;
using sfilog::UnreadableLog;
using sfilog::WriteFailed;

// Reads VAL.FS of dir (the name without case) record by record, as sfilog
// reads it. UnreadableLog when it is there and cannot be read, or when the
// folder cannot be listed.
LoggedFile read_logged_file(const std::filesystem::path& dir);

// Writes the log to VAL.FS and then its eight-day mean to WOLF (the quoted
// form, dated today, mm-dd-yyyy), both by the safe rewrite, the writers'
// lock held. When WOLF cannot be written VAL.FS is put back as it was; on
// any failure WriteFailed names the file that failed and both files are as
// they were.
void write_log_and_wolf(const files::WriterLock& held, const std::filesystem::path& dir, const LoggedFile& before,
                        const sfilog::FluxLog& log, const std::string& today);

}  // namespace soltraza::fluximport
