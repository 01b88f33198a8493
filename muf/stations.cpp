// QTH.DAT, LATLONG and the DX station dialogue.
#include "muf/stations.h"

#include <algorithm>
#include <utility>

#include "common/text/cp437.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"
#include "muf/summary.h"
#include "propagation/model_math.h"

namespace soltraza::muf {

namespace {
using text::cp;
using text::plain_number;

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

namespace {

// Wipes a refused answer to the end of its row, so that no character of it
// stays beside the next one.
void wipe_answer(Console& con, int row, int from) {
  con.locate(row, from);
  con.print(std::string(static_cast<std::size_t>(81 - from), ' '));
}

// The search loop: offers each record the search text meets. Returns true
// when a record was accepted, false when the search ends at the end record.
bool find_prefix(Console& con, MufSession& s) {
  PrefixSearch search(s.search_text);
  // The record is read into the DX values: a field that cannot be read keeps
  // the value it had.
  PrefixRecord rec{s.dx_name, s.dx_locality, s.lat_dx_found_deg, s.lon_dx_found_deg};
  for (;;) {
    const bool offered = search.next_offer(rec);
    s.dx_name = rec.prefix;
    s.dx_locality = rec.name;
    s.lat_dx_found_deg = rec.lat_deg;
    s.lon_dx_found_deg = rec.lon_deg;
    if (!offered) {
      s.dx_locality.clear();
      return false;
    }
    // Offer the match.
    con.color(15, 0);
    con.locate(21, 1);
    con.print(std::string(80, ' '));
    con.locate(21, 1);
    con.print(rec.prefix);
    con.next_zone();
    con.print(rec.name);
    con.next_zone();
    con.print("LAT." + plain_number(rec.lat_deg));
    con.next_zone();
    con.print("LON." + plain_number(rec.lon_deg));
    con.color(30, 0);
    s.lat_dx_deg = s.lat_dx_found_deg;
    s.lon_dx_deg = s.lon_dx_found_deg;
    con.print(cp(" ¿ (S/N) ? "));
    con.color(15, 0);
    const std::string answer = con.input_line("", false);
    if (answer != "N" && answer != "n") return true;
    con.locate(21, 1);
    con.print(std::string(80, ' '));
  }
}

}  // namespace

void find_dx_station(Console& con, MufSession& s) {
  for (;;) {
    // The prefix asked.
    con.color(15, 0);
    con.locate(19, 20);
    con.print(cp("    PREFIJO DEL PAIS A LOCALIZAR        "));
    con.locate(19, 54);
    const std::string typed = con.input_line();

    bool found = false;
    if (typed == "<") {
      s.dx_name = std::string(end_prefix);
      s.dx_locality.clear();
    } else {
      s.search_text = upper_case(typed);
      found = find_prefix(con, s);
    }
    if (!found) {
      // Not found: a label for the station typed by hand.
      con.color(15, 0);
      con.locate(18, 1);
      con.print(std::string(480, ' '));
      con.locate(19, 24);
      con.print(cp(" PREFIJO NO LOCALIZADO  ") + cp("WPX DX...                     "));
      con.locate(19, 57);
      s.search_text = con.input_line();
      if (s.search_text.empty()) s.search_text = "???";
    }
    if (s.search_text == "NO" || s.search_text == "no") {
      draw_station_summary(con, s);
      con.locate(19, 57);
      continue;
    }

    // Coordinates by hand, while no station is settled.
    if (s.dx_name == end_prefix) {
      for (;;) {
        con.locate(20, 32);
        const float lat = con.input_number("LATITUD..(+N)");
        s.lat_dx_found_deg = s.lat_dx_deg = lat;
        if (lat <= 89.0f && lat >= -89.0f) break;
        con.beep();
        wipe_answer(con, 20, 47);
      }
    }
    for (;;) {
      if (s.dx_name == end_prefix) {
        con.locate(21, 32);
        const float lon = con.input_number("LONGITUD.(-E)");
        s.lon_dx_found_deg = s.lon_dx_deg = lon;
        s.dx_name = s.search_text;
      }
      if (s.lon_dx_deg > 180.0f || s.lon_dx_deg < -180.0f) {
        con.beep();
        wipe_answer(con, 21, 47);
        s.dx_name = std::string(end_prefix);
        continue;
      }
      break;
    }
    con.cls();
    return;
  }
}

}  // namespace soltraza::muf
