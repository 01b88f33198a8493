#include "fluxlog/log_files.h"

#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "common/files/field_reader.h"
#include "common/files/file_names.h"
#include "common/files/file_ops.h"
#include "common/text/fault.h"
#include "propagation/wolf_file.h"

namespace soltraza::sfilog {

namespace fs = std::filesystem;

namespace {
// VAL.FS of dir read whole, parsed unless it holds exactly the bytes given.
std::optional<LogOnDisk> read_log_unless(const fs::path& dir, const std::string_view* bytes_read) {
  LogOnDisk file;
  try {
    const auto path = files::find_file(dir, log_file_name);
    if (!path) return file;
    file.bytes = files::read_whole_file(*path);
    // Gone between the look and the read: no log, as for a look a moment later.
    if (!file.bytes) return file;
    if (bytes_read && *file.bytes == *bytes_read) return std::nullopt;
    // The bytes go to the reader and come back, never copied.
    auto reader = files::FieldReader::from_bytes(std::move(*file.bytes));
    reserve_for(file.log, reader);
    LogRecord record;
    while (read_log_record(reader, record)) file.log.add(record.flux, record.date, std::move(record.bytes_as_read));
    file.bytes = reader.release_bytes();
  } catch (const Fault& fault) {
    throw UnreadableLog(std::string(log_file_name) + ": " + fault.what());
  }
  return file;
}
}  // namespace

LogOnDisk read_log_file(const fs::path& dir) { return *read_log_unless(dir, nullptr); }

std::optional<LogOnDisk> read_log_file_if_changed(const fs::path& dir, std::string_view bytes_read) {
  return read_log_unless(dir, &bytes_read);
}

std::string wolf_field_of(const FluxLog& log) {
  try {
    return propagation::flux_field(eight_day_mean(log));
  } catch (const Fault&) {
    throw WriteFailed(std::string(propagation::wolf_file_name));
  }
}

namespace {

// The path a file is written to, or WriteFailed naming it.
fs::path path_for_write(const fs::path& dir, std::string_view name) {
  try {
    return files::resolve_for_write(dir, name);
  } catch (const Fault&) {
    throw WriteFailed(std::string(name));
  }
}

void write_wolf_of(const files::WriterLock& held, const fs::path& dir, const std::string& field,
                   std::string_view today) {
  try {
    propagation::write_wolf_quoted(held, dir, field, today);
  } catch (const Fault&) {
    throw WriteFailed(std::string(propagation::wolf_file_name));
  }
}

// When a file was last changed, none when there is no such file.
std::optional<struct timespec> changed_at(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_mtim;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

void write_log_then_wolf(const files::WriterLock& held, const fs::path& dir, const FluxLog& log, std::string_view today,
                         const LogOnDisk* put_back) {
  const fs::path log_path = path_for_write(dir, log_file_name);
  // When the log is to go back should WOLF fail, what would refuse WOLF (a
  // name that is no file, a mean beyond whole numbers) refuses the pair
  // before a byte is written.
  std::optional<std::string> field;
  try {
    if (put_back) path_for_write(dir, propagation::wolf_file_name);
    field = wolf_field_of(log);
  } catch (const WriteFailed&) {
    if (put_back) throw;
  }

  try {
    files::replace_file(log_path, log_text(log));
  } catch (const Fault&) {
    throw WriteFailed(std::string(log_file_name));
  }
  // WOLF last, from the log just written.
  try {
    if (!field) throw WriteFailed(std::string(propagation::wolf_file_name));
    write_wolf_of(held, dir, *field, today);
  } catch (const WriteFailed&) {
    // The log goes back to what it was, so the two files still agree.
    if (put_back) {
      try {
        if (put_back->bytes) {
          files::replace_file(log_path, *put_back->bytes);
        } else {
          files::remove_file(log_path);
        }
      } catch (const Fault&) {
      }
    }
    throw;
  }
}

bool wolf_behind_log(const fs::path& dir, const FluxLog& log) {
  if (log.count() == 0) return false;
  std::optional<fs::path> log_path, wolf_path;
  try {
    log_path = files::find_file(dir, log_file_name);
    wolf_path = files::find_file(dir, propagation::wolf_file_name);
  } catch (const Fault&) {
    // A name that cannot be looked at is no file to be put right.
    return false;
  }
  const auto log_changed = log_path ? changed_at(*log_path) : std::nullopt;
  if (!log_changed) return false;
  if (!wolf_path) return true;
  const auto wolf_changed = changed_at(*wolf_path);
  if (!wolf_changed || !earlier(*wolf_changed, *log_changed)) return false;
  // An older WOLF that already holds the log's mean needs nothing; one that
  // cannot be read does.
  std::string field;
  try {
    field = wolf_field_of(log);
  } catch (const WriteFailed&) {
    return false;
  }
  try {
    return propagation::read_wolf_field1(dir) != field;
  } catch (const Fault&) {
    return true;
  }
}

bool repair_wolf(const files::WriterLock& held, const fs::path& dir, const FluxLog& log, std::string_view today) {
  if (!wolf_behind_log(dir, log)) return false;
  write_wolf_of(held, dir, wolf_field_of(log), today);
  return true;
}

long add_typed_records(FluxLog& now, const FluxLog& session, long records_read) {
  // How many more times each date and value stands in the log now than when
  // the session read it: the days other writers logged meanwhile.
  using Key = std::pair<std::uint32_t, std::string_view>;
  std::map<Key, long> logged_meanwhile;
  const auto key = [](const FluxLog& log, long i) {
    return Key{std::bit_cast<std::uint32_t>(log.flux[static_cast<std::size_t>(i)]), log.date(i)};
  };
  // The records both hold in the same places count the same in each: only
  // those past them are counted (usually none, the log as the session read it).
  long same = 0;
  while (same < now.count() && same < records_read && same < session.count() &&
         key(now, same + 1) == key(session, same + 1))
    ++same;
  for (long i = same + 1; i <= now.count(); ++i) ++logged_meanwhile[key(now, i)];
  for (long i = same + 1; i <= records_read && i <= session.count(); ++i) {
    const auto found = logged_meanwhile.find(key(session, i));
    if (found != logged_meanwhile.end()) --found->second;
  }
  std::vector<long> to_add;
  for (long i = records_read + 1; i <= session.count(); ++i) {
    const auto found = logged_meanwhile.find(key(session, i));
    if (found != logged_meanwhile.end() && found->second > 0) {
      --found->second;
      continue;
    }
    to_add.push_back(i);
  }
  // The keys point into the dates of now, which the additions may move.
  logged_meanwhile.clear();
  for (const long i : to_add) now.add(session.flux[static_cast<std::size_t>(i)], session.date(i));
  return static_cast<long>(to_add.size());
}

}  // namespace soltraza::sfilog
