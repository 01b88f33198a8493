// The map's cells together against the previous form of the model (kept in
// cell_muf_reference): random runs of cells, called in batches of random
// sizes, must give the same values and leave the same state, byte for byte,
// after every call. The runs go over maps from stations anywhere (the poles,
// the date line, cells at the station and at its antipode), both paths,
// every month and hour, and over inputs far outside the globe, which make
// the statements of the error rule fail and the control points fall into
// polar night.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "propagation/cell_muf.h"
#include "propagation/tests/cell_muf_reference.h"

namespace soltraza::propagation {
namespace {

class Random {
 public:
  explicit Random(unsigned seed) : random_(seed) {}

  float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
  int whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int in) { return whole(1, in) == 1; }
  float one_of(std::initializer_list<float> values) {
    return *(values.begin() + whole(0, static_cast<int>(values.size()) - 1));
  }

  // An everyday value in [low, high] or one of the edges.
  float pick(float low, float high, std::initializer_list<float> edges) {
    return chance(3) ? one_of(edges) : uniform(low, high);
  }
  // A value far outside any range: either sign, 1e-38 to 1e38, the far
  // ends, an infinity or a NaN (which make the statements that can fail
  // fail somewhere).
  float far() {
    if (chance(4)) return one_of({INFINITY, -INFINITY, NAN});
    if (chance(3)) return one_of({1e30f, -1e30f, 3.4028235e38f, -3.4028235e38f, 1e-45f, -1e-45f, 5e9f, -5e9f});
    return (chance(2) ? 1.0f : -1.0f) * std::pow(10.0f, uniform(-38.0f, 38.0f));
  }

 private:
  std::mt19937 random_;
};

// What every cell of a run shares unless the run is of loose cells.
struct Station {
  float lat_deg, lon_deg, month, day, local_time_h, wolf, path;
};

Station any_station(Random& r) {
  Station s;
  s.lat_deg = r.pick(-90.0f, 90.0f, {90.0f, -90.0f, 0.0f, 89.99f, -77.85f, 40.4f});
  s.lon_deg = r.pick(-180.0f, 180.0f, {180.0f, -180.0f, 0.0f, 0.001f, 3.7f, -166.76f});
  s.month = r.chance(4) ? r.uniform(1.0f, 12.0f) : static_cast<float>(r.whole(1, 12));
  s.day = static_cast<float>(r.whole(1, 31));
  s.local_time_h = r.chance(3) ? r.one_of({0.0f, 24.0f, 12.0f, 23.999f, 6.0f, 18.0f}) : 0.25f * r.whole(0, 96);
  s.wolf = static_cast<float>(r.whole(0, 250));
  s.path = r.chance(3) ? 2.0f : 1.0f;
  return s;
}

CellQuery at(const Station& s, float lat_deg, float lon_deg) {
  CellQuery q;
  q.lat_station_deg = s.lat_deg;
  q.lon_station_deg = s.lon_deg;
  q.lat_cell_deg = lat_deg;
  q.lon_cell_deg = lon_deg;
  q.month = s.month;
  q.day = s.day;
  q.local_time_h = s.local_time_h;
  q.wolf = s.wolf;
  q.path = s.path;
  return q;
}

// The cells of a map (rows of 15 degrees from the south, 25 longitudes from
// the date line westwards), from a random first cell, some cells put at the
// station, its antipode or a pole.
std::vector<CellQuery> map_run(Random& r) {
  const Station s = any_station(r);
  const float south = r.one_of({-89.99f, -90.0f, -87.5f});
  std::vector<CellQuery> cells;
  for (float lat = south; lat <= 90.0f; lat += 15.0f)
    for (int i = 0; i < 25; ++i) cells.push_back(at(s, lat, 180.0f - 15.0f * static_cast<float>(i)));
  for (CellQuery& q : cells) {
    if (!r.chance(40)) continue;
    switch (r.whole(0, 2)) {
      case 0: q.lat_cell_deg = s.lat_deg, q.lon_cell_deg = s.lon_deg; break;
      case 1:
        q.lat_cell_deg = -s.lat_deg, q.lon_cell_deg = s.lon_deg > 0.0f ? s.lon_deg - 180.0f : s.lon_deg + 180.0f;
        break;
      default: q.lat_cell_deg = r.one_of({90.0f, -90.0f}); break;
    }
  }
  const std::size_t from = static_cast<std::size_t>(r.whole(0, 299));
  const std::size_t count = static_cast<std::size_t>(r.whole(1, 600));
  std::vector<CellQuery> run;
  for (std::size_t k = 0; k < count; ++k) run.push_back(cells[(from + k) % cells.size()]);
  return run;
}

// Cells each on its own, anywhere, at any time; with wide, now and then one
// of a cell's values far outside its range.
std::vector<CellQuery> loose_run(Random& r, bool wide) {
  std::vector<CellQuery> run(static_cast<std::size_t>(r.whole(1, 300)));
  for (CellQuery& q : run) {
    q.lat_station_deg = r.pick(-90.0f, 90.0f, {90.0f, -90.0f, 0.0f});
    q.lon_station_deg = r.pick(-180.0f, 180.0f, {180.0f, -180.0f, 0.001f, 0.0f});
    q.lat_cell_deg = r.pick(-90.0f, 90.0f, {q.lat_station_deg, -q.lat_station_deg, 90.0f, -90.0f});
    q.lon_cell_deg = r.pick(-180.0f, 180.0f, {q.lon_station_deg, q.lon_station_deg - 180.0f, -180.0f});
    q.month = r.pick(1.0f, 12.0f, {1.0f, 6.0f, 12.0f, 0.0f, 13.0f});
    q.day = r.pick(1.0f, 31.0f, {0.0f, 21.0f, 31.0f});
    q.local_time_h = r.pick(0.0f, 24.0f, {0.0f, 23.999f, 24.0f, 12.0f});
    q.wolf = r.pick(0.0f, 250.0f, {0.0f, 1000.0f});
    q.path = r.chance(3) ? 2.0f : r.one_of({1.0f, 0.0f});
    if (wide && r.chance(3)) {
      float* const values[] = {&q.lat_station_deg, &q.lon_station_deg,
                               &q.lat_cell_deg,    &q.lon_cell_deg,
                               &q.month,           &q.day,
                               &q.local_time_h,    &q.wolf};
      *values[r.whole(0, 7)] = r.far();
    }
  }
  return run;
}

// A state as a run leaves it (from a map), cleared, or either with some of
// its values far outside any range.
CellMufState start_state(Random& r) {
  CellMufState state;
  std::memset(static_cast<void*>(&state), 0, sizeof state);  // no stray bytes between the members either
  if (r.chance(2)) {
    std::vector<CellQuery> run = map_run(r);
    std::vector<float> values(run.size());
    reference::cell_muf_cells(state, run, values);
  }
  if (r.chance(2)) return state;
  const auto maybe_far = [&](float& value) {
    if (r.chance(6)) value = r.far();
  };
  for (CellControlPoint& p : state.points) {
    for (float* f : {&p.day_length_h, &p.rise_h, &p.set_h, &p.day_factor, &p.night_factor, &p.layer_base, &p.seasonal,
                     &p.ratio, &p.night_carry, &p.day_floor})
      maybe_far(*f);
  }
  for (float* f : {&state.elevation_rad, &state.secant, &state.cell_azimuth_cos, &state.lon_arg, &state.exponent,
                   &state.hour, &state.q, &state.v, &state.layer_muf, &state.sun_height, &state.x, &state.muf_min})
    maybe_far(*f);
  for (CellMufState::KeptSineCosine* kept :
       {&state.station_lat, &state.cell_lat, &state.day_angle_trig, &state.day_angle_twice, &state.declination}) {
    if (!r.chance(4)) continue;
    kept->kept = r.chance(2);
    kept->angle = r.far();
    kept->sine = r.far();
    kept->cosine = r.far();
  }
  return state;
}

// The same float, bit for bit, or two NaNs. Which NaN a step leaves where
// both of an operation's operands are NaN depends on the order the compiler
// gives the operands of a multiplication, not on the method; no value of a
// cell ever depends on it (a NaN compares false, whatever its sign).
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// The byte where two states first differ (their floats as same() counts them), or -1.
long first_difference(const CellMufState& a, const CellMufState& b) {
  static_assert(sizeof a % sizeof(float) == 0);
  for (std::size_t at = 0; at < sizeof a; at += sizeof(float)) {
    float x, y;
    std::memcpy(&x, reinterpret_cast<const char*>(&a) + at, sizeof x);
    std::memcpy(&y, reinterpret_cast<const char*>(&b) + at, sizeof y);
    if (!same(x, y)) return static_cast<long>(at);
  }
  return -1;
}

// Runs of cells; the sweep's size can be raised for a long one-off check
// (SOLTRAZA_CELL_MUF_RUNS=...).
int run_count() {
  const char* runs = std::getenv("SOLTRAZA_CELL_MUF_RUNS");
  return runs != nullptr ? std::atoi(runs) : 600;
}

TEST(CellMufCells, RandomRunsGiveTheValuesAndStatesOfThePreviousForm) {
  Random r(20250621);
  const int runs = run_count();
  long cells = 0;
  for (int run_index = 0; run_index < runs; ++run_index) {
    const int kind = r.whole(0, 3);
    const std::vector<CellQuery> run = kind <= 1 ? map_run(r) : loose_run(r, kind == 3);
    CellMufState expected = start_state(r);
    CellMufState state = expected;
    std::vector<float> expected_values(run.size()), values(run.size());
    for (std::size_t from = 0; from < run.size();) {
      static constexpr std::array<int, 5> edges = {1, 31, 32, 33, 300};
      const int size = r.chance(3) ? edges[static_cast<std::size_t>(r.whole(0, 4))] : r.whole(1, 300);
      const std::size_t n = std::min(run.size() - from, static_cast<std::size_t>(size));
      const std::span<const CellQuery> cells_now = std::span(run).subspan(from, n);
      reference::cell_muf_cells(expected, cells_now, std::span(expected_values).subspan(from, n));
      cell_muf_cells(state, cells_now, std::span(values).subspan(from, n));
      SCOPED_TRACE(::testing::Message() << "run " << run_index << " (kind " << kind << "), cells " << from << " to "
                                        << from + n - 1);
      for (std::size_t k = from; k < from + n; ++k)
        ASSERT_TRUE(same(values[k], expected_values[k]))
            << "cell " << k << ": " << values[k] << " instead of " << expected_values[k];
      ASSERT_EQ(first_difference(state, expected), -1) << "the state left differs at that byte";
      from += n;
      cells += static_cast<long>(n);
    }
  }
  RecordProperty("cells", std::to_string(cells));
}

// Statements that fail only on a value that a state far outside any range
// hands on: each cell after such a state, alone and among the cells of a map.
TEST(CellMufCells, StatesFarOutsideAnyRangeGiveTheValuesAndStatesOfThePreviousForm) {
  struct Case {
    const char* name;
    void (*far_state)(CellMufState&);
    void (*far_cell)(CellQuery&);
  };
  const Case cases[] = {
      {"a cell without a latitude keeps an infinite elevation, whose secant fails",
       [](CellMufState& s) {
         s.elevation_rad = INFINITY;
         s.secant = 7.0f;
       },
       [](CellQuery& q) { q.lat_cell_deg = NAN; }},
      {"a month beyond any calendar fails the night factor, kept from 0 and raised to 0.1",
       [](CellMufState& s) { s.points[0].night_factor = s.points[1].night_factor = 0.0f; },
       [](CellQuery& q) { q.month = 3.4e38f; }},
      {"a night factor that is not a number fails the exponent, kept from 1000 and cut to 85",
       [](CellMufState& s) {
         s.points[0].night_factor = s.points[1].night_factor = NAN;
         s.exponent = 1000.0f;
       },
       [](CellQuery& q) { q.month = 3.4e38f; }},
  };
  // The map from Madrid, and cells at 80 N from a station at 85 N in their
  // polar night, which keep what the far cell leaves to the end.
  const Station madrid{40.4f, 3.7f, 12.0f, 21.0f, 11.75f, 105.0f, 1.0f};
  const Station arctic{85.0f, 0.0f, 12.0f, 21.0f, 12.0f, 100.0f, 1.0f};
  std::vector<CellQuery> map, night;
  for (float lat = -89.99f; lat <= 90.0f; lat += 15.0f)
    for (int i = 0; i < 25; ++i) map.push_back(at(madrid, lat, 180.0f - 15.0f * static_cast<float>(i)));
  for (int i = 0; i < 30; ++i) night.push_back(at(arctic, 80.0f, 180.0f - 12.0f * static_cast<float>(i)));
  struct Run {
    const char* name;
    const std::vector<CellQuery>& cells;
    std::size_t far_at;  // the far cell, first in its batch, after the far state
  };
  const Run runs[] = {{"map, far cell 0", map, 0}, {"map, far cell 40", map, 40}, {"polar night", night, 0}};
  for (const Case& c : cases) {
    for (const Run& run_case : runs) {
      SCOPED_TRACE(::testing::Message() << c.name << "; " << run_case.name);
      std::vector<CellQuery> run = run_case.cells;
      c.far_cell(run[run_case.far_at]);
      CellMufState expected;
      std::memset(static_cast<void*>(&expected), 0, sizeof expected);
      CellMufState state = expected;
      std::vector<float> expected_values(run.size()), values(run.size());
      const std::size_t far_at = run_case.far_at;
      for (const auto& [from, n] : {std::pair{std::size_t{0}, far_at}, std::pair{far_at, run.size() - far_at}}) {
        if (n == 0) continue;
        if (from == far_at) {
          c.far_state(expected);
          c.far_state(state);
        }
        reference::cell_muf_cells(expected, std::span(run).subspan(from, n),
                                  std::span(expected_values).subspan(from, n));
        cell_muf_cells(state, std::span(run).subspan(from, n), std::span(values).subspan(from, n));
      }
      for (std::size_t k = 0; k < run.size(); ++k) ASSERT_TRUE(same(values[k], expected_values[k])) << "cell " << k;
      ASSERT_EQ(first_difference(state, expected), -1) << "the state left differs at that byte";
    }
  }
}

}  // namespace
}  // namespace soltraza::propagation
