/*
 * Keeps the finished map alive until a key or the clock asks for something else. Each pass polls
 * one key, changes the session kept in the MapRun, and either returns a command, throws to leave
 * the map, or redraws the blinking marks and pauses. The marks use the station and sun positions
 * that draw_map stored in the same MapRun, so the map must be drawn before the loop starts.
 */
#include "map/commands.h"

#include <cmath>

#include "common/text/cp437.h"
#include "common/text/number_text.h"

namespace soltraza::orbica {

namespace {
using console::Console;
using propagation::Path;
using text::cp;

constexpr int light_grey = 7;

// Colour 0 erases and 1 draws; the radii are those of station_mark in draw_map.cpp, so the same
// circles are covered.
void station_circles(Console& con, const MapRun& run, int colour) {
  con.step([&] {
    con.circle(run.station_x, run.station_y, 6, colour);
    con.circle(run.station_x, run.station_y, 12, colour);
  });
}

// The inner circle erased, the outer circle and the rays in the blink phase.
void blink_sun(Console& con, const MapRun& run) {
  // The ray offsets repeat those of sun_marker in draw_map.cpp; with others, phase 0 would leave
  // parts of the first drawing behind.
  const int x = run.sun_x, y = run.sun_y, t = run.blink_phase;
  con.step([&] {
    con.circle(x, y, 3, 0);
    con.circle(x, y, 4, t);
    con.line(x + 10, y, x - 10, y, t);
    con.line(x, y + 5, x, y - 5, t);
    con.line(x + 7, y + 4, x - 7, y - 4, t);
    con.line(x - 7, y + 4, x + 7, y - 4, t);
  });
}

// Hours as a fraction, from characters 0-1 and 3-4 of the time: 14:30 gives 14 + 30 / 60 = 14.5.
float clock_hours(Console& con) {
  const std::string time = con.time_text();
  return text::text_to_number(time.substr(0, 2)) + text::text_to_number(time.substr(3, 2)) / 60.0f;
}

// Leaves the screen in text mode, so the caller asks for a redraw, which sets the graphics mode
// again.
void credits(Console& con) {
  con.text_mode(80);
  con.print_line("ORBICART v 2.5(a02)");
  con.print_line(cp("SOLTRAZA - mapa mundial de la MUF"));
  con.print_line("Ultima actualizacion: 07-Dic-1.990");
  con.input_line({}, false);
}

// A key of the table, if it acts.
std::optional<MapCommand> act_on_key(Console& con, MapRun& run, const std::string& key) {
  MapSession& s = run.session;
  if (key == "w" || key == "W") return MapCommand::reenter_activity;
  if (key == "R" || key == "r") throw Restart{};
  if (key == "v") {
    credits(con);
    return MapCommand::redraw;
  }
  if (key == "H" || key == "h") {
    // Steps to the next whole hour: 14.5 becomes 15.
    s.hour_utc = std::floor(s.hour_utc + 1.0f);
    con.cls();
    // With this flag still set, the loop would compare the chosen hour with the clock and advance
    // it again.
    s.hour_from_clock = false;
    s.month_from_clock = false;
    s.day_from_clock = false;
    s.hour_shown_from_clock = false;
    return MapCommand::redraw;
  }
  // The key of the path already shown falls through to nullopt, so nothing is redrawn.
  if ((key == "l" || key == "L") && s.path != Path::long_path) {
    con.cls();
    s.path = Path::long_path;
    return MapCommand::redraw;
  }
  if ((key == "C" || key == "c") && s.path == Path::long_path) {
    con.cls();
    s.path = Path::short_path;
    return MapCommand::redraw;
  }
  if (key == "\x1b") {
    // "EXIT" for the command interpreter starts nothing: the program ends.
    s = MapSession{};
    con.text_mode(80);
    throw EndProgram{};
  }
  return std::nullopt;
}
}  // namespace

void command_prompt(Console& con, const MapSession& s) {
  con.locate(24, 3);
  con.print(cp(s.path == Path::long_path ? "¿ C /" : "¿ L /"));
  con.locate(24, 8);
  con.print(" W / R / H+ / Esc ?");
  con.locate(1, 29);
  con.print(" O R B I C A R T  v 2.5 ");
}

MapCommand command_loop(Console& con, MapRun& run) {
  MapSession& s = run.session;
  command_prompt(con, s);
  for (;;) {
    const std::string key = con.inkey();
    con.display_colour(light_grey);
    station_circles(con, run, 0);
    if (auto command = act_on_key(con, run, key)) return *command;
    // Automatic hour advance when the clock reaches the next hour.
    if (s.hour_from_clock && std::floor(clock_hours(con)) != std::floor(s.hour_utc)) {
      // Any difference in whole hours steps by one: 14.5 against a clock at 15:00 gives 15. The
      // flag stays set, so later hours advance too.
      s.hour_utc = std::floor(s.hour_utc + 1.0f);
      return MapCommand::redraw;
    }
    // Running clock, when the whole date and hour came from the clock.
    if (s.month_from_clock && s.day_from_clock && s.hour_shown_from_clock) {
      // Column 37 follows the "Hora" that shade_cell left at column 33, so the clock overwrites
      // "Solar:" and its hour.
      con.locate(24, 37);
      con.print(":  " + con.time_text() + "  ");
    }
    station_circles(con, run, 1);
    blink_sun(con, run);
    run.blink_phase = 1 - run.blink_phase;
    con.pause_ms(loop_pause_ms);
  }
}

}  // namespace soltraza::orbica
