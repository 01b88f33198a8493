// muf: the computation of a circuit in a console of this process, for what
// no screen dump can show: the progress line of the hour steps, which the
// chart clears before the program next asks for a key.
#include <gtest/gtest.h>

#include <string>

#include "common/testing/in_process_console.h"
#include "muf/menu.h"
#include "muf/session.h"
#include "muf/tests/muf_fixture.h"

namespace soltraza {
namespace {

class MufComputation : public ::soltraza::testing::InProcessConsole {
 protected:
  void SetUp() override {
    start("");
    console_->graphics_mode();
  }

  // Madrid - New York: 40.4 N 3.7 W to 40.7 N 74 W, 15
  // December, Wolf number 100.
  static muf::MufSession example(muf::Path path) {
    muf::MufSession s;
    s.lat_local_deg = 40.4f;
    s.lon_local_deg = 3.7f;
    s.lat_dx_deg = s.lat_dx_found_deg = 40.7f;
    s.lon_dx_deg = s.lon_dx_found_deg = 74.0f;
    s.month = 12.0f;
    s.day = 15.0f;
    s.wolf = 100.0f;
    s.path = path;
    s.path_text = path == muf::long_path ? " Paso LARGO " : " Paso CORTO ";
    return s;
  }
};

TEST_F(MufComputation, ProgressLineNamesTheLastHourStepAndThePath) {
  struct Case {
    muf::Path path;
    const char* line;  // row 24 from column 22
  };
  const Case cases[] = {
      {muf::short_path, " QRX, CALCULANDO  UTC: 24  Paso CORTO "},
      {muf::long_path, " QRX, CALCULANDO  UTC: 24  Paso LARGO "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    console_->cls();
    muf::MufSession s = example(c.path);
    muf::compute_circuit(*console_, s);
    const std::string line(c.line);
    EXPECT_EQ(printed(24, 22, static_cast<int>(line.size())), line);
    EXPECT_EQ(printed(24, 1, 21), std::string(21, '\0'));  // nothing before it
    EXPECT_EQ(console_->cursor_row(), 24);
    EXPECT_EQ(console_->cursor_column(), 22 + static_cast<int>(line.size()));  // no line feed
    EXPECT_EQ(s.hour_step, 24);
  }
}

TEST_F(MufComputation, SeparatedCoordinatesStayInTheWorkingValuesOnly) {
  muf::MufSession s = example(muf::short_path);
  s.lat_local_deg = 40.0f;
  s.lon_local_deg = 10.0f;
  s.lat_dx_deg = s.lat_dx_found_deg = -40.0f;
  s.lon_dx_deg = s.lon_dx_found_deg = -10.0f;
  muf::compute_circuit(*console_, s);
  EXPECT_FLOAT_EQ(s.lat_local_deg, 40.01f);
  EXPECT_FLOAT_EQ(s.lat_dx_deg, -40.02f);
  EXPECT_FLOAT_EQ(s.lon_local_deg, 10.01f);
  EXPECT_FLOAT_EQ(s.lon_dx_deg, -10.03f);
  EXPECT_EQ(s.lat_dx_found_deg, -40.0f);
  EXPECT_EQ(s.lon_dx_found_deg, -10.0f);
}

TEST(MufResultFigures, FHopsOfAtMost3500KmEach) {
  struct Case {
    long dist_km;
    long hops;
  };
  const Case cases[] = {{0, 1},    {3500, 1},  {3501, 2},  {7000, 2},  {7001, 2},
                        {7002, 3}, {10502, 3}, {10503, 4}, {34211, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dist_km);
    EXPECT_EQ(muf::f_hops(c.dist_km), c.hops);
  }
}

TEST(MufResultFigures, DistanceAndAzimuthInWholeNumbers) {
  struct Case {
    float dist_rad;
    float azimuth_rad;
    long dist_km;
    long azimuth_deg;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 6370, 0},
      {0.5f, muf::pi, 3185, 180},
      {0.00999f, 0.00872f, 63, 0},  // 0.4996 degrees rounds down
      {0.00016f, 0.00873f, 1, 1},   // 0.5002 degrees rounds up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dist_rad);
    muf::MufSession s;
    s.model.geometry.dist_rad = c.dist_rad;
    s.model.geometry.azimuth_rad = c.azimuth_rad;
    EXPECT_EQ(muf::distance_km(s), c.dist_km);
    EXPECT_EQ(muf::azimuth_deg(s), c.azimuth_deg);
  }
}

}  // namespace
}  // namespace soltraza
