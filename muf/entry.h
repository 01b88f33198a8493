#pragma once
// The front of muf: the title picture, the help screen with its two lines,
// and the framed entry screen on which the question of a prediction is put
// (local station, month and day, solar activity, path).
#include <string>

#include "common/console/console.h"
#include "muf/session.h"

namespace soltraza::muf {

using console::Console;

// Reads the first field of EMU: "ON" or "on" turns the graphics mode of the
// text screens on, anything else off; a missing or empty file keeps the
// setting. Returns the setting.
bool read_emu_setting(Console& con, MufSession& s);

// Title picture, its poll-counted wait, the help screen and its wait (with
// the personalisation on key L); returns when the entry screen is next.
void start_up(Console& con, MufSession& s);

// The entry screen: frame, local station, date, solar activity and path.
void entry_screen(Console& con, MufSession& s);

// The frame of the entry screen and its title rows; F10 armed for the clock.
void draw_entry_frame(Console& con, MufSession& s);
void enter_local_station(Console& con, MufSession& s);
void enter_date(Console& con, MufSession& s);
void enter_solar_activity(Console& con, MufSession& s);
// The short or the long path (also after the key M of the menu).
void enter_path(Console& con, MufSession& s);

// The label of the solar activity of the Wolf number R.
std::string activity_class(float wolf);

// The month name of a month number (" ENERO" ... " DICIEMBRE"); a number
// that is not a whole month leaves name as it is.
void set_month_name(float month, std::string& name);

// The version and credits text shown by the key v.
std::string credits_text();

}  // namespace soltraza::muf
