// Sunrise and sunset at both stations: the times, their marks on the hour
// rows and the read-out of the key O.
#include <gtest/gtest.h>

#include <cmath>

#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/sun_times.h"
#include "muf/tests/screens_fixture.h"
#include "propagation/great_circle.h"

namespace soltraza::muf_screens_test {
namespace {

using muf::MufSession;
using muf::SunTimes;

class SunTimesTest : public ScreensTest {
 protected:
  // The chart of the circuit, as compute_sun_times finds it.
  MufSession chart_of(MufSession s) {
    propagation::sun_position(s.sun, s.month, s.day);
    con().graphics_mode(80);
    muf::draw_chart(con(), s);
    return s;
  }
  int marks_in_row(int row) const {
    int n = 0;
    for (int c = 1; c <= 80; ++c) n += screen_.char_at(row, c) == 1 || screen_.char_at(row, c) == 2;
    return n;
  }
};

TEST(SunMarkColumn, ChartColumnOfTheUtcTime) {
  struct Case {
    float hour, minutes;
    int local_shift, column;
  };
  const Case cases[] = {
      {6, 0, 0, 19},      // 06:00 at Greenwich
      {18, 0, 0, 55},     // 18:00
      {6, 30, 0, 21},     // from the half hour on, two columns further
      {6, 29.9f, 0, 19},  //
      {0, 10, 22, 7},     // local hours from 22 GMT: 00 UTC is column 2
      {23, 45, 22, 6},    //
      {24, 0, 0, 1},      // 24:00 is 00:00
      {16, 50, 4, 39},    // a station four hours west
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minutes << " L " << c.local_shift);
    EXPECT_EQ(muf::sun_mark_column(c.hour, c.minutes, c.local_shift), c.column);
  }
}

TEST(SunClockTime, WrapsAndRoundsUpJustBeforeTheHour) {
  struct Case {
    float value_h, hours, minutes;
  };
  const Case cases[] = {
      {5.995f, 6, 0},      // 6:00, not 5:60
      {5.991f, 5, 59.4f},  // 5:59
      {24.5f, 0, 30},      //
      {-1.25f, 22, 45},    //
      {6.25f, 6, 15},      //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value_h);
    float hours = -1, minutes = -1;
    muf::sun_clock_time(c.value_h, hours, minutes);
    EXPECT_EQ(hours, c.hours);
    EXPECT_NEAR(minutes, c.minutes, 0.01);
  }
}

TEST(StationSunTimes, EquatorAtTheEquinoxRisesAtSixLessTheEquationOfTime) {
  // Mid April the equation of time is small; with the declination 0 the
  // sun rises at 6 h and sets at 18 h of mean time at Greenwich.
  propagation::SunPosition sun;
  propagation::sun_position(sun, 4, 15);
  SunTimes t;
  ASSERT_TRUE(muf::station_sun_times(sun.day_number, 0.0f, 0.0f, 0.0f, t));
  const float shift_h = -sun.equation_of_time_min / 60.0f;
  EXPECT_NEAR(t.rise_hour + t.rise_min / 60.0f, 6.0f + shift_h, 0.002);
  EXPECT_NEAR(t.set_hour + t.set_min / 60.0f, 18.0f + shift_h, 0.002);
  EXPECT_LT(std::fabs(shift_h), 0.05f);
}

TEST(StationSunTimes, NoSunriseInPolarNightKeepsTheTimes) {
  SunTimes t{1, 2, 3, 4};
  EXPECT_FALSE(muf::station_sun_times(349, -23.3f, 80.0f, 10.0f, t));
  EXPECT_EQ(t.rise_hour, 1);
  EXPECT_EQ(t.set_min, 4);
}

TEST_F(SunTimesTest, ExampleMarksOnTheThreeRowsAndTheSnapshot) {
  start("");
  MufSession s = chart_of(example_session());
  muf::compute_sun_times(con(), s);
  save_picture("chart_example_with_sun");

  // Madrid in mid December: about 07:35 and 16:50 UTC; New York about
  // 12:15 and 21:30 UTC.
  EXPECT_EQ(s.sun_local.rise_hour, 7);
  EXPECT_EQ(s.sun_local.set_hour, 16);
  EXPECT_EQ(s.sun_dx.rise_hour, 12);
  EXPECT_EQ(s.sun_dx.set_hour, 21);

  const int local_rise = muf::sun_mark_column(s.sun_local.rise_hour, s.sun_local.rise_min, 0);
  const int local_set = muf::sun_mark_column(s.sun_local.set_hour, s.sun_local.set_min, 0);
  const int dx_rise = muf::sun_mark_column(s.sun_dx.rise_hour, s.sun_dx.rise_min, 0);
  const int dx_set = muf::sun_mark_column(s.sun_dx.set_hour, s.sun_dx.set_min, 0);
  EXPECT_EQ(screen_.char_at(23, local_rise), 2);
  EXPECT_EQ(screen_.char_at(23, local_set), 1);
  // The DX marks at the columns of their UTC time, on the DX row and, in
  // the Greenwich band, on the GMT row.
  ASSERT_TRUE(s.shifts.greenwich_band);
  EXPECT_EQ(screen_.char_at(24, dx_rise), 2);
  EXPECT_EQ(screen_.char_at(24, dx_set), 1);
  EXPECT_EQ(screen_.char_at(22, dx_rise), 's');
  EXPECT_EQ(screen_.char_at(22, dx_set), 'p');
  EXPECT_EQ(marks_in_row(23), 2);
  EXPECT_EQ(marks_in_row(24), 2);

  EXPECT_TRUE(s.chart_snapshot_taken);
  EXPECT_EQ(s.chart_snapshot.bytes.size(), 16004u);
  EXPECT_EQ(s.sun_first_pass, 3);
  EXPECT_EQ(s.month_table[11], 334);
}

TEST_F(SunTimesTest, MarksStandAtTheUtcTimeOnRowsOfLocalHours) {
  start("");
  // 60 W: the rows start at 04 GMT; a mark of 16:50 UTC stands at column 39.
  MufSession s = chart_of(computed_session(-34.6f, 58.4f, 40.4f, 3.7f, 12.0f, 15.0f, 100.0f));
  ASSERT_EQ(s.local_hour_shift, 4);
  muf::compute_sun_times(con(), s);
  EXPECT_EQ(screen_.char_at(23, muf::sun_mark_column(s.sun_local.rise_hour, s.sun_local.rise_min, 4)), 2);
  EXPECT_EQ(screen_.char_at(24, muf::sun_mark_column(s.sun_dx.rise_hour, s.sun_dx.rise_min, 4)), 2);
  EXPECT_EQ(screen_.char_at(24, muf::sun_mark_column(s.sun_dx.set_hour, s.sun_dx.set_min, 4)), 1);
  // Outside the Greenwich band no "s" and "p".
  ASSERT_FALSE(s.shifts.greenwich_band);
  EXPECT_EQ(row_text(22).find('s'), std::string::npos);
}

TEST_F(SunTimesTest, PolarDxStationHasTimesButNoMarks) {
  start("");
  // 70 N in March: the sun rises and sets, but the DX row gets no marks.
  MufSession s = chart_of(computed_session(40.4f, 3.7f, 70.0f, -25.0f, 3.0f, 10.0f, 100.0f));
  muf::compute_sun_times(con(), s);
  EXPECT_EQ(marks_in_row(24), 0);
  EXPECT_EQ(marks_in_row(23), 2);
  EXPECT_GT(s.sun_dx.set_hour, 0);
  std::string key = "o";
  muf::sun_times_readout(con(), s, key);
  EXPECT_EQ(key, "");
  EXPECT_EQ(row_text(4, 4, 44), "Dia o Noche continua ( V / I )  en DX       ");
}

TEST_F(SunTimesTest, StationWithoutSunriseKeepsItsEarlierTimes) {
  start("");
  // 80 N in mid December: polar night at the local station.
  MufSession s = chart_of(computed_session(80.0f, -15.0f, 40.7f, 74.0f, 12.0f, 15.0f, 100.0f));
  s.sun_local = SunTimes{5, 6, 17, 8};
  muf::compute_sun_times(con(), s);
  EXPECT_EQ(marks_in_row(23), 0);
  EXPECT_EQ(s.sun_local.rise_hour, 5);
  EXPECT_EQ(s.sun_local.set_min, 8);
  EXPECT_EQ(marks_in_row(24), 2);
}

TEST_F(SunTimesTest, LastDayOfTheYearIsComputedForBothStations) {
  start("");
  MufSession s = chart_of(computed_session(40.4f, 3.7f, 40.7f, 74.0f, 12.0f, 31.0f, 100.0f));
  muf::compute_sun_times(con(), s);
  EXPECT_EQ(s.day, 31);
  SunTimes local, dx;
  ASSERT_TRUE(muf::station_sun_times(365, s.sun.declination_deg, s.lat_local_deg, s.lon_local_deg, local));
  ASSERT_TRUE(muf::station_sun_times(365, s.sun.declination_deg, s.lat_dx_deg, s.lon_dx_deg, dx));
  EXPECT_EQ(s.sun_local.rise_hour, local.rise_hour);
  EXPECT_EQ(s.sun_local.rise_min, local.rise_min);
  EXPECT_EQ(s.sun_dx.rise_min, dx.rise_min);
  EXPECT_EQ(s.sun_dx.set_min, dx.set_min);
}

TEST_F(SunTimesTest, ReadoutOfKeyOShowsBothStations) {
  start("", "12-15-1994 13:30:00");
  MufSession s = chart_of(example_session());
  muf::compute_sun_times(con(), s);
  std::string key = "O";
  muf::sun_times_readout(con(), s, key);
  EXPECT_EQ(key, "");
  auto hhmm = [](const char* pattern, float h, float m) { return text::format_template(pattern, {h, std::floor(m)}); };
  const std::string local = "\x02Orto: " + hhmm("##:## ", s.sun_local.rise_hour, s.sun_local.rise_min) +
                            " \x01Ocaso:" + hhmm(" ##:##", s.sun_local.set_hour, s.sun_local.set_min) + " Hs. en EA4" +
                            std::string(11, ' ');
  EXPECT_EQ(row_text(3, 3, static_cast<int>(local.size())), local);
  EXPECT_EQ(row_text(3, 3, 10), "\x02Orto:  7:");
  const std::string dx = "\x02Orto: " + hhmm("##:## ", s.sun_dx.rise_hour, s.sun_dx.rise_min) +
                         " \x01Ocaso:" + hhmm(" ##:##", s.sun_dx.set_hour, s.sun_dx.set_min) + " Hs. en DX          ";
  EXPECT_EQ(row_text(4, 4, static_cast<int>(dx.size())), dx);
  EXPECT_EQ(row_text(2, 65, 8), "13:30:00");
}

}  // namespace
}  // namespace soltraza::muf_screens_test
