// QTH.DAT and LATLONG read record by record.
#include "stations/station_files.h"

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

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace soltraza::stations
