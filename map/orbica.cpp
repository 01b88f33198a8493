// orbica: a world map shaded by the MUF from the operator's station, for
// one date, one hour and one path.
#include "map/orbica.h"

#include "common/console/console.h"
#include "map/commands.h"
#include "map/draw_map.h"
#include "map/entries.h"

namespace soltraza::orbica {

namespace {
// One run from the first step until R or Esc.
void one_run(console::Console& con, int& emu_setting) {
  MapRun run;
  run.session.text_screen_mode = emu_setting;
  start_and_entries(con, run.session);
  emu_setting = run.session.text_screen_mode;
  for (;;) {
    show_map(con, run);
    if (command_loop(con, run) == MapCommand::reenter_activity) reenter_solar_activity(con, run.session);
  }
}
}  // namespace

void run(console::Console& con) {
  int emu_setting = 0;
  for (;;) {
    try {
      one_run(con, emu_setting);
    } catch (const Restart&) {
      con.clear_traps();
    } catch (const EndProgram&) {
      return;
    }
  }
}

}  // namespace soltraza::orbica
