#pragma once
// The map of soltraza mapa for one request, as the command writes it: the
// cells in JSON (schema soltraza-mapa/1) and orbica's picture.
#include <filesystem>
#include <string>

#include "cli/inputs.h"

namespace soltraza::cli {

struct MapRequest {
  Station station;
  Date date;
  float hour_utc = 0.0f;
  bool long_path = false;
  Activity activity;
  bool west_positive = false;
};

// The JSON object of the map, on one line.
std::string map_json(const MapRequest& request);
// The PNG of orbica's finished map, 640 x 400 pixels times scale (1 to 8),
// drawn on the world map of the folder (mapab.pic).
std::string map_png(const MapRequest& request, int scale, const std::filesystem::path& folder);

}  // namespace soltraza::cli
