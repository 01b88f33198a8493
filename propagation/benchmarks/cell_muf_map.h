#pragma once
// The 300 cells of one map from Madrid on 21 December at 11:45, R = 105, in
// the map's grid order (latitude rows of 15 degrees, 25 longitudes each).
#include <vector>

#include "propagation/cell_muf.h"

namespace soltraza::propagation {

// The queries of the map's cells, in the map's order.
inline std::vector<CellQuery> cell_muf_map_queries(Path path) {
  std::vector<CellQuery> queries;
  CellQuery q;
  q.lat_station_deg = 40.4f;
  q.lon_station_deg = 3.7f;
  q.month = 12.0f;
  q.day = 21.0f;
  q.local_time_h = 11.75f;
  q.wolf = 105.0f;
  q.path = path;
  for (float lat = -89.99f; lat <= 90.0f; lat += 15.0f) {
    for (int i = 0; i < 25; ++i) {
      q.lat_cell_deg = lat;
      q.lon_cell_deg = 180.0f - 15.0f * static_cast<float>(i);
      queries.push_back(q);
    }
  }
  return queries;
}

// The map's cells one at a time (cell_muf), their values summed.
inline float cell_muf_map(CellMufState& state, const std::vector<CellQuery>& queries) {
  float sum = 0.0f;
  for (const CellQuery& q : queries) sum += cell_muf(state, q);
  return sum;
}

}  // namespace soltraza::propagation
