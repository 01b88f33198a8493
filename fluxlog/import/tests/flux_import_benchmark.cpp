// Importing a 40-year Penticton table (about 15 000 days, three measurements
// a day) into an empty log: reading the table, merging and writing VAL.FS
// and WOLF. The whole import is meant to take well under 100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fluxlog/import/flux_files.h"
#include "fluxlog/import/log_import.h"

namespace soltraza::fluximport {
namespace {

namespace fs = std::filesystem;

// Days from 1 January 1985 with made-up fluxes, in the table's columns.
std::string penticton_table(int days) {
  std::string table =
      "fluxdate    fluxtime    fluxjulian    fluxcarrington  fluxobsflux  fluxadjflux  fluxursi\n"
      "----------  ----------  ------------  --------------  -----------  -----------  ----------\n";
  CalendarDay day{1985, 1, 1};
  char row[128];
  for (int i = 0; i < days; ++i) {
    for (int hour : {17, 20, 23}) {
      // The % and / run left to right, so the flux cycles from 70.0 to 219.9 and stays positive:
      // day 300 at 20 h gives 2120 % 1500 = 620, hence 132.0.
      const double flux = 70.0 + (i * 7 + hour) % 1500 / 10.0;
      // A row is 97 characters with its newline, which fits the 128 of the buffer; wider columns
      // need a larger one.
      std::snprintf(row, sizeof row,
                    "%04d%02d%02d    %02d0000      %012.3f  %013.3f   %011.1f     %011.1f     %010.1f\n", day.year,
                    day.month, day.day, hour, 2446066.5 + i + hour / 24.0, 1755.0 + i / 27.3, flux, flux * 0.98,
                    flux * 0.88);
      table += row;
    }
    day.day += 1;
    // The validity check finds the month's end, leap years included: 32 January becomes 1
    // February, and 32 December 1 January of the next year.
    if (!fluxfiles::is_valid_day(day)) {
      day.day = 1;
      if (++day.month > 12) {
        day.month = 1;
        ++day.year;
      }
    }
  }
  return table;
}

void BM_ImportFortyYears(benchmark::State& state) {
  const std::string table = penticton_table(static_cast<int>(state.range(0)));
  std::string pattern = (fs::temp_directory_path() / "soltraza-import-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the folder path can be taken from pattern only after
  // this call.
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path folder = pattern;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this untimed removal, later rounds would find every day already logged and insert
    // nothing.
    fs::remove(folder / "VAL.FS");
    fs::remove(folder / "WOLF");
    state.ResumeTiming();
    const auto file = fluxfiles::parse_flux_file(table);
    const auto lock = files::take_writer_lock(folder);
    const LoggedFile before = read_logged_file(folder);
    // A copy is merged into, because the write needs the log as it was read to put VAL.FS back.
    sfilog::FluxLog log = before.log;
    // With no logged day the new days are simply appended; the rebuild for days in between is not
    // timed here.
    const MergeResult result = merge_days(log, file.days, false);
    write_log_and_wolf(*lock, folder, before, log, "12-21-2024");
    benchmark::DoNotOptimize(result.added);
  }
  fs::remove_all(folder);
  // Items are days, not rows: 15000 per round for 45000 rows.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportFortyYears)->Arg(15000)->Unit(benchmark::kMillisecond);

void BM_ReadPentictonTable(benchmark::State& state) {
  const std::string table = penticton_table(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(fluxfiles::parse_flux_file(table).days.size());
  state.SetBytesProcessed(state.iterations() * static_cast<long>(table.size()));
}
BENCHMARK(BM_ReadPentictonTable)->Arg(15000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace soltraza::fluximport
