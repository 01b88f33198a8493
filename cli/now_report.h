#pragma once
// What soltraza ahora is asked, and its answer in JSON (schema
// soltraza-ahora/1), for the command and the web server.
#include <filesystem>
#include <optional>
#include <string>

#include "cli/inputs.h"

namespace soltraza::cli {

struct NowRequest {
  Station from;
  Date date;
  int hour_utc = 0;
  Activity activity;
  float flux_sfu = 0.0f;
  std::optional<float> band;     // only the destinations with this band open
  std::string order = "azimut";  // azimut, distancia or muf
  bool west_positive = false;
};

// The JSON object of the hour, on one line, to the destinations of
// ENTIDADES in the folder; a Failure when it cannot be read.
std::string now_json(const NowRequest& request, const std::filesystem::path& folder);

}  // namespace soltraza::cli
