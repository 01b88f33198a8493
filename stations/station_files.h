#pragma once
// The two station files of the suite: QTH.DAT (the operator's own station,
// one record: call sign, locality, latitude, longitude, a spare number) and
// LATLONG (the DX prefixes: prefix, name, latitude, longitude, in search
// order, ended by the record "ZZZ"), and the search of a prefix in LATLONG.
// muf's DX dialogue and the command-line tool find their stations here.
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

// The records a search text offers, in file order: those whose prefix begins
// with the text. A text that meets no record before the end record (a whole
// call such as EA4ABC, a call area the table lacks) is searched again one
// character shorter, down to one character (in one more pass: the longest
// beginning of the text that any record begins with); the end record itself is met
// like any other record, and nothing follows it.
class PrefixSearch {
 public:
  explicit PrefixSearch(std::string text, std::filesystem::path folder = ".");
  // Reads records into rec up to the next one to offer and returns true; at
  // the end of the search returns false with the end record's prefix in rec.
  bool next_offer(PrefixRecord& rec);

 private:
  std::string text_;
  std::filesystem::path folder_;
  std::optional<PrefixTable> table_;
  std::size_t longest_met_ = 0;  // the longest beginning of the text a record began with
  bool offered_ = false;
  bool ended_ = false;
};

// Capital letters for a to z; every other character, accented ones too, stays.
std::string upper_case(std::string_view text);

}  // namespace soltraza::stations
