#pragma once
// VAL.FS and WOLF as one pair, as the writers of the log (sfilog and the
// import) read and write them under the writers' lock of their folder
// (common/files/writer_lock.h): the log first and WOLF last, its eight-day
// mean computed from the log just written, so that a writer stopped between
// the two leaves WOLF older than the log, which the next writer puts right.
//
// A log that is there but cannot be read to its end, or whose folder cannot
// be listed, is never taken for a missing one and never written over.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/files/writer_lock.h"
#include "fluxlog/flux_log.h"

namespace soltraza::sfilog {

// VAL.FS as a writer read it: its records and its bytes (none when there is
// no log yet), so that a change can be taken back.
struct LogOnDisk {
  FluxLog log;
  std::optional<std::string> bytes;
};

// A log that is there and cannot be read to its end.
class UnreadableLog : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be written.
class WriteFailed : public std::runtime_error {
 public:
  explicit WriteFailed(std::string file_name)
      : std::runtime_error("ERROR: NO SE PUDO GRABAR " + file_name), file_name_(std::move(file_name)) {}
  const std::string& file_name() const { return file_name_; }

 private:
  std::string file_name_;
};

// Reads VAL.FS of dir (the name without case) whole, record by record as
// sfilog reads it; an empty log without bytes when there is none.
// UnreadableLog when it cannot be read to its end, when the folder cannot be
// listed (and VAL.FS of that exact spelling is not there) or when the name
// stands for something that is no regular file.
LogOnDisk read_log_file(const std::filesystem::path& dir);

// The same unless VAL.FS holds exactly the bytes given (a log read before
// and not changed since): then none, and nothing is parsed.
std::optional<LogOnDisk> read_log_file_if_changed(const std::filesystem::path& dir, std::string_view bytes_read);

// Field 1 of WOLF for the log: its eight-day mean. WriteFailed (WOLF) for a
// mean beyond whole numbers.
std::string wolf_field_of(const FluxLog& log);

// Writes the log to VAL.FS and then its eight-day mean to WOLF (the quoted
// form, dated today, mm-dd-yyyy), both by the safe rewrite, the writers' lock
// held. VAL.FS failing (its name no file, its folder unlistable, the write
// itself): WriteFailed (VAL.FS) and neither file changed. WOLF failing:
// WriteFailed (WOLF); with put_back, what would refuse WOLF (its name no
// file, a mean beyond whole numbers) is found before anything is written, and
// a failed write of WOLF puts VAL.FS back as put_back read it; without, the
// new log stays, and the next writer brings WOLF up to it.
void write_log_then_wolf(const files::WriterLock& held, const std::filesystem::path& dir, const FluxLog& log,
                         std::string_view today, const LogOnDisk* put_back = nullptr);

// True when WOLF is behind the log of dir (as read, non-empty): last written
// before VAL.FS and holding another flux than its eight-day mean, or missing
// beside it, as a writer stopped between the two leaves them. A WOLF written
// after the log (by fluxmean, by flujo ajustar) is never behind.
bool wolf_behind_log(const std::filesystem::path& dir, const FluxLog& log);

// WOLF written again from the log (the quoted form, dated today) when it is
// behind it; true when it was. WriteFailed (WOLF) when it cannot be written.
bool repair_wolf(const files::WriterLock& held, const std::filesystem::path& dir, const FluxLog& log,
                 std::string_view today);

// The records typed in a session of sfilog, added to the end of the log as it
// stands now (read again under the lock), in the order typed; but a typed
// record whose date and value the log now holds once more than it did when
// the session read it (another writer logged that day meanwhile) is not
// added twice. session holds the records the session read (1 to
// records_read) and then the typed ones. Returns the number of records added.
long add_typed_records(FluxLog& now, const FluxLog& session, long records_read);

}  // namespace soltraza::sfilog
