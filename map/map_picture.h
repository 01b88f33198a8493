#pragma once
// The picture of a map as orbica shows it under its prompt, drawn on a
// screen of its own with no display and no keys: what `soltraza mapa --png`
// writes.
#include <filesystem>
#include <string>

#include "common/screen/screen.h"
#include "propagation/map_prediction.h"

namespace soltraza::orbica {

// What the picture shows besides the prediction: the station as the panel
// names it, where it is and the path and activity of the map.
struct MapPicture {
  std::string station_label;  // code page 437
  propagation::MapInputs inputs;
  // The folder holding the world map (mapab.pic); without it the map is
  // drawn on a black background.
  std::filesystem::path files_folder = ".";
};

// The screen of the finished map with its prompt.
screen::Screen draw_map_picture(const MapPicture& picture, const propagation::MapPrediction& map);

}  // namespace soltraza::orbica
