#include "map/entries.h"

#include <cmath>
#include <optional>

#include "common/files/field_reader.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "propagation/model_math.h"
#include "propagation/wolf_file.h"

namespace soltraza::orbica {

namespace {
using console::Console;
using text::cp;

constexpr int bright_white = 15;
constexpr int light_grey = 7;
constexpr int blue = 1;
constexpr int black = 0;

// The text screen mode of the session, 40 columns (clears the screen).
void text_screen(Console& con, const MapSession& s) {
  if (s.text_screen_mode == 2) {
    con.graphics_mode(40);
    con.cls();
  } else {
    con.text_mode(40);
  }
}

// A value shown beside its entry in bright white.
void show_value(Console& con, int row, int col, const std::string& text) {
  con.locate(row, col);
  con.color(bright_white);
  con.print(text);
  con.color(light_grey);
}

// EMU: "ON" or "on" draws the text screens in the graphics mode.
void read_emu(Console& con, MapSession& s) {
  con.step([&] {
    auto reader = files::open_field_reader(".", "EMU");
    const std::string word = reader.read_text();
    s.text_screen_mode = (word == "ON" || word == "on") ? 2 : 0;
  });
}

void title_box(Console& con) {
  static const char* const lines[] = {
      " ╔══════════════════════════════╗", " ║    ┌────────────────────┐    ║", " ║    │  O R B I C A R T   │    ║",
      " ║    │  S O L T R A Z A   │    ║", " ║    └────────────────────┘    ║", " ╚══════════════════════════════╝",
  };
  con.color(bright_white);
  for (int i = 0; i < 6; ++i) {
    con.locate(1 + i, 4);
    con.print(cp(lines[i]));
  }
}

void entry_frame(Console& con) {
  con.color(light_grey);
  std::string across;
  for (int i = 0; i < 30; ++i) across += cp("═");
  con.locate(7, 5);
  con.print(cp("╔") + across + cp("╗"));
  for (int row = 8; row <= 22; ++row) {
    con.locate(row, 5);
    con.print(cp("║"));
    con.locate(row, 36);
    con.print(cp("║"));
  }
  con.locate(22, 5);
  con.print(cp("╚") + across + cp("╝"));
}

// The station of QTH.DAT: call sign, locality, latitude, longitude.
void station_from_file(Console& con, MapSession& s) {
  con.locate(13, 5);
  con.print(cp("╠══════════════════════════════╣"));
  std::optional<files::FieldReader> reader;
  std::string call_sign, locality;
  float lat_deg = 0.0f, lon_deg = 0.0f;
  if (con.step([&] { reader.emplace(files::open_field_reader(".", "QTH.DAT")); })) {
    con.step([&] { call_sign = reader->read_text(); }) && con.step([&] { locality = reader->read_text(); }) &&
        con.step([&] { lat_deg = reader->read_number(); }) && con.step([&] { lon_deg = reader->read_number(); });
    reader.reset();
  }
  // A station off the globe is a fault of the file: none is taken from it.
  if (!propagation::on_the_globe(lat_deg, lon_deg)) {
    call_sign.clear();
    locality.clear();
    lat_deg = 0.0f;
    lon_deg = 0.0f;
  }
  // The position is still 0, so the record's station becomes the session's.
  s.station_label = call_sign;
  s.lat_station_deg = lat_deg;
  s.lon_station_deg = lon_deg;
  con.color(bright_white);
  con.locate(9, 26);
  con.print(s.station_label);
  con.locate(11, 7);
  con.print(text::format_template("LATITUD###.#  LONGITUD####.#", {s.lat_station_deg, s.lon_station_deg}));
  con.color(light_grey);
}

// A refused answer is wiped up to the frame before its question is asked
// again, so that no character of it is left beside the next answer.
void wipe_refused_answer(Console& con, int row, int from_column) {
  constexpr int last_column_in_frame = 35;
  con.locate(row, from_column);
  con.spaces(last_column_in_frame - from_column + 1);
}

void station_by_hand(Console& con, MapSession& s) {
  // Latitude, with a beep at every asking.
  for (;;) {
    con.beep();
    con.locate(11, 9);
    s.lat_station_deg = con.input_number(cp("Latitud  (- Sur )"));
    if (s.lat_station_deg <= 90.0f && s.lat_station_deg >= -90.0f) break;
    wipe_refused_answer(con, 11, 9);
  }
  // Longitude.
  for (;;) {
    con.locate(13, 9);
    s.lon_station_deg = con.input_number(cp("Longitud (- Este)"));
    if (s.lon_station_deg >= -180.0f && s.lon_station_deg <= 180.0f) break;
    wipe_refused_answer(con, 13, 9);
  }
}

// The month and the day of the date text "mm-dd-yyyy".
float date_part(const std::string& date, std::size_t pos) {
  float value = 0.0f;
  if (date.size() >= pos + 2) value = text::text_to_number(date.substr(pos, 2));
  return value;
}

void month_entry(Console& con, MapSession& s) {
  for (;;) {
    con.locate(15, 14);
    s.month = con.input_number(cp("MES (1-12)"));
    if (s.month <= 12.0f && s.month >= 0.0f) break;
    con.beep();
    wipe_refused_answer(con, 15, 14);
  }
  if (s.month == 0.0f) {
    s.month = date_part(con.date_text(), 0);
    s.month_from_clock = true;
    show_value(con, 15, 27, text::plain_number(s.month));
  }
}

void day_entry(Console& con, MapSession& s) {
  for (;;) {
    con.locate(17, 14);
    s.day = con.input_number(cp("DIA (1-31)"));
    if (s.day <= 31.0f && s.day >= 0.0f) break;
    con.beep();
    wipe_refused_answer(con, 17, 14);
  }
  if (s.day == 0.0f) {
    s.day = date_part(con.date_text(), 3);
    s.day_from_clock = true;
    show_value(con, 17, 27, text::plain_number(s.day));
  }
}

// Hours and minutes of the clock text "hh:mm:ss" as hours.
float clock_hours(Console& con) {
  const std::string time = con.time_text();
  return text::text_to_number(time.substr(0, 2)) + text::text_to_number(time.substr(3, 2)) / 60.0f;
}

void hour_entry(Console& con, MapSession& s) {
  std::string answer;
  // A text whose number cannot be read keeps the value of the text before.
  float value = s.hour_utc;
  for (;;) {
    con.locate(19, 14);
    answer = con.input_line(cp("HORA (UTC)"));
    con.step([&] { value = text::text_to_number(answer); });
    // A negative hour is refused like one above 24.
    if (value <= 24.0f && value >= 0.0f) break;
    con.beep();
    wipe_refused_answer(con, 19, 14);
  }
  if (answer.empty()) {
    s.hour_shown_from_clock = true;
    s.hour_from_clock = true;
    s.hour_utc = clock_hours(con);
    show_value(con, 19, 27, text::plain_number(std::floor(s.hour_utc)));
  } else {
    s.hour_utc = value;
    s.hour_from_clock = false;
  }
  // Hour 24 is hour 0 of the next day.
  if (s.hour_utc >= 24.0f) {
    s.hour_utc = s.hour_utc - 24.0f;
    s.day = s.day + 1.0f;
    show_value(con, 17, 27, text::plain_number(s.day));
  }
}

void path_entry(Console& con, MapSession& s) {
  con.locate(21, 7);
  con.color(light_grey);
  con.print("PASO");
  con.locate(21, 12);
  con.color(bright_white);
  con.print("CORTO <1>");
  con.color(light_grey);
  con.print(cp(" ò LARGO <2>"));
  s.path = con.input_number() == 2.0f ? propagation::Path::long_path : propagation::Path::short_path;
  con.locate(21, 7);
  con.spaces(29);
}

// The solar activity, typed or from WOLF, until R is at least 1.
void solar_activity(Console& con, MapSession& s) {
  s.flux_given = false;
  s.solar_entry.clear();
  s.wolf = 0.0f;
  con.locate(23, 5);
  con.color(bright_white, blue);
  con.print(" Si es FLUJO SOLAR  'F + valor '");
  con.color(light_grey, black);
  for (;;) {
    s.flux_given = false;
    con.locate(21, 11);
    s.solar_entry = con.input_line(cp("Nùmero de WOLF "));
    if (s.solar_entry.empty()) {
      con.step([&] { s.solar_entry = propagation::read_wolf_field1("."); });
      con.locate(21, 27);
      con.print(s.solar_entry);
    }
    // The interpretation every reader of WOLF shares.
    con.step([&] {
      const auto activity = propagation::interpret_wolf_field(s.solar_entry);
      s.flux_given = activity.flux_entered;
      s.wolf = activity.wolf;
    });
    if (s.wolf >= 1.0f) break;
    con.beep();
    wipe_refused_answer(con, 21, 11);
  }
}
}  // namespace

void start_and_entries(Console& con, MapSession& s) {
  // Fresh values (the EMU setting stays until the file is read again).
  const int emu_setting = s.text_screen_mode;
  s = MapSession{};
  s.text_screen_mode = emu_setting;
  con.cls();
  con.hide_key_line();
  read_emu(con, s);
  text_screen(con, s);
  con.color(bright_white);
  title_box(con);
  con.locate(23, 6);
  con.print("POR DEFECTO, DATOS DEL SISTEMA");
  entry_frame(con);
  // The station.
  con.locate(9, 9);
  s.station_label = con.input_line("INDICATIVO LOCAL ");
  if (s.station_label.empty()) {
    station_from_file(con, s);
  } else {
    station_by_hand(con, s);
  }
  month_entry(con, s);
  day_entry(con, s);
  hour_entry(con, s);
  path_entry(con, s);
  solar_activity(con, s);
}

void reenter_solar_activity(Console& con, MapSession& s) {
  text_screen(con, s);
  con.locate(21, 7);
  con.spaces(29);
  solar_activity(con, s);
}

}  // namespace soltraza::orbica
