// The hourly table of key T: its rows, the highlight that follows the
// clock, the lower block and the way back to the chart.
#include <gtest/gtest.h>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/hour_table.h"
#include "muf/sun_times.h"
#include "muf/tests/screens_fixture.h"
#include "propagation/great_circle.h"

namespace soltraza::muf_screens_test {
namespace {

using muf::MufSession;

TEST(CurrentHourRow, RoundedOrRoundedDownAndBroughtBackBy24) {
  struct Case {
    float current;
    int hour;
    bool marked;
    float stored;  // the current hour as the table leaves it
  };
  const Case cases[] = {
      {27.4f, 3, true, 3.0f},     // 27.4 rounds to 27, brought back to 3
      {27.4f, 4, false, 3.0f},    //
      {13.2f, 13, true, 13.2f},   //
      {13.7f, 13, true, 13.7f},   // rounded down
      {13.7f, 14, true, 13.7f},   // and rounded: two rows in the second half hour
      {13.7f, 12, false, 13.7f},  //
      {23.7f, 0, true, 0.0f},     // rounds to 24: hour 0
      {23.7f, 23, false, 0.0f},   //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " hour " << c.hour);
    float current = c.current;
    EXPECT_EQ(muf::is_current_hour_row(current, c.hour), c.marked);
    EXPECT_FLOAT_EQ(current, c.stored);
  }
}

class HourTableTest : public ScreensTest {
 protected:
  // The chart of Madrid - New York with its snapshot, as key T finds it.
  MufSession chart_session() {
    MufSession s = example_session();
    propagation::sun_position(s.sun, s.month, s.day);
    con().graphics_mode(80);
    muf::read_clock_hour(con(), s);
    muf::draw_chart(con(), s);
    muf::compute_sun_times(con(), s);
    return s;
  }
  // The row of an hour as the table prints it (code page 437 to UTF-8).
  static std::string table_row(const MufSession& s, int hour, bool marked) {
    const auto i = static_cast<std::size_t>(hour);
    const std::string flag = text::round_whole(s.chart_fot[i]) == text::round_whole(s.chart_luf[i]) ? " ?" : " +";
    return text::cp437_to_utf8(text::format_template(text::cp("\\\\│ ##:00 │ ###  │ ###  │ ###  │\\\\ │"),
                                                     {std::string(marked ? "*" : ""), static_cast<float>(hour),
                                                      s.chart_muf[i], s.chart_fot[i], s.chart_luf[i], flag}));
  }
};

TEST_F(HourTableTest, RowsFlagsLowerBlockAndTheHighlightFollowingTheClock) {
  start("<idle 1><dump ten><wait 3600><idle 1><dump eleven>\r", "12-15-1994 10:00:00");
  MufSession s = chart_session();
  // An hour whose FOT comes down to the LUF (as the chart raises it).
  s.chart_fot[5] = s.chart_luf[5];
  const auto chart = memory();
  con().cls();
  con().text_mode(80);
  muf::show_hour_table(con(), s);

  // Back on the chart, exactly as it was, with no text cursor over it.
  EXPECT_EQ(screen_.mode(), screen::Mode::graphics);
  EXPECT_EQ(memory(), chart);
  EXPECT_EQ(screen_.display_colour(), 7);
  EXPECT_FALSE(screen_.cursor_visible());

  const TextDump ten = dumped_text("ten");
  ASSERT_EQ(ten.rows.size(), 25u);
  EXPECT_EQ(ten.header.substr(0, 11), "mode=text80");
  EXPECT_EQ(ten.at(1, 1, 80), "       HSL     MUF    FOT    mFU   p.         HSL     MUF    FOT    mFU   p.    ");
  EXPECT_EQ(ten.attribute(1, 1), 0x70);
  EXPECT_EQ(
      ten.at(2, 1, 80), "╔" + std::string() + [] {
        std::string r;
        for (int i = 2; i < 40; ++i) r += "═";
        r += "╦";
        for (int i = 41; i < 80; ++i) r += "═";
        return r + "╗";
      }());
  // Hours 0-11 on the left (rows 3-14), 12-23 on the right; hour 10 marked.
  for (int hour = 0; hour <= 23; ++hour) {
    SCOPED_TRACE(hour);
    const int row = 3 + hour % 12;
    const int column = hour < 12 ? 3 : 42;
    EXPECT_EQ(ten.at(row, column, 36), table_row(s, hour, hour == 10));
    EXPECT_EQ(ten.attribute(row, column + 4), hour == 10 ? 0x0F : 0x07);
    EXPECT_EQ(ten.at(row, 40, 1), "║");
  }
  EXPECT_EQ(ten.at(13, 3, 10), "* │ 10:00 ");

  // The flag of coinciding FOT and LUF.
  EXPECT_EQ(ten.at(8, 35, 4), " ? │");
  EXPECT_EQ(ten.at(9, 35, 4), " + │");

  // The lower block.
  EXPECT_EQ(ten.at(15, 1, 1), "╠");
  EXPECT_EQ(ten.at(15, 40, 1), "╩");
  EXPECT_EQ(ten.at(15, 80, 1), "╣");
  EXPECT_EQ(ten.at(16, 2, 59), "    Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde EA4");
  const long dist = muf::distance_km(s);
  const std::string path_line =
      "    Camino CORTO Azi. 295  Dist. a K " + text::plain_number(static_cast<float>(dist)) + "Kms. -  2 SALTOS en F";
  EXPECT_EQ(ten.at(18, 2, static_cast<int>(path_line.size())), path_line);
  EXPECT_EQ(ten.at(20, 2, 44), "    K - ESTADOS UNIDOS  LAT. 40.7   LON. 74 ");
  EXPECT_EQ(ten.at(20, 65, 13), text::format_template("Lat.SOL ###.#", {s.sun.declination_deg}));
  EXPECT_EQ(ten.at(20, 65, 10), "Lat.SOL -2");
  EXPECT_EQ(ten.at(20, 80, 1), "║");
  EXPECT_EQ(ten.at(21, 1, 1), "╚");
  EXPECT_EQ(ten.at(21, 2, 1), "═");
  EXPECT_EQ(ten.at(21, 80, 1), "╝");
  EXPECT_EQ(ten.at(23, 20, 39), "PULSA <RETURN> PARA VOLVER A LA GRAFICA");
  EXPECT_EQ(ten.attribute(23, 27), 0x0F);
  EXPECT_EQ(ten.attribute(23, 20), 0x07);
  // The clock, black on white.
  EXPECT_EQ(ten.at(16, 73, 5), "10:00");
  EXPECT_EQ(ten.attribute(16, 73), 0x70);

  // An hour later the highlight has moved on.
  const TextDump eleven = dumped_text("eleven");
  EXPECT_EQ(eleven.at(16, 73, 5), "11:00");
  EXPECT_EQ(eleven.at(13, 3, 36), table_row(s, 10, false));
  EXPECT_EQ(eleven.at(14, 3, 36), table_row(s, 11, true));
  EXPECT_EQ(eleven.attribute(14, 5), 0x0F);
  EXPECT_EQ(eleven.attribute(13, 5), 0x07);
}

TEST_F(HourTableTest, SecondOpeningHasTheSameLayout) {
  start("<idle 1><dump first>\r<idle 1><dump second>\r", "12-15-1994 10:20:00");
  MufSession s = chart_session();
  watched_->on_poll = [](const screen::Screen& screen, int poll) {
    if (poll == 1) save_picture_of(screen, "hour_table_example");
  };
  muf::show_hour_table(con(), s);
  muf::show_hour_table(con(), s);
  const TextDump first = dumped_text("first");
  const TextDump second = dumped_text("second");
  EXPECT_EQ(first.rows, second.rows);
  EXPECT_EQ(first.attributes, second.attributes);
  EXPECT_EQ(second.at(3, 3, 36), table_row(s, 0, false));
  EXPECT_EQ(second.at(3, 42, 36), table_row(s, 12, false));
}

TEST_F(HourTableTest, F1IsOffInTheTableAndOnAgainOnTheChart) {
  start("<F1><idle 1><dump table>\r<F1>", "12-15-1994 10:00:00");
  MufSession s = chart_session();
  int panels = 0;
  con().on_key(console::EventKey::f1, [&] { ++panels; });
  muf::show_hour_table(con(), s);
  EXPECT_EQ(panels, 0);
  EXPECT_EQ(dumped_text("table").at(23, 20, 39), "PULSA <RETURN> PARA VOLVER A LA GRAFICA");
  con().inkey();
  EXPECT_EQ(panels, 1);
}

TEST_F(HourTableTest, EmulationDrawsTheTableInTheGraphicsMode) {
  start("<idle 1><dump table>\r", "12-15-1994 10:00:00");
  MufSession s = chart_session();
  s.emu_on = true;
  muf::show_hour_table(con(), s);
  const TextDump table = dumped_text("table");
  EXPECT_EQ(table.header.substr(0, 13), "mode=graphics");
  EXPECT_EQ(table.at(13, 3, 36), table_row(s, 10, true));
  EXPECT_EQ(table.at(23, 20, 39), "PULSA <RETURN> PARA VOLVER A LA GRAFICA");
}

}  // namespace
}  // namespace soltraza::muf_screens_test
