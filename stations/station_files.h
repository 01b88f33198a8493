#pragma once
// The two station files of the suite: QTH.DAT (the operator's own station,
// one record: call sign, locality, latitude, longitude, a spare number) and
// LATLONG (the DX prefixes: prefix, name, latitude, longitude, in search
// order, ended by the record "ZZZ"), read record by record. The table in
// memory and the search of a prefix or a call are station_table.h and
// call_search.h.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/field_reader.h"

namespace soltraza::stations {

inline constexpr std::string_view end_prefix = "ZZZ";

// The record of QTH.DAT.
struct StoredStation {
  std::string call;      // field 1, the local call sign (or prefix)
  std::string locality;  // field 2
  float lat_deg = 0.0f;  // field 3
  float lon_deg = 0.0f;  // field 4
  float spare = 0.0f;    // field 5, kept as read (0 when the file has none)
};

// The first record of QTH.DAT in the folder (the current directory for the
// programs). A missing file is a Fault; a short record gives what it holds
// (the rest empty or 0). A station off the globe (beyond +-90 or +-180
// degrees) is a fault of the file, a Fault too.
StoredStation read_local_station(const std::filesystem::path& folder = ".");

// One LATLONG record.
struct PrefixRecord {
  std::string prefix;
  std::string name;
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;
};

// The records of LATLONG one after the other. A missing file, or a file that
// runs out before its end record, gives the end record, as does asking again
// after the end record: the search always ends there.
class PrefixTable {
 public:
  // LATLONG of the folder (the current directory for the programs).
  explicit PrefixTable(const std::filesystem::path& folder = ".");
  // Reads the next record into rec; a number beyond range keeps the value
  // rec had. At the end the prefix becomes "ZZZ" and the rest stays.
  void next(PrefixRecord& rec);

 private:
  std::optional<files::FieldReader> reader_;
  bool ended_ = false;
};

// Capital letters for a to z; every other character, accented ones too, stays.
std::string upper_case(std::string_view text);

}  // namespace soltraza::stations
