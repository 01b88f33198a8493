#pragma once
// The two settings dialogs of muf: the operator's own station stored in
// QTH.DAT (the previous file kept as QTH.BAK, by the writer of stations/),
// and the program's clock (F10).
#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

// The personalisation dialog, from the help screen; returns to it whether
// the file was rewritten or not.
void personalise_station(console::Console& con, MufSession& s);

// The F10 handler: a time typed moves the program's own clock; an empty or
// refused text changes nothing. The question's row is put back as it was.
void set_clock(console::Console& con);

}  // namespace soltraza::muf
