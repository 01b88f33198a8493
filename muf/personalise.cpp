// Personalisation of the operator's station and the clock setting.
#include "muf/personalise.h"

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "stations/qth_writer.h"
#include "stations/station_files.h"

namespace soltraza::muf {

namespace {
using text::cp;
using text::plain_number;

// Writes the new QTH.DAT beside the old one, moves the old one to QTH.BAK and
// the new one into place. On failure the station file stays as it was, and
// the operator is told so on the last row.
void store_station(console::Console& con, const StoredStation& station) {
  const bool written = con.step([&] { stations::write_local_station(".", station); }, "QTH.DAT");
  if (written) return;
  con.beep();
  con.color(15, 0);
  con.locate(25, 1);
  con.print(cp("ERROR: NO SE PUDO GRABAR ") + "QTH.DAT");
  con.pause_ms(console::Console::message_pause_ms);
}
// A coordinate asked at row, column 28: one beyond +-limit degrees is
// refused with a beep, wiped and asked again, as the station entries do.
float input_coordinate(console::Console& con, int row, const std::string& prompt, float limit) {
  for (;;) {
    con.locate(row, 28);
    const float degrees = con.input_number(prompt);
    if (degrees >= -limit && degrees <= limit) return degrees;
    con.beep();
    con.locate(row, 28);
    con.print(std::string(80 - 28, ' '));
  }
}
}  // namespace

void personalise_station(console::Console& con, MufSession& s) {
  for (;;) {
    // Title.
    con.color(30, 15);
    con.cls();
    con.color(0, 6);
    con.locate(3, 22);
    con.print_line(cp(" RUTINA PARA PERSONALIZAR SOLTRAZA "));

    // What the disk holds now.
    StoredStation old;
    con.step([&] { old = stations::read_local_station(); }, "QTH.DAT");
    con.print_line();
    con.color(15, 15);
    con.print_line(cp("    [ Datos en disco ]  QTH: ") + old.call + " / " + old.locality + cp("  ===  LAT,LON:") +
                   plain_number(old.lat_deg) + "/" + plain_number(old.lon_deg));

    // The new station.
    StoredStation fresh;
    fresh.spare = old.spare;
    con.color(15, 0);
    con.locate(7, 29);
    fresh.call = con.input_line(cp(" PREFIJO LOCAL:"));
    if (fresh.call.empty()) return;
    con.locate(con.cursor_row(), 29);
    fresh.locality = con.input_line(cp(" LOCALIDAD:"));
    con.color(0, 6);
    con.locate(11, 5);
    con.print_line(cp(" Para LATITUD SUR o LONGITUD ESTE, introducir valores NEGATIVOS (-) "));
    con.locate(12, 5);
    con.print_line(cp("   Las Coordenadas geograficas se introducen en GRADOS. DECIMALES   "));
    con.color(15, 0);
    fresh.lat_deg = input_coordinate(con, 15, cp(" LATITUD  local:"), 90.0f);
    fresh.lon_deg = input_coordinate(con, con.cursor_row(), cp(" LONGITUD local:"), 180.0f);

    // Confirmation.
    con.color(30, 0);
    std::string key;
    for (;;) {
      con.locate(21, 27);
      con.print(cp(" ¿ ESTAS SEGURO [S/N] ? "));
      key = con.inkey();
      if (key == "N" || key == "n" || key == "S" || key == "s") break;
    }
    if (key == "N" || key == "n") continue;

    store_station(con, fresh);
    (void)s;
    return;
  }
}

void set_clock(console::Console& con) {
  // The question is asked over the first row of whatever screen is shown;
  // the row, and the cursor, are put back as they were once it is answered.
  const auto row_under = con.save_cells(1, 1, con.columns());
  const int cursor_row = con.cursor_row(), cursor_column = con.cursor_column();
  con.locate(1, 2);
  const std::string typed = con.input_line(cp("HORA SOLAR:"));
  con.restore_cells(row_under);
  con.step([&] { con.locate(cursor_row, cursor_column); });
  if (typed.empty()) return;
  con.set_time(typed);
}

}  // namespace soltraza::muf
