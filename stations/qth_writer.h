#pragma once
// The one writer of QTH.DAT, the operator's own station, shared by muf's
// personalisation and `soltraza estacion`: one record in the quoted form,
// the previous file kept as QTH.BAK.
#include <filesystem>
#include <string>
#include <string_view>

#include "stations/station_files.h"

namespace soltraza::stations {

inline constexpr std::string_view local_station_file = "QTH.DAT";
inline constexpr std::string_view local_station_backup = "QTH.BAK";

// The record in the quoted form: "call","locality",lat,lon,spare CR LF, the
// numbers in their number text without blanks (a double quote in a text is
// written as an apostrophe).
std::string station_record(const StoredStation& station);

// Writes the station to QTH.DAT of the folder (the names found without
// case) by the safe rewrite: the new record goes to a temporary file, the
// old QTH.DAT becomes QTH.BAK and the new file takes its name. On any
// failure a Fault, with QTH.DAT and QTH.BAK as they were.
void write_local_station(const std::filesystem::path& folder, const StoredStation& station);

}  // namespace soltraza::stations
