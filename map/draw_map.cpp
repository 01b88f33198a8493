#include "map/draw_map.h"

#include <cmath>
#include <cstddef>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "propagation/great_circle.h"

namespace soltraza::orbica {

namespace {
using console::Console;
using console::PutMode;
using text::cp;

constexpr int light_grey = 7;
constexpr int hidden = 0;

// The world map image, in the projection of the maps.
constexpr const char* map_image_file = "mapab.pic";

// The patterns as printed, in the order of the tiles.
const char* const pattern_texts[] = {"░░░░", "▒▒▒▒", "████", ":::"};

// Copies each pattern, printed on two rows, into its big and small tile.
void capture_tiles(Console& con, MapRun& run) {
  for (int p = 0; p < 4; ++p) {
    con.cls();
    con.locate(1, 1);
    con.print(cp(pattern_texts[p]));
    con.locate(2, 1);
    con.print(cp(pattern_texts[p]));
    run.tiles[p].big = con.get_image(0, 0, 25, 10);
    run.tiles[p].small = con.get_image(0, 0, 10, 10);
  }
}

// The sun marker: two small circles and four rays.
void sun_marker(Console& con, int x, int y, int ray_colour) {
  con.line(x + 10, y, x - 10, y, ray_colour);
  con.line(x, y + 5, x, y - 5, ray_colour);
  con.line(x + 7, y + 4, x - 7, y - 4, ray_colour);
  con.line(x - 7, y + 4, x + 7, y - 4, ray_colour);
}

// The sun marker at the subsolar point and the day/night boundary as one
// polyline in the foreground colour.
void sun_and_boundary(Console& con, MapRun& run, const propagation::MapPrediction& map) {
  con.step([&] {
    run.sun_x = propagation::map_column(map.sun_lon_deg);
    run.sun_y = propagation::map_row(map.sun.declination_deg);
  });
  con.step([&] {
    con.circle(run.sun_x, run.sun_y, 3);
    con.circle(run.sun_x, run.sun_y, 4);
    sun_marker(con, run.sun_x, run.sun_y, 1);
  });
  con.step([&] {
    for (std::size_t i = 0; i < map.terminator_points.size(); ++i) {
      const propagation::ScreenPoint p = map.terminator_points[i];
      if (i == 0) {
        con.pset(p.x, p.y);
      } else {
        con.line_to(p.x, p.y);
      }
    }
  });
}

// A station mark: two circles about a set point.
void station_mark(Console& con, int x, int y) {
  con.step([&] {
    con.circle(x, y, 6);
    con.pset(x, y, 1);
    con.circle(x, y, 12);
  });
}

void legend(Console& con, const MapRun& run) {
  struct Entry {
    Pattern pattern;
    int x;
    int col;
    const char* label;
  };
  const Entry entries[] = {{Pattern::full_block, 50, 8, "10"},
                           {Pattern::medium_shade, 82, 12, "15"},
                           {Pattern::light_shade, 114, 16, "20"},
                           {Pattern::colons, 150, 19, ":40:"}};
  for (const auto& e : entries) {
    con.step([&] { con.put_image(e.x, 166, run.tiles[static_cast<int>(e.pattern)].big, PutMode::inclusive_or); });
    con.locate(22, e.col);
    con.print(e.label);
  }
  station_mark(con, 468, 179);
}

void panel(Console& con, const MapSession& s, const propagation::MapPrediction& map) {
  con.locate(21, 33);
  con.print(s.path == propagation::Path::long_path ? "  PASO  LARGO  " : "  PASO  CORTO  ");
  con.locate(22, 33);
  con.print(text::format_template(cp("Nº de Wolf: ###"), {s.wolf}));
  con.locate(23, 33);
  con.print(text::format_template("Flujo-Solar ###", {map.flux_sfu}));
  con.locate(22, 63);
  con.print("Para: " + s.station_label);
  con.locate(23, 63);
  con.print(text::format_template("Lati:####.##", {text::truncate_one_decimal(s.lat_station_deg)}));
  con.locate(24, 63);
  con.print(text::format_template("Long:####.##", {text::truncate_one_decimal(s.lon_station_deg)}));
  con.locate(20, 5);
  con.print("BANDAS  RECOMENDADAS");
  con.locate(20, 60);
  con.print(text::format_template("Dia: ## - Mes: ##", {map.day, map.month}));
}

}  // namespace

TilePlace tile_place(float lat_deg, float lon_deg) {
  TilePlace place;
  place.y = static_cast<int>(text::round_whole((90.0f - lat_deg) * propagation::map_y_per_degree - 4.0f));
  if (lon_deg == 180.0f) {
    place.x = 7;
    place.small = true;
  } else if (lon_deg == -180.0f) {
    place.x = 619;
    place.small = true;
  } else {
    const float lon_360 = lon_deg < 0.0f ? lon_deg + 360.0f : lon_deg;
    const float column = lon_360 > 180.0f ? propagation::map_east_x - propagation::map_x_per_degree * lon_360
                                          : propagation::map_greenwich_x - propagation::map_x_per_degree * lon_360;
    place.x = static_cast<int>(std::floor(column)) - 12;
  }
  return place;
}

namespace {
Pattern pattern_of_class(int muf_class_mhz) {
  switch (muf_class_mhz) {
    case 28: return Pattern::full_block;
    case 21: return Pattern::medium_shade;
    case 14: return Pattern::light_shade;
    default: return Pattern::colons;
  }
}

void shade_cell(Console& con, const MapRun& run, const propagation::MapPrediction& map,
                const propagation::MapCell& cell) {
  // Progress line.
  con.locate(24, 33);
  con.print(text::format_template("Hora Solar:  ##", {std::floor(map.hour_utc)}));
  con.locate(24, 7);
  con.print(text::format_template("Lat####  Lon####", {cell.lat_deg, cell.lon_deg}));
  const int band = cell.band;
  if (band == 0) return;
  // The tile: the 10 m band inverts the map under it, the others add to it.
  const TilePlace place = tile_place(cell.lat_deg, cell.lon_deg);
  const Tile& tile = run.tiles[static_cast<int>(pattern_of_class(band))];
  const PutMode mode = band == 28 ? PutMode::exclusive_or : PutMode::inclusive_or;
  con.step([&] { con.put_image(place.x, place.y, place.small ? tile.small : tile.big, mode); });
}
}  // namespace

propagation::MapInputs map_inputs(const MapSession& s) {
  propagation::MapInputs in;
  in.lat_station_deg = s.lat_station_deg;
  in.lon_station_deg = s.lon_station_deg;
  in.month = s.month;
  in.day = s.day;
  in.hour_utc = s.hour_utc;
  in.wolf = s.wolf;
  in.path = s.path;
  return in;
}

void draw_map(Console& con, MapRun& run, const propagation::MapPrediction& map) {
  const MapSession& s = run.session;
  // The graphics mode, with nothing seen yet.
  con.graphics_mode(80);
  con.color(light_grey);
  con.display_colour(hidden);
  // The pattern tiles.
  capture_tiles(con, run);
  // The world map, seen at once.
  con.cls();
  con.step([&] { con.load_image(run.files_folder, map_image_file); });
  con.display_colour(light_grey);
  sun_and_boundary(con, run, map);
  // The station mark.
  const float lon_360 = s.lon_station_deg < 0.0f ? s.lon_station_deg + 360.0f : s.lon_station_deg;
  con.step([&] {
    run.station_y = propagation::marker_row(s.lat_station_deg);
    run.station_x = propagation::marker_column(lon_360);
  });
  station_mark(con, run.station_x, run.station_y);
  legend(con, run);
  panel(con, s, map);
  // The cells, south to north, west to east, shaded one by one: the user
  // sees the map fill in.
  for (const propagation::MapCell& cell : map.cells) {
    shade_cell(con, run, map, cell);
    con.show_screen();
  }
}

void show_map(Console& con, MapRun& run) {
  const propagation::MapPrediction map = propagation::predict_map(map_inputs(run.session), run.carry);
  run.carry = map.carry();
  MapSession& s = run.session;
  s.hour_utc = map.hour_utc;
  s.day = map.day;
  s.month = map.month;
  draw_map(con, run, map);
}

}  // namespace soltraza::orbica
