#pragma once
// The search of a DX station by what the operator types, the one way every
// front end finds a prefix or a call in LATLONG (stations/station_table.h):
//
//   a typed prefix (a text that records begin with): the records it begins,
//     in file order, the first one first;
//   a full call (a text that no record begins with), in this order:
//     the call as listed one by one after the end record;
//     its portable forms, as loggers read them: PREFIX/CALL and CALL/PREFIX
//       in the country of the prefix (the shorter part, the first of equal
//       ones), CALL/digit in that call area of the call's country, the
//       suffixes /P /M /MM /AM /QRP /A left out;
//     the longest record that begins the call (IU3JDN: I, not IU9);
//   a text that no record begins and that begins no record: the text one
//     character shorter, and so on, until records begin with it: those
//     records, in file order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stations/station_files.h"
#include "stations/station_table.h"

namespace soltraza::stations {

// How a search text led to its offers.
enum class CallWay {
  prefix,     // records begin with the text: they, in file order
  listed,     // a call listed one by one (itself or its portable form)
  record,     // one record: the longest that begins the call, or that of a portable form
  shortened,  // the records a shorter text begins, in file order
  none,       // nothing: the coordinates are typed
};

struct CallMatch {
  CallWay way = CallWay::none;
  std::string text;                    // prefix, shortened: what the offered records begin with
  std::size_t record = 0;              // prefix, record, shortened: the first record offered
  std::optional<PrefixRecord> listed;  // listed: the call's record
};

// The search of a text in capitals (upper_case).
CallMatch find_call(const StationTable& table, std::string_view text);

// The offers of muf's DX dialogue for a search text, one after the other:
// every record of a typed prefix or a shortened text, else the one record of
// a full call; nothing after the end record.
class DxSearch {
 public:
  DxSearch(const StationTable& table, std::string_view text);
  // The next record to offer, read into rec as the table reads it; at the
  // end false, with the end record read into rec as a search that reaches
  // it leaves it.
  bool next_offer(PrefixRecord& rec);
  const CallMatch& match() const { return match_; }

 private:
  const StationTable& table_;
  CallMatch match_;
  std::optional<std::size_t> next_;
  bool listed_offered_ = false;
};

}  // namespace soltraza::stations
