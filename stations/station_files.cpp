// QTH.DAT, LATLONG and the search of a prefix.
#include "stations/station_files.h"

#include <algorithm>
#include <utility>

#include "common/text/fault.h"
#include "propagation/model_math.h"

namespace soltraza::stations {

namespace {
// Runs one field read. A number beyond range has been taken from the file
// and leaves the value as it was; any other failure (the end of the file, a
// read error) ends the record.
template <class Read>
void read_field(Read&& read) {
  try {
    read();
  } catch (const Fault& fault) {
    if (fault.number() != ErrorNumber::overflow) throw;
  }
}
}  // namespace

StoredStation read_local_station(const std::filesystem::path& folder) {
  auto reader = files::open_field_reader(folder, "QTH.DAT");
  StoredStation st;
  try {
    read_field([&] { st.call = reader.read_text(); });
    read_field([&] { st.locality = reader.read_text(); });
    read_field([&] { st.lat_deg = reader.read_number(); });
    read_field([&] { st.lon_deg = reader.read_number(); });
    read_field([&] { st.spare = reader.read_number(); });
  } catch (const Fault&) {
    // A short record: what was read stands.
  }
  if (!propagation::on_the_globe(st.lat_deg, st.lon_deg))
    throw Fault(ErrorNumber::illegal_function_call, "QTH.DAT: a station off the globe");
  return st;
}

PrefixTable::PrefixTable(const std::filesystem::path& folder) {
  try {
    reader_.emplace(files::open_field_reader(folder, "LATLONG"));
  } catch (const Fault&) {
    ended_ = true;
  }
}

void PrefixTable::next(PrefixRecord& rec) {
  if (!ended_) {
    try {
      read_field([&] { rec.prefix = reader_->read_text(); });
      read_field([&] { rec.name = reader_->read_text(); });
      read_field([&] { rec.lat_deg = reader_->read_number(); });
      read_field([&] { rec.lon_deg = reader_->read_number(); });
      if (rec.prefix == end_prefix) ended_ = true;
      return;
    } catch (const Fault&) {
      // The file ran out before its end record.
    }
  }
  ended_ = true;
  reader_.reset();
  rec.prefix = std::string(end_prefix);
}

namespace {
// How many characters a record's prefix and the search text begin with alike.
std::size_t common_length(const std::string& prefix, const std::string& text) {
  const auto [p, t] = std::mismatch(prefix.begin(), prefix.end(), text.begin(), text.end());
  return static_cast<std::size_t>(t - text.begin());
}
}  // namespace

PrefixSearch::PrefixSearch(std::string text, std::filesystem::path folder)
    : text_(std::move(text)), folder_(std::move(folder)) {
  table_.emplace(folder_);
}

bool PrefixSearch::next_offer(PrefixRecord& rec) {
  while (!ended_) {
    table_->next(rec);
    const bool end = rec.prefix == end_prefix;
    const std::size_t met = common_length(rec.prefix, text_);
    if (met == text_.size()) {
      offered_ = true;
      ended_ = end;  // nothing follows the end record
      return true;
    }
    longest_met_ = std::max(longest_met_, met);
    if (!end) continue;
    if (offered_ || longest_met_ == 0) break;
    // Nothing met: again with the text shorter, at once by as many characters
    // as no record begins with (the longest beginning of the text that a
    // record begins with), so that a long text costs two passes, not one a
    // character.
    text_.resize(longest_met_);
    table_.emplace(folder_);
  }
  ended_ = true;
  rec.prefix = std::string(end_prefix);
  return false;
}

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace soltraza::stations
