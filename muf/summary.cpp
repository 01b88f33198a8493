// The station summary screen.
#include "muf/summary.h"

#include <string>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/entry.h"

namespace soltraza::muf {

// Redraws the entry screen's frame and fills it with the values already held in the session. It
// picks the screen mode first, then lays down frame, black interior and title rows, and last the
// values, so each layer overprints the one before. It reads the session's station, date and solar
// fields as they stand, so these must be settled before the call.
void draw_station_summary(console::Console& con, MufSession& s) {
  using text::cp;
  using text::plain_number;
  con.text_mode(80);
  con.color(15, 1);
  con.cls();
  const std::string bar(52, '\xCD');
  if (read_emu_setting(con, s)) {
    con.graphics_mode();
    con.cls();
  }

  // Frame, rows 2 to 17.
  con.locate(2, 13);
  con.print_line("\xC9" + bar + "\xBB");
  for (int row = 3; row <= 17; ++row) {
    con.locate(row, 13);
    con.print_line("\xBA");
  }
  for (int row = 3; row <= 17; ++row) {
    con.locate(row, 66);
    con.print("\xBA");
  }
  // The right side was printed without a line feed, so the cursor is still on row 17 and the
  // bottom border replaces the side pieces there.
  con.locate(con.cursor_row(), 13);
  con.print_line("\xC8" + bar + "\xBC");

  // The inside below the title rows, black.
  con.color(15, 0);
  for (int row = 5; row <= 16; ++row) {
    con.locate(row, 14);
    con.print_line(std::string(52, ' '));
  }
  con.color(0, 15);
  con.locate(4, 14);
  con.print_line(cp("   S O L T R A Z A             ") + cp("  D X  -- Z O N E    "));
  con.color(15, 1);
  con.locate(3, 14);
  con.print_line(cp("   C A L C U L O S   D E   P R O P A G A C I O N    "));

  // What is settled: labels on blue, values on black.
  con.locate(6, 26);
  con.print_line(cp(" INDICATIVO LOCAL = ") + s.local_call + " ");
  // Printing the label without a line feed lets the value follow it directly. White on black stays
  // set afterwards, and the activity and Wolf lines below rely on it.
  auto labelled = [&](int row, int column, const std::string& label, const std::string& value) {
    con.color(15, 1);
    con.locate(row, column);
    con.print(label);
    con.color(15, 0);
    con.print_line(value);
  };
  labelled(8, 31, cp(" Lat. (+N)   "), plain_number(text::truncate_one_decimal(s.lat_local_deg)));
  labelled(9, 31, cp(" Lon. (+O)   "), plain_number(text::truncate_one_decimal(s.lon_local_deg)));
  labelled(11, 31, cp(" MES = "), s.month_name);
  labelled(12, 31, cp(" DIA = "), plain_number(s.day));
  con.locate(14, s.wolf >= 200.0f ? 23 : 31);
  con.print_line("PROPAG. " + s.activity_class);
  con.locate(15, 31);
  con.print_line(cp("NUMERO WOLF :") + plain_number(s.wolf));
  // Colour 6 plus 16 for blinking, on the black background already set.
  con.color(22);
  con.locate(16, 31);
  con.print_line(cp("FLUJO SOLAR ± :") + plain_number(s.solar_flux));
  con.color(15, 0);
}

}  // namespace soltraza::muf
