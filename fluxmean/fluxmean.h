#pragma once
// fluxmean: the mean and the standard deviation of a series of daily solar
// flux values and of their Wolf numbers, handed on in the file WOLF.
#include "common/console/console.h"

namespace soltraza::fluxmean {

// The whole run, from the empty screen to the end.
void run(console::Console& con);

}  // namespace soltraza::fluxmean
