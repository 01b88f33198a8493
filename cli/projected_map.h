#pragma once
// soltraza mapa --azimutal and --plano: the MUF around the station on a grid
// of cells of its own, in the azimuthal equidistant projection centred on
// the station or on a flat map of the world, as a text map, CSV, JSON
// (schemas soltraza-mapa-azimutal/1 and soltraza-mapa-plano/1, cli/ESQUEMA.md)
// and a picture (cli/map_picture.h).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/inputs.h"
#include "cli/map_picture.h"
#include "propagation/map_projection.h"

namespace soltraza::cli {

// What the map is asked for, and its cells once computed.
struct ProjectedMap {
  Projection projection = Projection::azimuthal;
  Station station;
  std::optional<Station> dx;
  Date date;
  float hour_utc = 0.0f;
  bool long_path = false;
  Activity activity;
  float flux_sfu = 0.0f;
  bool west_positive = false;
  propagation::GeoPoint subsolar;
  std::vector<propagation::GridCell> cells;
  std::vector<float> values;
  std::vector<int> classes;
};

// The map computed, and its JSON object on one line; its picture, drawn with
// the coastlines of the folder (a Failure when they cannot be read).
std::string projected_map_json(ProjectedMap& map);
std::string projected_map_png(ProjectedMap& map, bool colour, int scale, const std::filesystem::path& folder);

// The file of coastlines the pictures draw, in the suite's folder.
inline constexpr const char* coastlines_file = "COSTAS.TXT";

// The command with --azimutal or --plano among its arguments.
int projected_map(const Arguments& a);

}  // namespace soltraza::cli
