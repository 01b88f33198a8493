#include "fluxlog/import/log_import.h"

#include <algorithm>
#include <unordered_map>

namespace soltraza::fluximport {

namespace {

int day_key(const CalendarDay& day) { return (day.year * 100 + day.month) * 100 + day.day; }

// The day of a logged record, when its date text is a day of the suite's form.
std::optional<CalendarDay> logged_day(const sfilog::FluxLog& log, long i) {
  CalendarDay day;
  if (!fluxfiles::parse_suite_date(log.date(i), day)) return std::nullopt;
  return day;
}

// The days sorted, each once: the first given of a day counts; a later one
// with another value is a disagreement between the tables.
std::vector<DailyFlux> each_day_once(std::vector<DailyFlux> days, MergeResult& result) {
  std::stable_sort(days.begin(), days.end(), [](const DailyFlux& a, const DailyFlux& b) { return a.day < b.day; });
  std::vector<DailyFlux> once;
  once.reserve(days.size());
  for (DailyFlux& day : days) {
    if (!once.empty() && once.back().day == day.day) {
      ++result.repeated;
      if (day.flux_sfu != once.back().flux_sfu) result.disagreements.push_back({day.day, once.back().flux_sfu, day});
      continue;
    }
    once.push_back(std::move(day));
  }
  return once;
}

// Inserts the new days (sorted) before the first logged day later than each.
void insert_days(sfilog::FluxLog& log, std::vector<DailyFlux>& fresh) {
  // Most often every new day is later than the whole log: they go at its end.
  std::optional<CalendarDay> latest;
  for (long i = 1; i <= log.count(); ++i) {
    if (auto day = logged_day(log, i); day && (!latest || *day > *latest)) latest = day;
  }
  std::size_t next = 0;
  if (latest && fresh.front().day < *latest) {
    sfilog::FluxLog merged;
    merged.reserve(log.flux.size() + fresh.size(), log.date_bytes() + fresh.size() * 10);
    for (long i = 1; i <= log.count(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (auto day = logged_day(log, i)) {
        for (; next < fresh.size() && fresh[next].day < *day; ++next) {
          merged.add(fresh[next].flux_sfu, fresh[next].day.text());
        }
      }
      const auto kept = log.kept_as_read.find(i);
      merged.add(log.flux[k], log.date(i), kept == log.kept_as_read.end() ? std::string() : std::move(kept->second));
    }
    log = std::move(merged);
  }
  for (; next < fresh.size(); ++next) log.add(fresh[next].flux_sfu, fresh[next].day.text());
}

}  // namespace

MergeResult merge_days(sfilog::FluxLog& log, std::vector<DailyFlux> days, bool replace_differing) {
  MergeResult result;
  days = each_day_once(std::move(days), result);

  // The logged days; a day logged twice is known by its last record.
  std::unordered_map<int, long> logged;
  logged.reserve(static_cast<std::size_t>(log.count()));
  for (long i = 1; i <= log.count(); ++i) {
    if (auto day = logged_day(log, i)) logged[day_key(*day)] = i;
  }

  std::vector<DailyFlux> fresh;
  for (DailyFlux& day : days) {
    const auto found = logged.find(day_key(day.day));
    if (found == logged.end()) {
      fresh.push_back(std::move(day));
      continue;
    }
    float& value = log.flux[static_cast<std::size_t>(found->second)];
    if (value == day.flux_sfu) {
      ++result.already_logged;
      continue;
    }
    result.differences.push_back({day.day, value, day});
    if (replace_differing) {
      value = day.flux_sfu;
      // A record kept as it was read is written anew with its new value.
      log.kept_as_read.erase(found->second);
      ++result.replaced;
    }
  }
  result.added = static_cast<long>(fresh.size());
  if (!fresh.empty()) insert_days(log, fresh);
  return result;
}

LoggedFile read_logged_file(const std::filesystem::path& dir) { return sfilog::read_log_file(dir); }

void write_log_and_wolf(const files::WriterLock& held, const std::filesystem::path& dir, const LoggedFile& before,
                        const sfilog::FluxLog& log, const std::string& today) {
  sfilog::write_log_then_wolf(held, dir, log, today, &before);
}

}  // namespace soltraza::fluximport
