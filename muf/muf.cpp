// muf: the propagation calculator. The operator names the local and the DX
// station, the date and the solar activity; the program computes the MUF,
// FOT and LUF of the circuit for every hour of the day and shows them on a
// band chart with its option menu.
#include "muf/muf.h"

#include "common/console/console.h"
#include "muf/entry.h"
#include "muf/menu.h"
#include "muf/session.h"
#include "muf/stations.h"

namespace soltraza::muf {

void start_program(Console& con) {
  MufSession s;
  start_up(con, s);
  for (;;) {
    // The entry screen, the path and the DX station.
    entry_screen(con, s);
    find_dx_station(con, s);
    // The map, the computation and the chart, again after each key of the
    // chart that asks for a new computation.
    MenuChoice choice = MenuChoice::new_computation;
    while (choice == MenuChoice::new_computation) choice = computation(con, s);
    if (choice == MenuChoice::end_program) return;
    // Restart: every value was cleared, the entry screen again.
  }
}

}  // namespace soltraza::muf
