#pragma once
// orbica, the whole program: one map after another until Esc, a restart
// (key R) starting again from the entries.
#include "common/console/console.h"

namespace soltraza::orbica {

void run(console::Console& con);

}  // namespace soltraza::orbica
