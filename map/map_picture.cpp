/*
 * Draws a predicted map and its prompt on a screen held in memory and returns that screen. The
 * usual drawing code runs through a console whose display methods do nothing, so no window or key
 * is involved. The caller's picture gives the station, path and activity, and the prediction gives
 * the date and hour.
 */
#include "map/map_picture.h"

#include <chrono>

#include "common/console/console.h"
#include "map/commands.h"
#include "map/draw_map.h"

namespace soltraza::orbica {

namespace {

// A display that shows nothing and brings no keys: the screen is only drawn.
class NoDisplay : public console::Display {
 public:
  void refresh(const screen::Screen&) override {}
  std::optional<console::Key> poll_key(const screen::Screen&) override { return std::nullopt; }
  void pause(std::chrono::microseconds, const screen::Screen&) override {}
  console::Clock::time_point now() override { return {}; }
  void beep() override {}
  int run_child(const console::ChildCommand&, const screen::Screen&, console::Clock::time_point) override {
    throw Fault(ErrorNumber::illegal_function_call, "no child programs in a picture");
  }
  void finish(const screen::Screen&, int) override {}
};

}  // namespace

screen::Screen draw_map_picture(const MapPicture& picture, const propagation::MapPrediction& map) {
  NoDisplay display;
  screen::Screen screen;
  console::Console con(display, screen);
  MapRun run;
  MapSession& s = run.session;
  s.station_label = picture.station_label;
  s.lat_station_deg = picture.inputs.lat_station_deg;
  s.lon_station_deg = picture.inputs.lon_station_deg;
  // The date and hour come from the map, not from picture.inputs, because a prediction may have
  // carried hour 24 or a day past the month's end onward.
  s.month = map.month;
  s.day = map.day;
  s.hour_utc = map.hour_utc;
  s.path = picture.inputs.path;
  s.wolf = picture.inputs.wolf;
  run.files_folder = picture.files_folder;
  draw_map(con, run, map);
  command_prompt(con, s);
  return screen;
}

}  // namespace soltraza::orbica
