#pragma once
// The computation of a circuit, the result lines over the band chart, the
// option line and the key loop of the chart.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

// What the key loop of the chart leaves to, as its key chose.
enum class MenuChoice {
  // M, L, C and I: the circuit map and a new computation, with the values the
  // key left (M has asked the path and the DX station again).
  new_computation,
  // R: every value cleared, the entry screen again.
  restart,
  // Q: the program ends.
  end_program,
};

// The 25 hour steps of the model, each announced on the progress line of
// row 24, after the stations have been moved apart where they coincide (the
// working coordinates keep the separation).
void compute_circuit(console::Console& con, MufSession& s);

// One computation and its chart: the circuit map, the hour steps, the band
// chart, the result lines and the key loop of the chart, until a key of the
// loop chooses what follows.
MenuChoice computation(console::Console& con, MufSession& s);

// The three result lines and the option line; then the sunrise and sunset
// marks with the chart snapshot, and the key loop.
MenuChoice show_results(console::Console& con, MufSession& s);

// The key loop of the chart; left only by Q, R, M, L, C and I.
MenuChoice menu_loop(console::Console& con, MufSession& s);

// The resets shared by the keys M, L, C and I.
void new_computation_reset(console::Console& con, MufSession& s);

}  // namespace soltraza::muf
