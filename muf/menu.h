#pragma once
// The computation of a circuit, the result lines over the band chart, the
// option line and the key loop of the chart.
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

// The keys that leave the key loop of the chart jump to where the program
// resumes: each is thrown from the loop and caught by the main procedure.

// R: every value cleared, the entry screen again.
struct Restart {};
// Q: the program ends.
struct EndProgram {};
// M, L, C and I: the circuit map and a new computation, with the values the
// key left (M has asked the path and the DX station again).
struct NewComputation {};

// The 25 hour steps of the model, each announced on the progress line of
// row 24, after the stations have been moved apart where they coincide (the
// working coordinates keep the separation).
void compute_circuit(console::Console& con, MufSession& s);

// One computation and its chart: the circuit map, the hour steps, the band
// chart, the result lines and the key loop of the chart. Never returns: the
// key loop is left only by the jumps above.
[[noreturn]] void computation(console::Console& con, MufSession& s);

// The three result lines and the option line; then the sunrise and sunset
// marks with the chart snapshot, and the key loop.
[[noreturn]] void show_results(console::Console& con, MufSession& s);

// The key loop of the chart; left only by Q, R, M, L, C and I.
[[noreturn]] void menu_loop(console::Console& con, MufSession& s);

// The resets shared by the keys M, L, C and I.
void new_computation_reset(console::Console& con, MufSession& s);

}  // namespace soltraza::muf
