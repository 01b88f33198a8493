// The DX station dialogue of the entry screen.
#include "muf/stations.h"

#include <string>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/summary.h"
#include "stations/call_search.h"
#include "stations/station_files.h"
#include "stations/station_table.h"

namespace soltraza::muf {

using stations::DxSearch;
using stations::end_prefix;
using stations::PrefixRecord;
using stations::StationTable;
using stations::upper_case;
using text::cp;
using text::plain_number;

namespace {

// Wipes a refused answer to the end of its row, so that no character of it
// stays beside the next one.
void wipe_answer(Console& con, int row, int from) {
  con.locate(row, from);
  con.print(std::string(static_cast<std::size_t>(81 - from), ' '));
}

// LATLONG of the current folder, read at the first search of the run and
// again when the file has changed.
const StationTable& prefix_table() {
  static stations::FolderTable table(".");
  return table.current();
}

// The search loop: offers each record the search text leads to (those a
// typed prefix begins, in file order; the one record of a full call).
// Returns true when a record was accepted, false when the search ends as at
// the end record.
bool find_prefix(Console& con, MufSession& s) {
  DxSearch search(prefix_table(), s.search_text);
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
