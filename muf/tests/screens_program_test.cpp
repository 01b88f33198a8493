// The graphics screens in a whole run of muf in the headless display: the
// chart with its sun marks and read-outs, the F1 panel with its refresh,
// the hourly table, and the chart coming back after each.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/testing/headless_run.h"
#include "common/text/number_text.h"
#include "muf/session.h"
#include "muf/sun_times.h"
#include "muf/tests/muf_fixture.h"
#include "propagation/great_circle.h"

namespace soltraza::muf_screens_test {
namespace {

using testing::HeadlessSession;

// The pixels of a graphics dump, 640 x 200, one bit each.
struct Pixels {
  std::string bits;
  bool at(int x, int y) const {
    return (static_cast<unsigned char>(bits.at(static_cast<std::size_t>(y * 80 + x / 8))) >> (7 - x % 8)) & 1;
  }
};

Pixels pixels_of(const HeadlessSession& session, const std::string& name) {
  const std::string pbm = session.dump_file(name + ".pbm");
  const std::string header = "P4\n640 200\n";
  if (pbm.rfind(header, 0) != 0) return {};
  return {pbm.substr(header.size())};
}

// Sunrise and sunset of a station on 15 December, as the chart marks them.
muf::SunTimes times_on_15_december(float lat_deg, float lon_deg) {
  propagation::SunPosition sun;
  propagation::sun_position(sun, 12, 15);
  muf::SunTimes t;
  muf::station_sun_times(sun.day_number, sun.declination_deg, lat_deg, lon_deg, t);
  return t;
}

// The chart's text is the same in both dumps but for the running clock
// (row 2, columns 65-72).
void expect_chart_text(const testing::Dump& chart, const testing::Dump& back) {
  ASSERT_TRUE(chart.present());
  ASSERT_TRUE(back.present());
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    if (row == 2) {
      EXPECT_EQ(back.at(2, 1, 64), chart.at(2, 1, 64));
      EXPECT_EQ(back.at(2, 73, 8), chart.at(2, 73, 8));
    } else {
      EXPECT_EQ(back.row(row), chart.row(row));
    }
  }
  EXPECT_EQ(back.at(21, 1, 79), std::string(74, '-') + "  1.8");
  EXPECT_EQ(back.at(22, 1, 2), "00");
  EXPECT_EQ(back.at(24, 1, 2), "19");
}

class ScreensProgramTest : public ::testing::Test {
 protected:
  ScreensProgramTest() : session_("muf") { muf_test::put_station_files(session_); }
  HeadlessSession session_;
};

TEST_F(ScreensProgramTest, ChartCarriesTheSunMarksAndTheReadouts) {
  ASSERT_EQ(session_.run(muf_test::to_chart_k + "<idle 3><dump chart>O<idle 2><dump o>F<idle 2><dump f>"), 0);
  const auto chart = session_.dump("chart");
  ASSERT_TRUE(chart.present());
  EXPECT_EQ(chart.mode(), "graphics");
  EXPECT_EQ(chart.at(23, 1, 8), "00 01 02");
  EXPECT_EQ(chart.at(24, 1, 5), "19 20");

  // Madrid (40.4 N, 3.7 W) and New York (40.7 N, 74 W): the marks at the
  // columns of their UTC times; the Greenwich band adds "s" and "p".
  const auto local = times_on_15_december(40.4f, 3.7f);
  const auto dx = times_on_15_december(40.7f, 74.0f);
  EXPECT_EQ(chart.at(23, muf::sun_mark_column(local.rise_hour, local.rise_min, 0), 1), "☻");
  EXPECT_EQ(chart.at(23, muf::sun_mark_column(local.set_hour, local.set_min, 0), 1), "☺");
  EXPECT_EQ(chart.at(24, muf::sun_mark_column(dx.rise_hour, dx.rise_min, 0), 1), "☻");
  EXPECT_EQ(chart.at(24, muf::sun_mark_column(dx.set_hour, dx.set_min, 0), 1), "☺");
  EXPECT_EQ(chart.at(22, muf::sun_mark_column(dx.rise_hour, dx.rise_min, 0), 1), "s");
  EXPECT_EQ(chart.at(22, muf::sun_mark_column(dx.set_hour, dx.set_min, 0), 1), "p");

  // The running clock; O shows the sun times; F the date and frequencies.
  EXPECT_EQ(chart.at(2, 65, 6), "10:00:");
  const auto o = session_.dump("o");
  EXPECT_EQ(o.at(3, 3, 13), "☻Orto: " + text::format_template("##:## ", {local.rise_hour, std::floor(local.rise_min)}));
  EXPECT_EQ(o.at(4, 4, 13), "☻Orto: " + text::format_template("##:## ", {dx.rise_hour, std::floor(dx.rise_min)}));
  const auto f = session_.dump("f");
  EXPECT_EQ(f.at(1, 64, 10), "12-21-1994");
  EXPECT_EQ(f.at(2, 76, 2), "M ");
  EXPECT_EQ(f.at(3, 76, 2), "O ");
  EXPECT_EQ(f.at(4, 76, 2), "L ");
}

TEST_F(ScreensProgramTest, PanelOfF1RefreshesTheGreyLineAndReturnBringsBackTheChart) {
  ASSERT_EQ(session_.run(muf_test::to_chart_k +
                         "<idle 3><dump chart><F1><idle 3><dump panel><wait 600><idle 3><dump later>\n<idle 3>"
                         "<dump back>"),
            0);
  const auto panel = session_.dump("panel");
  ASSERT_TRUE(panel.present());
  EXPECT_EQ(panel.at(24, 22, 36), " PULSA RETURN PARA CAMBIAR PANTALLA ");
  EXPECT_EQ(panel.at(20, 14, 8), "15/12/94");
  EXPECT_EQ(panel.at(20, 60, 5), "10:00");
  EXPECT_EQ(panel.at(1, 21, 40), " C I R C U I T O  y  L I N E A  G R I S ");
  EXPECT_EQ(panel.at(22, 15, 14), " Rumbo: 295 - ");
  const auto later = session_.dump("later");
  EXPECT_EQ(later.at(20, 60, 5), "10:10");
  EXPECT_EQ(later.at(24, 22, 36), " PULSA RETURN PARA CAMBIAR PANTALLA ");

  // Ten minutes on the grey line has moved: the map band differs.
  const Pixels before = pixels_of(session_, "panel");
  const Pixels after = pixels_of(session_, "later");
  ASSERT_FALSE(before.bits.empty());
  int changed = 0;
  for (int y = 0; y < 134; ++y)
    for (int x = 0; x < 640; ++x) changed += before.at(x, y) != after.at(x, y);
  EXPECT_GT(changed, 50);

  // Back on the chart: the same pixels but for the clock text and the
  // cursor, which has moved on with the clock by four pixels.
  const Pixels chart = pixels_of(session_, "chart");
  const Pixels back = pixels_of(session_, "back");
  ASSERT_FALSE(back.bits.empty());
  // The text reads as before too, also where lines cross it (the frame at
  // column 1, the curves over the band lines).
  expect_chart_text(session_.dump("chart"), session_.dump("back"));
  const int cursor_then = 24 * 10 + 4, cursor_now = cursor_then + 4;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool clock = y >= 8 && y < 16 && x >= 64 * 8 && x < 72 * 8;
      const bool cursor = (x == cursor_then || x == cursor_now) && y >= 41 && y <= 164;
      if (clock || cursor) continue;
      ASSERT_EQ(chart.at(x, y), back.at(x, y)) << x << "," << y;
    }
  for (int y = 41; y <= 164; ++y) EXPECT_TRUE(back.at(cursor_now, y)) << y;
}

TEST_F(ScreensProgramTest, HourTableHighlightsTheHourOfTheClock) {
  ASSERT_EQ(
      session_.run(muf_test::to_chart_k +
                   "<idle 3><dump chart>T<idle 2><dump table><wait 3600><idle 2><dump later>\n<idle 3><dump back>"),
      0);
  const auto table = session_.dump("table");
  ASSERT_TRUE(table.present());
  EXPECT_EQ(table.mode(), "text80");
  // 10:00 at Madrid's chart (L = 0): hour 10, left column, row 13.
  EXPECT_EQ(table.at(13, 3, 9), "* │ 10:00");
  EXPECT_EQ(table.attribute(13, 3), 0x0F);
  EXPECT_EQ(table.at(14, 3, 9), "  │ 11:00");
  EXPECT_EQ(table.at(16, 73, 5), "10:00");
  EXPECT_EQ(table.at(23, 20, 39), "PULSA <RETURN> PARA VOLVER A LA GRAFICA");
  const auto later = session_.dump("later");
  EXPECT_EQ(later.at(13, 3, 9), "  │ 10:00");
  EXPECT_EQ(later.at(14, 3, 9), "* │ 11:00");
  EXPECT_EQ(later.at(16, 73, 5), "11:00");

  const auto back = session_.dump("back");
  EXPECT_EQ(back.mode(), "graphics");
  expect_chart_text(session_.dump("chart"), back);
}

}  // namespace
}  // namespace soltraza::muf_screens_test
