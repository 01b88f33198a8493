// muf: the propagation calculator. The operator names the local and the DX
// station, the date and the solar activity; the program computes the MUF,
// FOT and LUF of the circuit for every hour of the day and shows them on a
// band chart with its option menu.
#include <string>

#include "common/console/console.h"
#include "common/display/program.h"
#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/circuit_map.h"
#include "muf/entry.h"
#include "muf/menu.h"
#include "muf/session.h"
#include "muf/stations.h"

namespace soltraza::muf {

namespace {

// The question of the computation, from the values of the run.
Circuit circuit_of(const MufSession& s) {
  Circuit c;
  c.lat_local_deg = s.lat_local_deg;
  c.lon_local_deg = s.lon_local_deg;
  c.lat_dx_deg = s.lat_dx_deg;
  c.lon_dx_deg = s.lon_dx_deg;
  c.path = s.path;
  c.month = s.month;
  c.day = s.day;
  c.wolf = s.wolf;
  return c;
}

// The 25 hour steps of the model with their progress line, after the
// stations have been moved apart where they coincide.
void compute_circuit(Console& con, MufSession& s) {
  Circuit circuit = circuit_of(s);
  s.shifts = prepare_circuit(circuit);
  s.lat_local_deg = circuit.lat_local_deg;
  s.lon_local_deg = circuit.lon_local_deg;
  s.lat_dx_deg = circuit.lat_dx_deg;
  s.lon_dx_deg = circuit.lon_dx_deg;
  hour_model(s.model, circuit, s.hours, [&](int h) {
    s.hour_step = h;
    con.locate(24, 22);
    con.print(" QRX, CALCULANDO  UTC:" + text::plain_number(static_cast<float>(h)) + s.path_text);
  });
}

// One computation and its chart: the circuit map, the hour steps, the band
// chart, the result lines and the key loop of the chart.
MenuExit computation(Console& con, MufSession& s) {
  draw_map_screen(con, s);
  compute_circuit(con, s);
  read_clock_hour(con, s);
  draw_chart(con, s);
  return show_results(con, s);
}

}  // namespace

void start_program(Console& con) {
  MufSession s;
  start_up(con, s);
  for (;;) {
    // The entry screen, the path and the DX station.
    entry_screen(con, s);
    find_dx_station(con, s);
    MenuExit exit = computation(con, s);
    while (exit == MenuExit::recompute) exit = computation(con, s);
    if (exit == MenuExit::quit) return;
  }
}

}  // namespace soltraza::muf

int main() { return soltraza::display::run_program("muf", soltraza::muf::start_program); }
