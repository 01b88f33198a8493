#pragma once
// The two station files of the suite: QTH.DAT (the operator's own station,
// one record: call sign, locality, latitude, longitude, a spare number) and
// LATLONG (the DX prefixes: prefix, name, latitude, longitude, in search
// order, ended by the record "ZZZ"), and the DX dialogue of the entry screen.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/files/field_reader.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

inline constexpr std::string_view end_prefix = "ZZZ";

// The first record of QTH.DAT in the folder (the current directory for the
// programs). A missing file is a Fault; a short record gives what it holds
// (the rest empty or 0).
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
  explicit PrefixTable(const std::filesystem::path& folder = ".");
  // Reads the next record into rec; a number beyond range keeps the value
  // rec had. At the end the prefix becomes "ZZZ" and the rest stays.
  void next(PrefixRecord& rec);

 private:
  std::optional<files::FieldReader> reader_;
  bool ended_ = false;
};

// Whether a record's prefix begins with the search text (an empty text
// begins every prefix).
bool prefix_begins_with(std::string_view prefix, std::string_view text);

// Capital letters for a to z; every other character, accented ones too, stays.
std::string upper_case(std::string_view text);

// The DX dialogue: prefix search with its confirmation, or coordinates by
// hand; "NO" redraws the station summary and asks again. Returns with the DX
// values settled and the screen cleared.
void find_dx_station(Console& con, MufSession& s);

}  // namespace soltraza::muf
