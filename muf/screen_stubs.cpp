// Stand-ins for the graphics screens that are not there yet; each gives way
// to the screen itself as soon as that is linked.
#include <cmath>
#include <string>

#include "muf/screen_calls.h"

namespace soltraza::muf {

[[gnu::weak]] void draw_map_screen(console::Console& con, MufSession&) {
  con.cls();
  con.graphics_mode();
}

[[gnu::weak]] void restore_chart_screen(console::Console& con, MufSession& s) {
  con.cls();
  if (!s.chart_snapshot.empty()) con.step([&] { con.put_image(0, 0, s.chart_snapshot, console::PutMode::exclusive_or); });
}

[[gnu::weak]] void read_clock_hour(console::Console&, MufSession&) {}

[[gnu::weak]] void draw_chart(console::Console& con, MufSession&) { con.cls(); }

[[gnu::weak]] void compute_sun_times(console::Console& con, MufSession& s) {
  if (!s.chart_snapshot_taken) {
    con.step([&] { s.chart_snapshot = con.get_image(0, 0, 639, 199); });
    s.chart_snapshot_taken = true;
  }
}

[[gnu::weak]] void draw_cursor(console::Console&, MufSession&, std::string&) {}

[[gnu::weak]] void show_hour_table(console::Console& con, MufSession& s) {
  con.graphics_mode();
  restore_chart_screen(con, s);
}

}  // namespace soltraza::muf
