// The computation of a circuit, the result lines and the option menu of the
// band chart.
#include "muf/menu.h"

#include <string>
#include <utility>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/circuit_map.h"
#include "muf/entry.h"
#include "muf/hour_table.h"
#include "muf/stations.h"
#include "muf/summary.h"
#include "muf/sun_times.h"

namespace soltraza::muf {

namespace {
using text::cp;
using text::plain_number;

// A number of counts for pause_counts, not milliseconds as in the next constant; the two can't be
// exchanged.
constexpr long quit_pause_counts = 5000;
// The circuit map stays this long before the chart covers it, as the
// computation kept it on the screen of a PC.
constexpr long map_pause_ms = 1500;

// Every value of the run back to 0 or the empty text, except the setting of
// EMU: it holds for the whole run and changes only when the file is read.
void clear_all_values(MufSession& s) {
  const bool emu_on = s.emu_on;
  // Assigning a fresh session also drops the snapshots with their flags and leaves path without a
  // value, so no screen can pick up a picture or result of the earlier run.
  s = MufSession{};
  s.emu_on = emu_on;
}

// Leaves the chart for a text screen or a child program and comes back to
// the stored chart.
void back_to_chart(console::Console& con, MufSession& s) {
  // The graphics mode has to be on first, since the snapshot put back is a graphics image.
  con.graphics_mode();
  con.display_colour(7);
  restore_chart_screen(con, s);
}

// A child program (or the shell, for an empty command line) in the text mode.
void run_child(console::Console& con, MufSession& s, const char* command_line) {
  con.text_mode(80);
  // The result of the step is ignored: the chart is restored whether or not the command could be
  // run.
  con.step([&] { con.run_command(command_line); }, command_line);
  back_to_chart(con, s);
}

// Exchanges the two ends of the circuit. The local side has no separate display coordinates, so
// the found pair is copied from the working pair after the swap. With local 40/3 and DX 35/-139,
// the DX station becomes 40/3 and is shown as such, including any nudge an earlier computation
// gave it.
void swap_stations(MufSession& s) {
  std::swap(s.lat_local_deg, s.lat_dx_deg);
  std::swap(s.lon_local_deg, s.lon_dx_deg);
  std::swap(s.local_call, s.dx_name);
  s.lat_dx_found_deg = s.lat_dx_deg;
  s.lon_dx_found_deg = s.lon_dx_deg;
  std::swap(s.local_locality, s.dx_locality);
}
}  // namespace

propagation::CircuitInputs circuit_inputs(const MufSession& s) {
  propagation::CircuitInputs in;
  in.lat_local_deg = s.lat_local_deg;
  in.lon_local_deg = s.lon_local_deg;
  in.lat_dx_deg = s.lat_dx_deg;
  in.lon_dx_deg = s.lon_dx_deg;
  // A path not yet entered counts as the short one.
  in.path = s.path.value_or(short_path);
  in.month = s.month;
  in.day = s.day;
  in.wolf = s.wolf;
  return in;
}

// The values are given by position, so their order must match the members of CircuitCarry. The sun
// position comes from the map's values; take_prediction does not set it.
propagation::CircuitCarry circuit_carry(const MufSession& s) { return {s.model, s.sun, s.sun_local, s.sun_dx}; }

void take_prediction(MufSession& s, const propagation::CircuitPrediction& p) {
  // The moved coordinates replace the working ones, so a later computation starts from them; the
  // found DX coordinates stay untouched for display.
  s.lat_local_deg = p.circuit.lat_local_deg;
  s.lon_local_deg = p.circuit.lon_local_deg;
  s.lat_dx_deg = p.circuit.lat_dx_deg;
  s.lon_dx_deg = p.circuit.lon_dx_deg;
  s.shifts = p.shifts;
  s.model = p.model;
  s.hours = p.hours;
  s.sun_local = p.sun_local.times;
  s.sun_dx = p.sun_dx.times;
  s.sun_local_rises_and_sets = p.sun_local.rises_and_sets;
  s.sun_dx_rises_and_sets = p.sun_dx.rises_and_sets;
}

// The loop only prints and leaves hour_step at 24; the tables of all hours come from the single
// predict_circuit call after it.
void compute_circuit(console::Console& con, MufSession& s) {
  // The progress line names each hour step and the path.
  for (int h = 0; h <= 24; ++h) {
    s.hour_step = h;
    con.locate(24, 22);
    con.print(" QRX, CALCULANDO  UTC:" + plain_number(static_cast<float>(h)) + s.path_text);
  }
  take_prediction(s, propagation::predict_circuit(circuit_inputs(s), circuit_carry(s)));
}

MenuChoice computation(console::Console& con, MufSession& s) {
  // The map comes first because the progress line and the pause use its screen.
  draw_map_screen(con, s);
  compute_circuit(con, s);
  con.pause_ms(map_pause_ms);
  read_clock_hour(con, s);
  draw_chart(con, s);
  return show_results(con, s);
}

void new_computation_reset(console::Console& con, MufSession& s) {
  con.key_trap(console::EventKey::f1, console::TrapState::off);
  s.map_loaded = false;
  s.trace_pass = false;
  s.sun_first_pass = 3;
  s.hour_step = 0;
  s.pen_luf.column = 0;
  s.pen_fot.column = 0;
  s.pen_muf.column = 0;
  // Without this the sun marks step would keep the snapshot of the previous circuit.
  s.chart_snapshot_taken = false;
}

MenuChoice show_results(console::Console& con, MufSession& s) {
  // Taken from the model geometry, so it is valid only after compute_circuit.
  const long dist = distance_km(s);
  con.locate(1, 1);
  con.print_line("Dia:" + plain_number(s.day) + "de" + s.month_name + " - WOLF:" + plain_number(s.wolf) +
                 " F.S.:" + plain_number(s.solar_flux) + "- Desde " + s.local_call);
  std::string path_line;
  if (s.path == short_path) path_line = "Camino CORTO ";
  if (s.path == long_path) path_line = "Camino LARGO ";
  // For 8000 km the hops shown are 3: 8000 and 4000 exceed 3500, 2666 does not.
  con.print_line(path_line + "Azi." + plain_number(static_cast<float>(azimuth_deg(s))) + "Dist. a " + s.dx_name +
                 plain_number(static_cast<float>(dist)) + "Kms." +
                 "  F-SALTOS:" + plain_number(static_cast<float>(f_hops(dist))));
  con.print_line(s.dx_name + " " + s.dx_locality + "  LAT." + plain_number(s.lat_dx_found_deg) + "  LON." +
                 plain_number(s.lon_dx_found_deg));
  con.locate(5, 44);
  con.print_line(cp("¿ Opcion: I/C/L/T/O/M/Q/R/F1 ?"));
  // Must follow the printed lines: the snapshot taken here includes them, and restoring the chart
  // brings them back.
  compute_sun_times(con, s);
  return menu_loop(con, s);
}

MenuChoice menu_loop(console::Console& con, MufSession& s) {
  for (;;) {
    std::string key = con.inkey();
    // The key is passed by reference and may come back cleared, so the tests below see only what
    // the cursor pass left.
    draw_cursor(con, s, key);
    read_clock_hour(con, s);

    if (key == "Q" || key == "q") {
      con.cls();
      clear_all_values(s);
      con.text_mode(80);
      con.print_line(cp("FIN DE LA EJECUCION DEL S O L T R A Z A "));
      con.pause_counts(quit_pause_counts);
      return MenuChoice::end_program;
    }
    if (key == "M" || key == "m") {
      new_computation_reset(con, s);
      draw_station_summary(con, s);
      // The path is asked before the DX station; local station, date and solar activity are kept.
      enter_path(con, s);
      find_dx_station(con, s);
      return MenuChoice::new_computation;
    }
    if (key == "L" || key == "l" || key == "C" || key == "c") {
      con.cls();
      new_computation_reset(con, s);
      const bool long_one = key == "L" || key == "l";
      s.path = long_one ? long_path : short_path;
      s.path_text = long_one ? " Paso LARGO " : " Paso CORTO ";
      return MenuChoice::new_computation;
    }
    if (key == "v") {
      con.cls();
      con.text_mode(80);
      con.print_line(s.credits_text);
      // Holds the credits until Return; the typed text is discarded.
      con.input_line("", false);
      back_to_chart(con, s);
    } else if (key == "T" || key == "t") {
      con.cls();
      con.text_mode(80);
      con.show_cursor(true);
      con.show_cursor(false);
      show_hour_table(con, s);
    } else if (key == "I" || key == "i") {
      con.cls();
      new_computation_reset(con, s);
      // The path stays as chosen; only the stations change places.
      swap_stations(s);
      return MenuChoice::new_computation;
    } else if (key == "<") {
      run_child(con, s, "ORBICA.EXE");
    } else if (key == "#") {
      run_child(con, s, "");
    } else if (key == "R" || key == "r") {
      con.cls();
      clear_all_values(s);
      con.clear_traps();
      return MenuChoice::restart;
    }
    con.display_colour(7);
  }
}

}  // namespace soltraza::muf
