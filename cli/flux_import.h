#pragma once
// The one way the days of published flux tables reach VAL.FS and WOLF, for
// `flujo importar` (local copies) and `flujo bajar` (fetched) alike.
#include <span>
#include <string>
#include <vector>

#include "fluxlog/import/flux_files.h"

namespace soltraza::cli {

// The report's line of one table read: "NAME: kind: 3 días (1 día sin valor)".
std::string table_line(const std::string& name, const fluxfiles::FluxFile& table);

// Merges the days into the flux log of the data folder and, when write is
// set, writes VAL.FS and then WOLF from it; without write it says what would
// change. Prints the report (what was read, then what the merge found) on
// standard output. A log that cannot be read or a failed write is a Failure,
// with both files as they were.
int import_days(std::string report, std::vector<fluxfiles::DailyFlux> days, bool replace, bool write);

// soltraza flujo bajar: a published table fetched and imported as above.
int flujo_bajar(std::span<const std::string> args);

}  // namespace soltraza::cli
