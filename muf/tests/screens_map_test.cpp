// The circuit and grey-line map, the F1 panel with its refresh, and the
// way back to the chart.
#include <gtest/gtest.h>

#include <cmath>

#include "common/text/number_text.h"
#include "muf/chart.h"
#include "muf/circuit_map.h"
#include "muf/menu.h"
#include "muf/sun_times.h"
#include "muf/tests/screens_fixture.h"
#include "propagation/great_circle.h"

namespace soltraza::muf_screens_test {
namespace {

using muf::MufSession;

// The fixture map: a "land" band over the southern latitudes of the map
// (rows 90-133) and the equator row.
bool fixture_map_pixel(int x, int y) { return x >= 4 && x <= 632 && ((y >= 90 && y <= 133) || y == 66); }

// The points of a traced great circle.
class PointRecorder : public propagation::PolylineSink {
 public:
  void first_point(propagation::ScreenPoint p) override { points.push_back(p); }
  void line_to(propagation::ScreenPoint p) override { points.push_back(p); }
  std::vector<propagation::ScreenPoint> points;
};

// The grey line for a date and a clock time, and the subsolar point as its last point.
std::vector<propagation::ScreenPoint> terminator_points(float month, float day, float hours, float minutes) {
  propagation::SunPosition sun;
  propagation::sun_position(sun, month, day);
  propagation::GreatCircle circle;
  const float subsolar_lon =
      propagation::terminator_plane(circle, sun.declination_deg, sun.equation_of_time_min, hours, minutes);
  propagation::TraceState trace;
  PointRecorder recorder;
  propagation::trace_great_circle(circle, propagation::NodeSnap::snap, trace, recorder);
  recorder.points.push_back(muf::subsolar_point(sun.declination_deg, subsolar_lon));
  return recorder.points;
}

class MapTest : public ScreensTest {
 protected:
  void start_with_map(const std::string& keys, const std::string& clock = "12-15-1994 13:30:00") {
    start(keys, clock);
    put_file("MAPA.MUF", graphics_image_file(fixture_map_pixel));
  }
};

TEST_F(MapTest, TextsMarksPathAndTitle) {
  start_with_map("");
  MufSession s = example_session();
  muf::draw_map_screen(con(), s);
  EXPECT_EQ(screen_.mode(), screen::Mode::graphics);
  EXPECT_EQ(screen_.display_colour(), 7);
  EXPECT_TRUE(s.map_loaded);
  EXPECT_TRUE(s.trace_pass);

  EXPECT_EQ(row_text(1, 21, 40), " C I R C U I T O  y  L I N E A  G R I S ");
  EXPECT_EQ(row_text(21, 32, 23), "Fecha: 15 de DICIEMBRE.");
  EXPECT_EQ(row_text(22, 16, 50), text::cp("Nº de WOLF:  100  -  FLUJO SOLAR aproximado:  145 "));
  EXPECT_EQ(row_text(23, 33, 17), "PROPAG.   ALTA   ");
  EXPECT_EQ(row_text(20, 3, 5), "Desde");
  EXPECT_EQ(row_text(22, 3, 3), "EA4");
  EXPECT_EQ(row_text(23, 3, 9), "LAT 40.4 ");
  EXPECT_EQ(row_text(24, 3, 8), "LON 3.7 ");
  EXPECT_EQ(row_text(20, 70, 5), "Hasta");
  EXPECT_EQ(row_text(22, 70, 1), "K");
  EXPECT_EQ(row_text(23, 70, 9), "LAT 40.7 ");
  EXPECT_EQ(row_text(24, 70, 7), "LON 74 ");

  // Station marks at whole degrees: Madrid 40 N 4 W, New York 41 N 74 W.
  struct Mark {
    int x, y;
  };
  const Mark local{propagation::marker_column(4.0f), propagation::marker_row(40.0f)};
  const Mark dx{propagation::marker_column(74.0f), propagation::marker_row(41.0f)};
  EXPECT_EQ(local.x, 311);
  EXPECT_EQ(dx.x, 189);
  for (const Mark m : {local, dx}) {
    SCOPED_TRACE(::testing::Message() << m.x << "," << m.y);
    for (const int dx_px : {-10, -5, 5, 10}) EXPECT_TRUE(pixel(m.x + dx_px, m.y)) << dx_px;
  }
  EXPECT_TRUE(pixel(local.x + 2, local.y));
  EXPECT_TRUE(pixel(local.x - 2, local.y));
  // The legend, the dividers and the frame.
  EXPECT_TRUE(pixel(70, 156));
  EXPECT_TRUE(pixel(75, 156));
  EXPECT_TRUE(pixel(615, 156));
  EXPECT_FALSE(pixel(610, 156));
  EXPECT_TRUE(pixel(100, 170));
  EXPECT_TRUE(pixel(542, 170));
  EXPECT_TRUE(pixel(6, 144));
  EXPECT_TRUE(pixel(632, 72));

  // The path passes through both offset ends.
  PointRecorder path;
  propagation::GreatCircle circle;
  propagation::TraceState trace;
  propagation::path_plane(circle, 40.0f, 4.0f, 41.0f, 74.0f);
  propagation::trace_great_circle(circle, propagation::NodeSnap::snap, trace, path);
  int lit = 0;
  for (const auto& p : path.points) lit += pixel(p.x, p.y);
  EXPECT_GE(lit, static_cast<int>(path.points.size()) - 6);  // but where the grey line crosses it

  // The map snapshot holds the finished screen.
  EXPECT_EQ(s.map_snapshot.bytes.size(), 4u + 200u * 80u);
}

TEST_F(MapTest, PictureOfTheExampleOnTheSuppliedMap) {
  // The world map supplied with the suite when it is there, else the fixture.
  start_with_map("");
  const auto supplied = std::filesystem::path(SOLTRAZA_SOURCE_DIR) / "data" / "MAPA.MUF";
  if (std::filesystem::exists(supplied))
    std::filesystem::copy_file(supplied, dir_ / "MAPA.MUF", std::filesystem::copy_options::overwrite_existing);
  MufSession s = example_session();
  muf::draw_map_screen(con(), s);
  EXPECT_EQ(row_text(1, 21, 40), " C I R C U I T O  y  L I N E A  G R I S ");
  save_picture("map_example");
}

TEST_F(MapTest, GreyLineIsCombinedWithTheMapByExclusiveOr) {
  start_with_map("");
  MufSession s = example_session();
  muf::draw_map_screen(con(), s);
  auto points = terminator_points(12.0f, 15.0f, 13.0f, 30.0f);
  points.pop_back();  // the sun
  int inverted = 0, set = 0;
  for (const auto& p : points) {
    if (p.x < 12 || p.x > 628 || p.y > 133) continue;
    if (std::abs(p.y - 66) < 2) continue;  // the equator row of the map
    if (fixture_map_pixel(p.x, p.y)) {
      inverted += !pixel(p.x, p.y);
    } else {
      set += pixel(p.x, p.y);
    }
  }
  EXPECT_GT(inverted, 10);  // on "land" the grey line shows dark
  EXPECT_GT(set, 10);       // on "sea" it shows lit
  // Left of x = 8 the grey line is clipped away: its first point (180 W)
  // leaves the map as it was.
  const auto first = points.front();
  ASSERT_EQ(first.x, 4);
  ASSERT_TRUE(fixture_map_pixel(first.x, first.y));
  EXPECT_TRUE(pixel(first.x, first.y));
}

TEST_F(MapTest, MarksOfStationsAtTheDateLine) {
  struct Case {
    float lon_deg;
    int mark_x, offset_x;
  };
  // Whole degrees brought into 0..360: 180 and -180 both at column 4; the
  // offset end of 180.04 taken as -179.96 at column 632.
  const Case cases[] = {{180.0f, 4, 632}, {-180.0f, 4, 632}, {0.0f, 318, 318}, {-3.7f, 325, 325}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lon_deg);
    start_with_map("");
    MufSession s = computed_session(20.0f, c.lon_deg, 40.7f, 74.0f, 12.0f, 15.0f, 100.0f);
    muf::draw_map_screen(con(), s);
    const int y = propagation::marker_row(20.0f);
    EXPECT_EQ(propagation::marker_column(s.lon_local_whole_deg), c.mark_x);
    EXPECT_TRUE(pixel(c.mark_x + 10, y));
    EXPECT_TRUE(pixel(c.mark_x + 2, y));
    EXPECT_EQ(propagation::map_column(s.path_ends.lon_local_deg), c.offset_x);
    EXPECT_TRUE(pixel(c.offset_x - 10, propagation::map_row(s.path_ends.lat_local_deg)));
    TearDown();
  }
}

TEST_F(MapTest, HighActivityMovesTheClassLine) {
  start_with_map("");
  MufSession s = example_session();
  s.wolf = 210.0f;
  s.activity_class = "MUY ALTA Posibles Bloqueos";
  muf::draw_map_screen(con(), s);
  EXPECT_EQ(row_text(23, 23, 34), "PROPAG. MUY ALTA Posibles Bloqueos");
}

TEST_F(MapTest, MissingPictureLeavesTheMapBlack) {
  start("");
  MufSession s = example_session();
  muf::draw_map_screen(con(), s);
  EXPECT_EQ(row_text(1, 21, 40), " C I R C U I T O  y  L I N E A  G R I S ");
  EXPECT_FALSE(pixel(300, 120));
  EXPECT_TRUE(pixel(propagation::marker_column(74.0f) + 10, propagation::marker_row(41.0f)));
}

TEST_F(MapTest, SecondDrawingPutsTheStoredMapBack) {
  start_with_map("");
  MufSession s = example_session();
  muf::draw_map_screen(con(), s);
  // The picture file goes away; the next drawing does not need it.
  std::filesystem::remove(dir_ / "MAPA.MUF");
  s.trace_pass = false;
  muf::draw_map_screen(con(), s);
  EXPECT_TRUE(pixel(300, 100));
}

// After the computation the circuit map stays on the screen for 1.5 s before
// the chart covers it, a pause that asks for no key.
TEST_F(MapTest, CircuitMapIsShownForASecondAndAHalfBeforeTheChart) {
  start_with_map("<dump chart>");
  MufSession s = example_session();
  EXPECT_THROW(muf::computation(con(), s), console::ProgramEnd);
  const auto long_pauses = display_->pauses_of_at_least(std::chrono::milliseconds(1000));
  ASSERT_EQ(long_pauses.size(), 1u);
  EXPECT_EQ(long_pauses[0].duration, std::chrono::milliseconds(1500));
  EXPECT_EQ(long_pauses[0].row(1).substr(20, 40), " C I R C U I T O  y  L I N E A  G R I S ");
  EXPECT_EQ(long_pauses[0].row(21).substr(31, 23), "Fecha: 15 de DICIEMBRE.");
  // The first key the program asks for is the chart's: the dump is of the chart.
  EXPECT_EQ(dumped_text("chart").at(1, 1, 4), "Dia:");
}

// The map, the chart of the computation and the chart snapshot, as the
// program has them when F1 is pressed.
class PanelTest : public MapTest {
 protected:
  MufSession chart_session() {
    MufSession s = example_session();
    muf::draw_map_screen(con(), s);
    muf::read_clock_hour(con(), s);
    muf::draw_chart(con(), s);
    muf::compute_sun_times(con(), s);
    return s;
  }
};

TEST_F(PanelTest, PanelTextsAndReturnBringsBackExactlyTheChart) {
  start_with_map("<idle 2><dump panel>\r");
  MufSession s = chart_session();
  const auto chart = memory();
  muf::show_circuit_panel(con(), s);
  EXPECT_EQ(memory(), chart);
  EXPECT_FALSE(s.map_loaded);

  const TextDump panel = dumped_text("panel");
  // Centred: w = floor((1 + 14 + 24) / 2) = 19.
  EXPECT_EQ(panel.at(21, 21, 37), "Desde: EA4  Hasta: K - ESTADOS UNIDOS");
  const long dist = muf::distance_km(s);
  const std::string circuit = text::format_template(" Rumbo: ### - Dist.: ##### Kms. <F/s ##>",
                                                    {static_cast<float>(muf::azimuth_deg(s)), static_cast<float>(dist),
                                                     static_cast<float>(muf::f_hops(dist))}) +
                              " Paso CORTO  ";
  EXPECT_EQ(panel.at(22, 15, static_cast<int>(circuit.size())), circuit);
  EXPECT_EQ(circuit.substr(0, 13), " Rumbo: 295 -");
  EXPECT_EQ(muf::f_hops(dist), 2);
  EXPECT_EQ(panel.at(24, 22, 36), " PULSA RETURN PARA CAMBIAR PANTALLA ");
  EXPECT_EQ(panel.at(20, 14, 8), "15/12/94");
  EXPECT_EQ(panel.at(20, 60, 8), "13:30:00");
  EXPECT_EQ(panel.at(20, 3, 6), "en EA4");
  EXPECT_EQ(panel.at(20, 70, 4), "en K");
  EXPECT_EQ(panel.at(24, 3, 9), "   UTC   ");
  auto hhmm = [](float h, float m, const char* pattern) { return text::format_template(pattern, {h, std::floor(m)}); };
  EXPECT_EQ(panel.at(22, 3, 8), "☻" + hhmm(s.sun_local.rise_hour, s.sun_local.rise_min, " ##:## "));
  EXPECT_EQ(panel.at(23, 3, 9), "☺" + hhmm(s.sun_local.set_hour, s.sun_local.set_min, " ##:##  "));
  EXPECT_EQ(panel.at(22, 70, 8), "☻" + hhmm(s.sun_dx.rise_hour, s.sun_dx.rise_min, " ##:## "));
  EXPECT_EQ(panel.at(23, 20, 34), text::format_template("      < MUF:## - FOT:## - LUF:## >",
                                                        {s.chart_muf[14], s.chart_fot[14], s.chart_luf[14]}));
  save_picture("chart_after_panel");
}

// A station line shorter than the map's date under it leaves no tail of the
// date: the field between the panel dividers holds the line alone.
TEST_F(PanelTest, StationLinesOfTheMapAndThePanelDrawnOverThem) {
  struct Case {
    const char* why;
    void (*change)(MufSession&);
    int map_row, map_column;  // a text of the map before the panel
    const char* map_text;
    int panel_row, panel_column, panel_cells;  // the panel's dump
    std::string panel_text;
  };
  const Case cases[] = {
      // Centred: w = floor((3 + 5 + 24) / 2) = 16, from column 24 to 53.
      {"the station line blanks the rest of its field",
       [](MufSession& s) {
         s.dx_name = "KH6";
         s.dx_locality = text::cp("Hawái");
       },
       21, 32, "Fecha: 15 de DICIEMBRE.", 21, 14, 54,
       std::string(10, ' ') + "Desde: EA4  Hasta: KH6 - Hawái" + std::string(14, ' ')},
      // A long call sign runs across the divider at x = 100 (column 13); the
      // sunrise covers columns 3-10, the rest of the call stays on the map.
      {"the text of the map reads the same where a line crosses it",
       [](MufSession& s) { s.local_call = "EA4XX/QRPXYZ"; }, 22, 3, "EA4XX/QRPXYZ", 22, 11, 4, "PXYZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    start_with_map("<idle 2><dump panel>\r");
    MufSession s = example_session();
    c.change(s);
    muf::draw_map_screen(con(), s);
    EXPECT_EQ(row_text(c.map_row, c.map_column, static_cast<int>(std::string(c.map_text).size())), c.map_text);
    muf::read_clock_hour(con(), s);
    muf::draw_chart(con(), s);
    muf::compute_sun_times(con(), s);
    muf::show_circuit_panel(con(), s);
    EXPECT_EQ(dumped_text("panel").at(c.panel_row, c.panel_column, c.panel_cells), c.panel_text);
    TearDown();
  }
}

TEST_F(PanelTest, MinutesOfOneDigitHaveABlankInFront) {
  start_with_map("<idle 2><dump panel>\r");
  MufSession s = chart_session();
  s.sun_local = {6.0f, 5.7f, 17.0f, 45.2f};
  s.sun_dx = {12.0f, 0.0f, 21.0f, 9.9f};
  muf::show_circuit_panel(con(), s);
  const TextDump panel = dumped_text("panel");
  EXPECT_EQ(panel.at(22, 3, 8), "☻  6: 5 ");
  EXPECT_EQ(panel.at(23, 3, 9), "☺ 17:45  ");
  EXPECT_EQ(panel.at(22, 70, 8), "☻ 12: 0 ");
  EXPECT_EQ(panel.at(23, 70, 9), "☺ 21: 9  ");
}

TEST_F(PanelTest, GreyLineFollowsTheClockEveryTenMinutes) {
  start_with_map("<idle 2><dump before><wait 600><idle 3><dump after>\r");
  MufSession s = chart_session();
  const auto chart = memory();
  muf::show_circuit_panel(con(), s);
  EXPECT_EQ(memory(), chart);

  const auto before = dumped_pixels("before");
  const auto after = dumped_pixels("after");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  // The panel again, with the clock ten minutes on.
  EXPECT_EQ(dumped_text("before").at(20, 60, 8), "13:30:00");
  EXPECT_EQ(dumped_text("after").at(20, 60, 8), "13:40:00");
  EXPECT_EQ(dumped_text("after").at(24, 22, 36), " PULSA RETURN PARA CAMBIAR PANTALLA ");

  // Every pixel that changed lies next to one of the two grey lines or the
  // suns that go with them; the path did not move.
  const auto line_then = terminator_points(12.0f, 15.0f, 13.0f, 30.0f);
  const auto line_now = terminator_points(12.0f, 15.0f, 13.0f, 40.0f);
  auto near_a_line = [&](int x, int y) {
    for (const auto* line : {&line_then, &line_now}) {
      const auto sun = line->back();
      if (std::abs(x - sun.x) <= 9 && std::abs(y - sun.y) <= 5) return true;
      for (std::size_t i = 0; i + 2 < line->size(); ++i) {
        const auto a = (*line)[i], b = (*line)[i + 1];
        if (x >= std::min(a.x, b.x) - 1 && x <= std::max(a.x, b.x) + 1 && y >= std::min(a.y, b.y) - 1 &&
            y <= std::max(a.y, b.y) + 1)
          return true;
      }
    }
    return false;
  };
  int changed = 0, stray = 0;
  for (int y = 0; y < 134; ++y)
    for (int x = 0; x < 640; ++x)
      if (dumped_pixel(before, x, y) != dumped_pixel(after, x, y)) {
        ++changed;
        if (!near_a_line(x, y)) {
          ++stray;
          ADD_FAILURE() << "changed away from the grey lines at " << x << "," << y;
        }
      }
  EXPECT_GT(changed, 50);
  EXPECT_EQ(stray, 0);
}

TEST_F(MapTest, SunMarkStandsAtTheSubsolarPoint) {
  start_with_map("", "12-15-1994 12:00:00");
  MufSession s = example_session();
  muf::draw_map_screen(con(), s);
  const auto sun = muf::subsolar_point(s.sun.declination_deg, s.subsolar_lon_deg);
  // Noon at Greenwich, mid December: near Greenwich, some 23 degrees south.
  EXPECT_NEAR(sun.x, 318, 6);
  EXPECT_EQ(sun.y, propagation::map_row(s.sun.declination_deg));
  EXPECT_GT(sun.y, 80);
  // The ring's ends and the horizontal rays (on "sea": shown lit).
  EXPECT_TRUE(pixel(sun.x + 3, sun.y) != fixture_map_pixel(sun.x + 3, sun.y));
  EXPECT_TRUE(pixel(sun.x - 7, sun.y) != fixture_map_pixel(sun.x - 7, sun.y));
  EXPECT_TRUE(pixel(sun.x + 7, sun.y) != fixture_map_pixel(sun.x + 7, sun.y));
  EXPECT_TRUE(pixel(sun.x, sun.y) == fixture_map_pixel(sun.x, sun.y));
}

}  // namespace
}  // namespace soltraza::muf_screens_test
