// The band chart: its rows, tables, curves and the time cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/sun_times.h"
#include "muf/tests/screens_fixture.h"

namespace soltraza::muf_screens_test {
namespace {

using muf::MufSession;

int chart_y(float value_mhz) { return static_cast<int>(text::round_whole(170.0f - 4.0f * value_mhz)); }

class ChartTest : public ScreensTest {};

TEST_F(ChartTest, HourShiftsOfTheLabelRows) {
  struct Case {
    float lon_local, lon_dx;
    int local_shift, dx_shift;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0, 0},      // Greenwich at both ends
      {60.0f, 0.0f, 4, 4},     // 60 W: the GMT row starts at 04
      {-30.0f, 0.0f, 22, 22},  // 30 E: at 22
      {0.0f, 74.0f, 0, 19},    // a DX station 74 W: its row starts at 19
      {0.0f, -30.0f, 0, 2},    // a DX station 30 E: at 02
      {3.7f, 74.0f, 0, 19},    // Madrid - New York
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "local " << c.lon_local << " dx " << c.lon_dx);
    const int l = muf::local_hour_shift(c.lon_local);
    EXPECT_EQ(l, c.local_shift);
    EXPECT_EQ(muf::dx_hour_shift(l, c.lon_dx), c.dx_shift);
  }
}

TEST_F(ChartTest, ExampleChartRowsTablesAndCurves) {
  start("");
  MufSession s = example_session();
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  save_picture("chart_example");

  // Band lines, the unit and the curve names.
  const std::string dashes(74, '-');
  EXPECT_EQ(row_text(21, 1, 79), dashes + "  1.8");
  EXPECT_EQ(row_text(20, 1, 79), dashes + "  3.5");
  EXPECT_EQ(row_text(18, 1, 79), dashes + "  7.0");
  EXPECT_EQ(row_text(15, 1, 78), dashes + "  14");
  EXPECT_EQ(row_text(12, 1, 78), dashes + "  21");
  EXPECT_EQ(row_text(9, 1, 78), dashes + "  28");
  EXPECT_EQ(row_text(7, 1, 78), dashes + "  32");
  EXPECT_EQ(row_text(6, 77, 4), "Mhz.");
  EXPECT_EQ(row_text(2, 77, 3), "MFU");
  EXPECT_EQ(row_text(3, 77, 3), "FOT");
  EXPECT_EQ(row_text(4, 77, 3), "mFU");

  // Hour rows: GMT and local from 00 (L = 0), the DX row from 19.
  EXPECT_EQ(row_text(22, 1, 79), muf::hour_labels_49().substr(0, 75) + "GMT.");
  EXPECT_EQ(row_text(23, 1, 79), muf::hour_labels_25() + " HSLo");
  EXPECT_EQ(row_text(24, 1, 79), muf::hour_labels_49().substr(57, 75) + "HSDX");
  EXPECT_EQ(row_text(24, 1, 6), "19 20 ");
  EXPECT_EQ(s.local_hour_shift, 0);
  EXPECT_EQ(s.dx_hour_shift, 19);

  // Chart tables: the hour tables (no shift), FOT and MUF raised to the LUF.
  EXPECT_EQ(s.shifts.chart_hour_shift, 0);
  bool raised = false;
  for (int i = 0; i <= 24; ++i) {
    SCOPED_TRACE(i);
    const auto k = static_cast<std::size_t>(i);
    EXPECT_EQ(s.chart_luf[k], s.hours.luf[k]);
    EXPECT_EQ(s.chart_fot[k], std::max(s.hours.fot[k], s.hours.luf[k]));
    EXPECT_EQ(s.chart_muf[k], std::max(s.hours.muf[k], s.hours.luf[k]));
    raised = raised || s.hours.fot[k] < s.hours.luf[k];
    // The three points of the column.
    const int x = 2 + 24 * i;
    EXPECT_TRUE(pixel(x, chart_y(s.chart_luf[k])));
    EXPECT_TRUE(pixel(x, chart_y(s.chart_fot[k])));
    EXPECT_TRUE(pixel(x, chart_y(s.chart_muf[k])));
  }
  EXPECT_EQ(*std::max_element(s.chart_muf.begin(), s.chart_muf.begin() + 25), 24.0f);
  EXPECT_EQ(*std::min_element(s.chart_luf.begin(), s.chart_luf.begin() + 25), 1.8f);
  EXPECT_FALSE(raised);

  // The solid FOT joins the points of a level stretch.
  int level = 0;
  while (level < 23 && s.chart_fot[static_cast<std::size_t>(level)] != s.chart_fot[static_cast<std::size_t>(level + 1)])
    ++level;
  ASSERT_LT(level, 23) << "a level FOT stretch is expected";
  const int fot_y = chart_y(s.chart_fot[static_cast<std::size_t>(level)]);
  for (int x = 2 + 24 * level; x <= 2 + 24 * (level + 1); ++x) EXPECT_TRUE(pixel(x, fot_y)) << x;

  // Base lines, axis, frame and the right edge of the hours.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {0, 166}, {601, 166}, {639, 167}, {1, 0}, {2, 100}, {0, 193}, {639, 0}, {639, 193}, {594, 10}, {600, 160}})
    EXPECT_TRUE(pixel(x, y)) << x << "," << y;
  EXPECT_FALSE(pixel(602, 166));
  EXPECT_EQ(s.pen_muf.column, 24);
}

TEST_F(ChartTest, FotAndMufBelowTheLufAreRaisedToIt) {
  start("");
  MufSession s = example_session();
  s.hours.luf[3] = 7.2f;
  s.hours.fot[3] = 5.0f;
  s.hours.muf[3] = -2.0f;  // a very low MUF: below the base line
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  EXPECT_EQ(s.chart_fot[3], 7.2f);
  EXPECT_EQ(s.chart_muf[3], 7.2f);
  EXPECT_EQ(s.hours.fot[3], 5.0f);  // the hour tables stay as computed
  EXPECT_TRUE(pixel(2 + 24 * 3, chart_y(7.2f)));
  EXPECT_FALSE(pixel(2 + 24 * 3, chart_y(5.0f)));
}

TEST_F(ChartTest, ColumnsComeFromTheShiftedHourSteps) {
  start("");
  // 60 W: zone 4, hour index 20 + i in column i, past index 24 on from index 1.
  MufSession s = computed_session(40.0f, 60.0f, 10.0f, -20.0f, 6.0f, 21.0f, 50.0f);
  ASSERT_EQ(s.shifts.chart_hour_shift, 20);
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  for (int i = 0; i <= 24; ++i) {
    SCOPED_TRACE(i);
    const int step = i <= 4 ? 20 + i : i - 4;
    EXPECT_EQ(s.chart_luf[static_cast<std::size_t>(i)], s.hours.luf[static_cast<std::size_t>(step)]);
  }
  EXPECT_EQ(row_text(22, 1, 6), "04 05 ");
}

TEST_F(ChartTest, CursorFollowsTheClockAndPutsBackWhatWasUnderIt) {
  // 13:30, then five minutes later.
  start("<wait 300>", "12-15-1994 13:30:00");
  MufSession s = example_session();
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  muf::read_clock_hour(con(), s);
  EXPECT_FLOAT_EQ(s.cursor_hour, 13.5f);
  const auto chart = memory();
  std::vector<std::string> chart_rows;
  for (int row = 1; row <= 25; ++row) chart_rows.push_back(row_text(row));

  std::string key;
  muf::draw_cursor(con(), s, key);
  EXPECT_EQ(s.cursor_x, 328);
  for (int y = 41; y <= 164; ++y) EXPECT_TRUE(pixel(328, y)) << y;
  EXPECT_FALSE(pixel(328, 40));
  EXPECT_FALSE(pixel(328, 165));
  EXPECT_EQ(row_text(2, 65, 8), "13:30:00");

  // The same minute again: the picture is exactly as drawn.
  const auto with_cursor = memory();
  muf::draw_cursor(con(), s, key);
  EXPECT_EQ(memory(), with_cursor);

  // Five minutes on: the cursor two pixels to the right, the chart intact.
  con().inkey();
  muf::read_clock_hour(con(), s);
  muf::draw_cursor(con(), s, key);
  EXPECT_EQ(s.cursor_x, 330);
  for (int y = 41; y <= 164; ++y) EXPECT_TRUE(pixel(330, y)) << y;
  for (int y = 41; y <= 164; ++y) {
    const std::size_t byte = static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + 328 / 8);
    const int bit = 0x80 >> (328 % 8);
    EXPECT_EQ(memory()[byte] & bit, chart[byte] & bit) << y;
  }
  // Everything but the cursor column and the clock is the chart.
  muf::forget_cursor(s);
  con().line(330, 41, 330, 164, 0);
  auto now = memory();
  for (int y = 41; y <= 164; ++y) {
    const std::size_t byte = static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + 330 / 8);
    const int bit = 0x80 >> (330 % 8);
    now[byte] = static_cast<std::uint8_t>((now[byte] & ~bit) | (chart[byte] & bit));
  }
  for (int y = 8; y < 16; ++y)
    for (int x = 64 * 8; x < 72 * 8; ++x) {
      const std::size_t byte = static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + x / 8);
      now[byte] = chart[byte];
    }
  EXPECT_EQ(now, chart);

  // The text under both cursor columns reads as before, also in the cells
  // where a curve crosses a band line.
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(row_text(row), chart_rows[static_cast<std::size_t>(row - 1)]) << row;
}

TEST_F(ChartTest, CurvesAreDrawnInTheirLineStyles) {
  start("");
  MufSession s = example_session();
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  // The pixel rows of the dashes of the band lines.
  auto on_band_line = [](int y) {
    for (const int row : {21, 20, 18, 15, 12, 9, 7})
      if (y == (row - 1) * 8 + 3) return true;
    return false;
  };
  struct Curve {
    const char* name;
    const std::array<float, 49>* table;
    std::optional<std::uint16_t> style;
  };
  const Curve curves[] = {{"LUF", &s.chart_luf, muf::luf_style},
                          {"FOT", &s.chart_fot, std::nullopt},
                          {"MUF", &s.chart_muf, muf::muf_style}};
  for (const auto& curve : curves) {
    SCOPED_TRACE(curve.name);
    // A level segment from column i to i + 1 that no other curve and no band
    // line shares: its 25 points follow the style from its left end.
    int checked = 0;
    for (int i = 0; i < 24 && checked == 0; ++i) {
      const float value = (*curve.table)[static_cast<std::size_t>(i)];
      if ((*curve.table)[static_cast<std::size_t>(i + 1)] != value) continue;
      const int y = chart_y(value);
      if (on_band_line(y)) continue;
      bool shared = false;
      for (const auto& other : curves)
        for (const int k : {i, i + 1})
          shared = shared || (&other != &curve && chart_y((*other.table)[static_cast<std::size_t>(k)]) == y);
      if (shared) continue;
      const int x1 = 2 + 24 * i;
      for (int k = 1; k < 24; ++k) {
        const bool drawn = !curve.style || ((*curve.style >> (15 - k % 16)) & 1);
        EXPECT_EQ(pixel(x1 + k, y), drawn) << "column " << i << " point " << k;
      }
      ++checked;
    }
    EXPECT_EQ(checked, 1) << "a level segment of the curve is expected";
  }
}

TEST_F(ChartTest, CursorIsOnTheScreenWheneverTheDisplayLooks) {
  start("<idle 8>", "12-15-1994 13:30:00");
  MufSession s = example_session();
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  muf::read_clock_hour(con(), s);
  bool drawn = false;
  int looks = 0, without_cursor = 0;
  auto look = [&](const screen::Screen& screen) {
    if (!drawn) return;
    ++looks;
    for (int y = 41; y <= 164; ++y)
      if (!screen.pixel(328, y)) {
        ++without_cursor;
        return;
      }
  };
  watched_->on_poll = [&](const screen::Screen& screen, int) { look(screen); };
  watched_->on_pause = look;
  // Passes of the menu: a key poll, then the cursor and its pause.
  for (int pass = 0; pass < 8; ++pass) {
    std::string key = con().inkey();
    muf::draw_cursor(con(), s, key);
    drawn = true;
  }
  EXPECT_GE(looks, 14);
  EXPECT_EQ(without_cursor, 0);
}

TEST_F(ChartTest, ReadoutOfKeyFShowsTheRaisedTablesAtTheCursorHour) {
  start("", "12-15-1994 13:40:00");
  MufSession s = example_session();
  con().graphics_mode(80);
  muf::draw_chart(con(), s);
  muf::read_clock_hour(con(), s);
  std::string key = "F";
  muf::draw_cursor(con(), s, key);
  EXPECT_EQ(key, "F");  // F stays the last key
  EXPECT_EQ(row_text(1, 64, 10), "12-15-1994");
  // 13:40 rounds to column 14.
  EXPECT_EQ(row_text(2, 76, 4), text::format_template("M ##", {s.chart_muf[14]}));
  EXPECT_EQ(row_text(3, 76, 4), text::format_template("O ##", {s.chart_fot[14]}));
  EXPECT_EQ(row_text(4, 76, 4), text::format_template("L ##", {s.chart_luf[14]}));
}

}  // namespace
}  // namespace soltraza::muf_screens_test
