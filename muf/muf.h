#pragma once
// muf, the whole program: the title, then entries, map, computation and
// chart again and again until the operator ends it.
#include "common/console/console.h"

namespace soltraza::muf {

void start_program(console::Console& con);

}  // namespace soltraza::muf
