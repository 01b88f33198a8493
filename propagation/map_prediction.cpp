#include "propagation/map_prediction.h"

#include <cstddef>

#include "common/text/number_text.h"
#include "propagation/wolf_file.h"

namespace soltraza::propagation {

namespace {

// The traced boundary, kept as its points.
class PointList : public PolylineSink {
 public:
  explicit PointList(std::vector<ScreenPoint>& points) : points_(points) {}
  void first_point(ScreenPoint point) override { points_.push_back(point); }
  void line_to(ScreenPoint point) override { points_.push_back(point); }

 private:
  std::vector<ScreenPoint>& points_;
};

// The first cell's latitude and longitude of the grid, and its step, degrees.
constexpr float south_row_lat_deg = -89.99f;
constexpr float west_column_lon_deg = 180.0f;
constexpr float grid_step_deg = 15.0f;

}  // namespace

void carry_month(float& month, float& day) {
  const long m = text::round_whole(month);
  if (m < 1 || m > 12) throw Fault(ErrorNumber::subscript_out_of_range, "month");
  const float day_number = static_cast<float>(days_before_month[static_cast<std::size_t>(m - 1)]) + day;
  if (m == 12) return;
  const float next_month_start = static_cast<float>(days_before_month[static_cast<std::size_t>(m)]);
  if (day_number > next_month_start) {
    month = month + 1.0f;
    day = day_number - next_month_start;
  }
}

float model_local_time(float hour_utc, float lon_station_deg) {
  return wrapped(hour_utc - 2.0f * lon_station_deg / 15.0f, 24.0f);
}

CellQuery cell_query(const MapInputs& inputs, float month, float day, float local_time_h, float lat_deg,
                     float lon_deg) {
  CellQuery q;
  q.lat_station_deg = inputs.lat_station_deg;
  q.lon_station_deg = inputs.lon_station_deg;
  q.lat_cell_deg = lat_deg;
  q.lon_cell_deg = lon_deg;
  q.month = month;
  q.day = day;
  q.local_time_h = local_time_h;
  q.wolf = inputs.wolf;
  q.path = inputs.path;
  return q;
}

int muf_class(float value_mhz) {
  if (value_mhz >= 24.0f) return 28;
  if (value_mhz > 17.0f && value_mhz < 24.0f) return 21;
  if (value_mhz >= 7.0f && value_mhz <= 17.0f) return 14;
  if (value_mhz >= 4.0f && value_mhz < 7.0f) return 7;
  return 0;
}

MapPrediction predict_map(const MapInputs& inputs, const MapCarry& carry) {
  MapPrediction p;
  p.month = inputs.month;
  p.day = inputs.day;
  p.hour_utc = inputs.hour_utc;
  p.model = carry.model;
  p.terminator_minutes = carry.terminator_minutes;
  p.trace = carry.trace;

  // Hour 24 is hour 0 of the next day.
  if (p.hour_utc >= 24.0f) {
    p.hour_utc = p.hour_utc - 24.0f;
    p.day = p.day + 1.0f;
  }

  // Solar flux of the Wolf number.
  p.flux_sfu = carry.flux_sfu;
  run_step([&] { p.flux_sfu = flux_from_wolf(inputs.wolf); });

  // The sun of the day, and a day past the month's end carried into the next month.
  const float month_entered = p.month;
  const float day_entered = p.day;
  run_step([&] { carry_month(p.month, p.day); });
  p.sun = carry.sun;
  run_step([&] { sun_position(p.sun, month_entered, day_entered); });

  // The day/night boundary at the hour, with the subsolar point, and its trace.
  p.terminator = carry.terminator;
  p.sun_lon_deg = carry.sun_lon_deg;
  run_step([&] {
    p.sun_lon_deg = terminator_plane(p.terminator, p.sun.declination_deg, p.sun.equation_of_time_min, p.hour_utc,
                                     p.terminator_minutes);
  });
  p.terminator_points.reserve(trace_point_count);
  PointList points(p.terminator_points);
  run_step([&] { trace_great_circle(p.terminator, NodeSnap::keep, p.trace, points); });

  // The time the model reads day and night by.
  p.local_time_h = carry.local_time_h;
  run_step([&] { p.local_time_h = model_local_time(p.hour_utc, inputs.lon_station_deg); });

  // The cells, south to north, west to east: each one's value and band.
  std::size_t cell = 0;
  for (float lat_deg = south_row_lat_deg; lat_deg <= 90.0f; lat_deg = lat_deg + grid_step_deg) {
    for (float lon_deg = west_column_lon_deg; lon_deg >= -180.0f; lon_deg = lon_deg - grid_step_deg) {
      const float value = cell_muf(p.model, cell_query(inputs, p.month, p.day, p.local_time_h, lat_deg, lon_deg));
      p.cells.at(cell++) = MapCell{lat_deg, lon_deg, value, muf_class(value)};
    }
  }
  return p;
}

}  // namespace soltraza::propagation
