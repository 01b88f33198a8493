// The title picture, the help screen and the entry screen of muf.
#include "muf/entry.h"

#include <array>
#include <filesystem>

#include "common/files/field_reader.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/personalise.h"
#include "propagation/wolf_file.h"
#include "stations/station_files.h"

namespace soltraza::muf {

namespace {
using text::cp;
using text::plain_number;

constexpr long title_wait_polls = 10000;
constexpr long help_wait_polls = 30000;

// The number in characters from..from+count-1 (1-based) of a text.
float number_in(const std::string& t, std::size_t from, std::size_t count) {
  if (t.size() < from) return 0.0f;
  return text::text_to_number(t.substr(from - 1, count));
}

// Wipes a refused answer (columns from..to of the row, back to the black of
// the frame's inside) and sets the colours of the question again, so that no
// character of the refused answer stays beside the next one.
void wipe_answer(Console& con, int row, int from, int to, int foreground, int background) {
  con.color(15, 0);
  con.locate(row, from);
  con.print(std::string(static_cast<std::size_t>(to - from + 1), ' '));
  con.color(foreground, background);
}

// The help screen: the help image (or the graphics mode), then its two lines.
void show_help(Console& con, MufSession& s) {
  con.text_mode(80);
  con.color(15);
  con.cls();
  if (read_emu_setting(con, s)) {
    con.graphics_mode();
    con.cls();
  } else {
    con.step([&] { con.load_image("MUF.hlp"); }, "MUF.hlp");
  }
  con.color(0, 6);
  con.locate(23, 40);
  con.print_line(cp(" PULSAR [L] PARA ACTUALIZAR QTH.DAT "));
  con.color(30, 15);
  con.locate(24, 40);
  con.print(cp("   PULSA UNA TECLA PARA CONTINUAR   "));
}

// The wait of the help screen, counting on from the title's polls. Returns
// true for L (the personalisation), false for any other key or the time-out.
bool help_wait(Console& con, MufSession& s) {
  for (;;) {
    const std::string key = con.inkey();
    ++s.poll_counter;
    if (key == "L" || key == "l") return true;
    if (!key.empty()) return false;
    if (s.poll_counter > help_wait_polls) {
      s.poll_counter = 0;
      return false;
    }
  }
}
}  // namespace

bool read_emu_setting(Console& con, MufSession& s) {
  con.step(
      [&] {
        auto reader = files::open_field_reader(".", "emu");
        const std::string word = reader.read_text();
        s.emu_on = word == "ON" || word == "on";
      },
      "EMU");
  return s.emu_on;
}

std::string credits_text() { return cp("S O L T R A Z A  -  Calculos de propagacion HF  -  version 1.0"); }

void start_up(Console& con, MufSession& s) {
  // Console: no function-key line, the graphics mode at 80 columns, all clear.
  con.hide_key_line();
  con.graphics_mode(80);
  s = MufSession{};
  con.cls();
  // The function keys carry no texts: their line stays hidden.

  // Title picture, composed invisibly and shown complete.
  con.display_colour(0);
  con.step([&] { con.load_image("MUF.PRE"); }, "MUF.PRE");
  con.display_colour(7);

  // Title wait: I (or i) asks for the help screen, any other key skips it.
  s.poll_counter = 0;
  for (;;) {
    const std::string key = con.inkey();
    ++s.poll_counter;
    if (key == "I" || key == "i") break;
    if (!key.empty()) return;
    if (s.poll_counter > title_wait_polls) {
      s.poll_counter = 0;
      break;
    }
  }

  // Help screen and its wait; L leads to the personalisation, which comes back here.
  for (;;) {
    show_help(con, s);
    if (!help_wait(con, s)) return;
    personalise_station(con, s);
  }
}

void draw_entry_frame(Console& con, MufSession& s) {
  con.text_mode(80);
  con.color(15, 1);
  con.cls();
  if (read_emu_setting(con, s)) {
    con.graphics_mode();
    con.cls();
  }
  // F10 sets the clock from here on, for the rest of the run.
  con.on_key(console::EventKey::f10, [&con] { set_clock(con); });
  con.key_trap(console::EventKey::f10, console::TrapState::on);
  con.color(15);
  s.short_rule = std::string(52, '\xCD');
  con.locate(2, 13);
  con.print_line("\xC9" + s.short_rule + "\xBB");
  for (int row = 3; row <= 16; ++row) {
    con.locate(row, 13);
    con.print("\xBA");
    con.locate(row, 66);
    con.print_line("\xBA");
  }
  con.locate(16, 13);
  con.print_line("\xC8" + s.short_rule + "\xBC");
  con.color(15, 0);
  for (int row = 5; row <= 15; ++row) {
    con.locate(row, 14);
    con.print_line(std::string(52, ' '));
  }
  con.color(0, 15);
  con.locate(4, 14);
  con.print_line(cp("   S O L T R A Z A             ") + cp("  D X  -- Z O N E    "));
  s.credits_text = credits_text();
  con.color(15, 1);
  con.locate(3, 14);
  con.print_line(cp("   C A L C U L O S   D E   P R O P A G A C I O N    "));
}

void entry_screen(Console& con, MufSession& s) {
  draw_entry_frame(con, s);
  con.color(30, 0);
  con.locate(19, 25);
  con.print_line(cp(" Por defecto DATOS del SISTEMA "));
  con.color(15, 1);

  enter_local_station(con, s);

  // Constants of the run.
  s.sunset_symbol = std::string(1, '\x01');
  s.sunrise_symbol = std::string(1, '\x02');
  con.color(15, 1);

  enter_date(con, s);
  enter_solar_activity(con, s);
  enter_path(con, s);
}

void enter_local_station(Console& con, MufSession& s) {
  con.step([&] { s.stored = stations::read_local_station(); }, "QTH.DAT");
  con.locate(6, 30);
  con.print(cp(" INDICATIVO LOCAL "));
  con.color(30);
  const std::string typed = con.input_line("?", false);
  con.color(15, 0);
  con.locate(6, 48);
  con.print_line(" " + typed + "   ");

  if (typed == s.stored.call || typed.empty()) {
    s.stored_station = true;
  } else {
    // A new station: its coordinates are asked.
    con.color(15, 4);
    s.local_call = typed;
    for (;;) {
      con.beep();
      con.locate(7, 31);
      const float lat = con.input_number(cp(" Lat. (+N)   "));
      s.lat_local_deg = lat;
      if (lat <= 89.0f && lat >= -89.0f) break;
      wipe_answer(con, 7, 46, 65, 15, 4);
    }
    for (;;) {
      con.locate(8, 31);
      const float lon = con.input_number(cp(" Lon. (+O)   "));
      s.lon_local_deg = lon;
      if (lon <= 180.0f && lon >= -180.0f) break;
      con.beep();
      wipe_answer(con, 8, 46, 65, 15, 4);
    }
  }

  if (s.stored_station && s.lat_local_deg == 0.0f && s.lon_local_deg == 0.0f) {
    s.lat_local_deg = s.stored.lat_deg;
    s.lon_local_deg = s.stored.lon_deg;
    s.local_call = s.stored.call;
    s.local_locality = s.stored.locality;
  }
  if (s.stored_station) {
    // The trailing blank covers the last character of the answer shown
    // above, which stood one column further right.
    con.color(15, 0);
    con.locate(6, 48);
    con.print_line(s.local_call + " ");
  }
}

void set_month_name(float month, std::string& name) {
  static const std::array<const char*, 12> names{" ENERO",      " FEBRERO", " MARZO",     " ABRIL",
                                                 " MAYO",       " JUNIO",   " JULIO",     " AGOSTO",
                                                 " SEPTIEMBRE", " OCTUBRE", " NOVIEMBRE", " DICIEMBRE"};
  for (int m = 1; m <= 12; ++m)
    if (month == static_cast<float>(m)) name = names[m - 1];
}

void enter_date(Console& con, MufSession& s) {
  // Month; 0 (or nothing) takes the month of the clock.
  for (;;) {
    con.locate(9, 31);
    s.month = con.input_number(cp(" MES  (1-12) "));
    if (s.month > 12.0f || s.month < 0.0f) {
      con.beep();
      wipe_answer(con, 9, 46, 65, 15, 1);
      continue;
    }
    break;
  }
  if (s.month == 0.0f) {
    con.step([&] { s.month = number_in(con.date_text(), 1, 2); });
    con.color(15, 0);
    con.locate(9, 47);
    con.print_line(plain_number(s.month));
  }
  set_month_name(s.month, s.month_name);

  // Day; 0, nothing or a text that is not a number takes the day of the clock.
  con.color(15, 1);
  for (;;) {
    con.locate(10, 31);
    const std::string typed = con.input_line(cp(" DIA  (1-31) "));
    con.step([&] { s.day = text::text_to_number(typed); });
    if (s.day > 31.0f || s.day < 0.0f) {
      con.beep();
      wipe_answer(con, 10, 46, 65, 15, 1);
      continue;
    }
    break;
  }
  if (s.day == 0.0f) {
    con.step([&] { s.day = number_in(con.date_text(), 4, 2); });
    con.color(15, 0);
    con.locate(10, 47);
    con.print_line(plain_number(s.day));
  }
  s.day_copy = s.day;
  s.month_copy = s.month;
}

std::string activity_class(float wolf) {
  if (wolf < 30.0f) return " MUY BAJA";
  if (wolf < 60.0f) return "  BAJA  ";
  if (wolf < 90.0f) return "  MEDIA ";
  if (wolf < 150.0f) return "  ALTA   ";
  if (wolf < 200.0f) return "MUY ALTA ";
  return "MUY ALTA Posibles Bloqueos";
}

void enter_solar_activity(Console& con, MufSession& s) {
  con.color(15, 0);
  con.locate(19, 24);
  con.print_line(cp(" Si es FLUJO SOLAR  'F + valor '"));
  con.color(15, 0);
  for (;;) {
    s.flux_entered = false;
    con.color(15, 1);
    con.locate(12, 23);
    s.activity_text = con.input_line(cp("  Numero  de  WOLF  Aproximado:"));
    con.color(30, 0);
    if (s.activity_text.empty()) {
      con.step([&] { s.activity_text = propagation::read_wolf_field1("."); }, "WOLF");
      con.locate(12, 55);
      con.print_line(s.activity_text);
    }
    // The text as a flux ("F150") or as a Wolf number ("85").
    con.step([&] {
      const propagation::SolarActivity activity = propagation::interpret_wolf_field(s.activity_text);
      s.typed_flux = activity.typed_flux;
      s.flux_entered = activity.flux_entered;
      s.wolf = activity.wolf;
    });
    if (s.wolf <= 0.0f) {
      con.locate(12, 23);
      con.print_line(std::string(s.activity_text.size() + 34, ' '));
      con.beep();
      continue;
    }
    break;
  }
  s.activity_class = activity_class(s.wolf);
  con.step([&] { s.solar_flux = propagation::flux_from_wolf(s.wolf); });

  con.color(30, 0);
  con.locate(14, s.wolf >= 200.0f ? 24 : 32);
  con.print_line("PROPAG. " + s.activity_class);
  con.color(22);
  if (s.flux_entered) {
    con.locate(15, 32);
    con.print_line(cp("Nº DE WOLF ± :") + plain_number(s.wolf));
  } else {
    con.locate(15, 32);
    con.print_line(cp("FLUJO SOLAR ± :") + plain_number(s.solar_flux));
  }
  con.color(15);
}

void enter_path(Console& con, MufSession& s) {
  con.color(15, 0);
  con.locate(19, 24);
  con.print(cp(" Camino CORTO [1], LARGO [2]  ? "));
  con.color(15, 0);
  con.locate(19, 56);
  const std::string answer = con.input_line("", false);
  if (answer == "2") {
    s.path = long_path;
    s.path_text = " Paso LARGO ";
  } else {
    s.path = short_path;
    s.path_text = " Paso CORTO ";
  }
}

}  // namespace soltraza::muf
