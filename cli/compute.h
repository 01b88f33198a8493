#pragma once
// The circuit of the launcher's prevision: the stations, the date, the
// activity and the path handed to the propagation model, and what muf's
// screens show of it gathered into a CircuitReport.
#include "cli/circuit_report.h"
#include "cli/inputs.h"

namespace soltraza::cli {

CircuitReport compute_report(const Station& from, const Station& to, const Date& date, const Activity& activity,
                             bool long_path);

}  // namespace soltraza::cli
