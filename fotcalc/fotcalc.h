#pragma once
// fotcalc, the whole program: one calculation after another until the
// operator answers that no other is wanted.
#include "common/console/console.h"

namespace soltraza::fotcalc {

void run(console::Console& con);

}  // namespace soltraza::fotcalc
