#pragma once
// A circuit of the model's tests: two stations, and by default the worked
// example's short path on 15 December with R = 100.
#include "propagation/path_geometry.h"

namespace soltraza::propagation {

inline Circuit circuit_of(float lat_local_deg, float lon_local_deg, float lat_dx_deg, float lon_dx_deg,
                          Path path = Path::short_path, float month = 12.0f, float day = 15.0f, float wolf = 100.0f) {
  Circuit c;
  c.lat_local_deg = lat_local_deg;
  c.lon_local_deg = lon_local_deg;
  c.lat_dx_deg = lat_dx_deg;
  c.lon_dx_deg = lon_dx_deg;
  c.path = path;
  c.month = month;
  c.day = day;
  c.wolf = wolf;
  return c;
}

}  // namespace soltraza::propagation
