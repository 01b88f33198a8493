#pragma once
// The circuit of the launcher's prevision: the stations, the date, the
// activity and the path handed to the propagation model, and what muf's
// screens show of it gathered into a CircuitReport.
#include "cli/circuit_report.h"
#include "cli/inputs.h"
#include "propagation/circuit_prediction.h"

namespace soltraza::cli {

// The model's inputs for the circuit from one station to the other on the
// date, by the short or the long path; the activity is left for the caller.
propagation::CircuitInputs circuit_inputs(const Station& from, const Station& to, const Date& date, bool long_path);

CircuitReport compute_report(Station from, Station to, const Date& date, const Activity& activity, bool long_path);
// The same into a report given, every field of it replaced (a batch fills
// one report again for each circuit, and its texts keep their room).
void fill_report(CircuitReport& report, Station from, Station to, const Date& date, const Activity& activity,
                 bool long_path);

}  // namespace soltraza::cli
