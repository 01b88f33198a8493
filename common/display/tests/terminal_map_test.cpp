// The graphics screens in a real terminal (tmux), read back cell by cell:
// orbica's map with each band class in its own colour (the classes read
// from the headless dump's pixels by the tiles' places and patterns, the
// colours mapped through xterm's standard palette), the title's words as
// text, text one cell a character in a large terminal, 40 columns on black.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "common/display/tests/standard_palette.h"
#include "common/screen/font8x8.h"
#include "common/testing/headless_run.h"
#include "common/testing/tmux_pane.h"
#include "tools/pictures/pictures.h"

namespace soltraza::display {
namespace {

namespace fs = std::filesystem;
using ::soltraza::testing::have_tmux;
using ::soltraza::testing::PaneCell;
using ::soltraza::testing::TmuxPane;

const fs::path bin = SOLTRAZA_BIN_DIR;
const fs::path data = fs::path(SOLTRAZA_SOURCE_DIR) / "data";
const std::string clock_variables = "SOLTRAZA_DISPLAY=terminal SOLTRAZA_CLOCK='12-21-1994 10:00:00'";

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The band classes of the map, as orbica shades them: nothing, then the
// 40, 20, 15 and 10 m bands (colons, light, medium and full shade).
enum Band { no_band, band40, band20, band15, band10 };
constexpr int bands = 5;

// The colours of the classes as README and the guide give them, in a
// 256-colour terminal and in a terminal of xterm's 16.
struct Palette {
  const char* term;
  std::array<std::uint32_t, bands> colours;
};
constexpr Palette palettes[] = {
    {"xterm-256color", {0x000000, 0x005FD7, 0x00AFD7, 0xFFAF00, 0xFFFFFF}},
    {"xterm", {0x000000, 0x0000EE, 0x00CDCD, 0xCDCD00, 0xE5E5E5}},
};

// 640 x 200 pixels, one bit each.
struct Pixels {
  std::vector<bool> lit = std::vector<bool>(640 * 200, false);
  bool at(int x, int y) const {
    return x >= 0 && x < 640 && y >= 0 && y < 200 && lit[static_cast<std::size_t>(y * 640 + x)];
  }
};

Pixels pixels_of_pbm(const std::string& pbm) {
  Pixels p;
  const std::size_t header = std::string("P4\n640 200\n").size();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      p.lit[static_cast<std::size_t>(y * 640 + x)] =
          (static_cast<unsigned char>(pbm[header + static_cast<std::size_t>(y * 80 + x / 8)]) >> (7 - x % 8)) & 1;
  return p;
}

// A screen image: a 7-byte header, then video memory (row y at
// (y mod 2) x 8192 + (y div 2) x 80).
Pixels pixels_of_picture(const std::string& image) {
  Pixels p;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::size_t at = 7 + static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + x / 8);
      p.lit[static_cast<std::size_t>(y * 640 + x)] =
          at < image.size() && ((static_cast<unsigned char>(image[at]) >> (7 - x % 8)) & 1);
    }
  return p;
}

// The class of every pixel of the map: each cell of the grid is a tile of
// 26 x 11 pixels (11 x 11 at the two edges) at the place the map program
// puts it, and its class is the one whose pattern, put on the map picture
// (OR; the full block XOR), is nearest the dump's pixels there. Later tiles
// cover earlier ones where they meet. Also where the patterns light their
// pixels (a coastline under one of them is not seen there).
std::vector<int> classes_of_map(const Pixels& dump, const Pixels& map, Pixels* patterns = nullptr) {
  std::vector<int> classes(640 * 200, no_band);
  const std::array<std::uint8_t, bands> glyphs{0, ':', 176, 177, 219};
  for (int row = 0; row < 12; ++row) {
    const float lat = -89.99f + 15.0f * static_cast<float>(row);
    const int y0 = static_cast<int>(std::lround((90.0f - lat) * 0.7111f - 4.0f));
    for (int col = 0; col < 25; ++col) {
      const float lon = 180.0f - 15.0f * static_cast<float>(col);
      int x0 = 0, width = 26;
      if (col == 0) {
        x0 = 7;
        width = 11;
      } else if (col == 24) {
        x0 = 619;
        width = 11;
      } else {
        const float east = lon < 0 ? lon + 360.0f : lon;
        x0 = static_cast<int>(std::floor((east > 180.0f ? 946.0f : 318.0f) - 1.7444f * east)) - 12;
      }
      int best = no_band, best_wrong = 1 << 30;
      for (int band = 0; band < bands; ++band) {
        int wrong = 0;
        // Its first and last rows may be shared with the tiles above and below.
        for (int dy = 1; dy < 10; ++dy)
          for (int dx = 0; dx < width; ++dx) {
            const int x = x0 + dx, y = y0 + dy;
            const bool pattern =
                band != no_band &&
                ((screen::glyph(glyphs[static_cast<std::size_t>(band)])[static_cast<std::size_t>(dy % 8)] >>
                  (7 - dx % 8)) &
                 1);
            const bool expected = band == band10 ? !map.at(x, y) : (map.at(x, y) || pattern);
            wrong += expected != dump.at(x, y);
          }
        if (wrong < best_wrong) {
          best = band;
          best_wrong = wrong;
        }
      }
      for (int dy = 0; dy < 11; ++dy)
        for (int dx = 0; dx < width; ++dx)
          if (x0 + dx >= 0 && x0 + dx < 640 && y0 + dy < 200) {
            const auto at = static_cast<std::size_t>((y0 + dy) * 640 + x0 + dx);
            classes[at] = best;
            if (patterns)
              patterns->lit[at] =
                  best != no_band && best != band10 &&
                  ((screen::glyph(glyphs[static_cast<std::size_t>(best)])[static_cast<std::size_t>(dy % 8)] >>
                    (7 - dx % 8)) &
                   1);
          }
    }
  }
  return classes;
}

// The class of most of the pixels of a character cell (1-based), or -1
// where two classes hold as many.
int cell_class(const std::vector<int>& classes, int row, int col) {
  std::array<int, bands> count{};
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx)
      ++count[static_cast<std::size_t>(
          classes[static_cast<std::size_t>(((row - 1) * 8 + dy) * 640 + (col - 1) * 8 + dx)])];
  int best = 0;
  for (int b = 1; b < bands; ++b)
    if (count[static_cast<std::size_t>(b)] > count[static_cast<std::size_t>(best)]) best = b;
  for (int b = 0; b < bands; ++b)
    if (b != best && count[static_cast<std::size_t>(b)] == count[static_cast<std::size_t>(best)]) return -1;
  return best;
}

bool braille_or_block(const std::string& utf8) {
  if (utf8.size() != 3) return false;
  const auto a = static_cast<unsigned char>(utf8[0]), b = static_cast<unsigned char>(utf8[1]);
  return (a == 0xE2 && b >= 0xA0 && b <= 0xA3) ||
         (a == 0xE2 && b == 0x96 && static_cast<unsigned char>(utf8[2]) >= 0x80 &&
          static_cast<unsigned char>(utf8[2]) <= 0x9F);
}

std::string row_text(const std::vector<PaneCell>& row) {
  std::string s;
  for (const auto& cell : row) s += cell.ch;
  return s;
}

void put_orbica_files(::soltraza::testing::HeadlessSession& session) {
  session.put_file("QTH.DAT", "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
  session.put_file("WOLF", "F150,12-21-1994\r\n");
  session.put_file("mapab.pic", file_text(data / "mapab.pic"));
}

void check_map_in_tmux(const std::string& hour, const std::string& flux);

TEST(TerminalMap, EachBandOfOrbicasMapHasItsOwnColourAndTheCoastsAreDrawnOverIt) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  // The maps of 21 December at 10 UTC with a flux of 150 (no 10 m band) and
  // at 13 UTC with 250 (the 10 m band over most of the day side).
  for (const auto& [hour, flux] : std::vector<std::pair<std::string, std::string>>{{"10", "F150"}, {"13", "F250"}}) {
    SCOPED_TRACE(hour + " UTC " + flux);
    check_map_in_tmux(hour, flux);
  }
}

void check_map_in_tmux(const std::string& hour, const std::string& flux) {
  ::soltraza::testing::HeadlessSession headless("orbica");
  put_orbica_files(headless);
  ASSERT_EQ(headless.run("\n12\n21\n" + hour + "\n1\n" + flux + "\n<dump map>"), 0) << headless.error_output();
  const Pixels map = pixels_of_picture(file_text(data / "mapab.pic"));
  const Pixels dump = pixels_of_pbm(headless.dump_file("map.pbm"));
  Pixels patterns;
  const std::vector<int> classes = classes_of_map(dump, map, &patterns);
  std::array<int, bands> cells_of{};
  for (int r = 1; r <= 17; ++r)
    for (int c = 1; c <= 80; ++c)
      if (const int b = cell_class(classes, r, c); b >= 0) ++cells_of[static_cast<std::size_t>(b)];
  // The map holds three of the bands at least (the test means something).
  EXPECT_GE(std::count_if(cells_of.begin() + 1, cells_of.end(), [](int n) { return n > 20; }), 3);

  for (const Palette& palette : palettes)
    for (const int rows : {25, 24}) {
      SCOPED_TRACE(std::string(palette.term) + " 80 x " + std::to_string(rows));
      ::soltraza::testing::HeadlessSession folder("orbica");
      put_orbica_files(folder);
      TmuxPane pane(folder.work_dir(), bin / "orbica", clock_variables, false, 80, rows, palette.term);
      ASSERT_TRUE(pane.wait_for_text("INDICATIVO LOCAL"));
      pane.keys("Enter 12 Enter 21 Enter " + hour + " Enter 1 Enter " + flux + " Enter");
      ASSERT_TRUE(pane.wait_for_text("Esc ?"));
      const auto cells = pane.cells();
      // The blank bottom row is the one left out of 24.
      ASSERT_NE(row_text(cells[19]).find("BANDAS  RECOMENDADAS"), std::string::npos) << row_text(cells[19]);

      int counted = 0, right = 0, coast = 0, coast_drawn = 0;
      std::string coast_lost;
      std::map<std::string, std::string> wrong;  // class/shown colour: the cells
      for (int r = 1; r <= 17; ++r)
        for (int c = 1; c <= 80; ++c) {
          const int band = cell_class(classes, r, c);
          const auto& row = cells[static_cast<std::size_t>(r - 1)];
          const PaneCell cell = c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : PaneCell{};
          // Text printed over the map (its title) is text.
          if (band < 0 || headless.dump("map").at(r, c, 1) != " ") continue;
          ++counted;
          const bool same = testing::shown_background(cell) == palette.colours[static_cast<std::size_t>(band)];
          right += same;
          if (!same)
            wrong[std::to_string(band) + "/" + std::to_string(testing::shown_background(cell))] +=
                " " + std::to_string(r) + "," + std::to_string(c);
          // A cell a coastline crosses (three pixels of it or more that can
          // be seen: not under text, not where a pattern lights the pixel
          // anyway) shows it.
          int coast_pixels = 0;
          for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx) {
              const int x = (c - 1) * 8 + dx, y = (r - 1) * 8 + dy;
              coast_pixels += map.at(x, y) && !patterns.at(x, y) && dump.at(x, y) == (band != band10);
            }
          if (coast_pixels >= 3) {
            ++coast;
            coast_drawn += braille_or_block(cell.ch);
            if (!braille_or_block(cell.ch)) coast_lost += " " + std::to_string(r) + "," + std::to_string(c);
          }
        }
      std::string wrongs;
      for (const auto& [what, where] : wrong) wrongs += what + ":" + where + "  ";
      EXPECT_GE(right * 100, counted * 98) << right << " of " << counted << " cells in their class's colour; "
                                           << "class/shown: " << wrongs;
      EXPECT_GE(coast_drawn * 100, coast * 98)
          << coast_drawn << " of " << coast << " coastline cells drawn; not:" << coast_lost;

      // The legend: each label on its band's colour, beside a piece of it.
      const auto legend = cells[21];
      for (const auto& [col, band] : std::vector<std::pair<int, int>>{{7, band10},
                                                                      {8, band10},
                                                                      {9, band10},
                                                                      {11, band15},
                                                                      {12, band15},
                                                                      {13, band15},
                                                                      {15, band20},
                                                                      {16, band20},
                                                                      {17, band20},
                                                                      {19, band40},
                                                                      {20, band40},
                                                                      {21, band40},
                                                                      {22, band40}})
        EXPECT_EQ(testing::shown_background(legend[static_cast<std::size_t>(col - 1)]),
                  palette.colours[static_cast<std::size_t>(band)])
            << "legend column " << col;
      EXPECT_NE(row_text(legend).find("10"), std::string::npos);
      EXPECT_NE(row_text(legend).find(":40:"), std::string::npos);
      pane.keys("Escape");
      ASSERT_TRUE(pane.wait_for_text("pane-done"));
      EXPECT_EQ(pane.mode_after(), pane.mode_before());
    }
}

TEST(TerminalMap, TheTitlesWordsAreTextIn24Rows) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("muf");
  for (const char* name : {"MUF.PRE", "MUF.hlp", "LATLONG", "QTH.DAT", "WOLF"})
    folder.put_file(name, file_text(data / name));
  TmuxPane pane(folder.work_dir(), bin / "muf", clock_variables, false, 80, 24);
  ASSERT_TRUE(pane.wait_for_text("OTRA TECLA"));
  const std::string shown = pane.capture();
  for (const auto& line : pictures::title_texts()) {
    SCOPED_TRACE(line.row);
    EXPECT_NE(shown.find(std::string(line.text)), std::string::npos) << shown;
  }
  // The picture has no shadings: no cell in a colour of its own but where
  // three quarters of its pixels are lit or more (a full block with lines
  // through it, light as the PC shows it). The row left out is the bottom
  // one, the frame's line.
  const Pixels picture = pixels_of_picture(file_text(data / "MUF.PRE"));
  const auto cells = pane.cells();
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      int lit = 0;
      for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx) lit += picture.at((c - 1) * 8 + dx, (r - 1) * 8 + dy);
      if (lit >= 48) continue;
      EXPECT_EQ(testing::shown_background(cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]),
                0x000000u)
          << r << "," << c;
    }
  pane.keys("q");
}

TEST(TerminalMap, TextInALargeTerminalIsOneCellACharacter) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("orbica");
  put_orbica_files(folder);
  TmuxPane pane(folder.work_dir(), bin / "orbica", clock_variables, false, 200, 60);
  ASSERT_TRUE(pane.wait_for_text("INDICATIVO LOCAL"));
  pane.keys("Enter 12 Enter 21 Enter 10 Enter 1 Enter F150 Enter");
  ASSERT_TRUE(pane.wait_for_text("Esc ?"));
  const auto rows = pane.rows();
  // The panel's rows as printed, one below the other, in the middle.
  int at = -1;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].find("BANDAS  RECOMENDADAS") != std::string::npos) at = static_cast<int>(r);
  ASSERT_EQ(at, 17 + 19) << pane.capture();
  EXPECT_NE(rows[static_cast<std::size_t>(at)].find("Dia: 21 - Mes: 12"), std::string::npos);
  EXPECT_NE(rows[static_cast<std::size_t>(at + 1)].find("PASO  CORTO"), std::string::npos);
  EXPECT_NE(rows[static_cast<std::size_t>(at + 2)].find("Nº de Wolf: 105"), std::string::npos);
  EXPECT_EQ(rows[static_cast<std::size_t>(at)].find("BANDAS"), 60u + 4u);
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
}

TEST(TerminalMap, FortyColumnsAreInTheMiddleWithNothingLightAboutThem) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  ::soltraza::testing::HeadlessSession folder("fluxmean");
  TmuxPane pane(folder.work_dir(), bin / "fluxmean", clock_variables);
  ASSERT_TRUE(pane.wait_for_text("DIA   1 :   ?"));
  const auto cells = pane.cells();
  int light = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (c > 20 && c <= 60) continue;
      const auto& row = cells[static_cast<std::size_t>(r - 1)];
      // A cell left in the terminal's own colours is light on a light terminal.
      if (c > static_cast<int>(row.size())) {
        ++light;
        continue;
      }
      const PaneCell& cell = row[static_cast<std::size_t>(c - 1)];
      const bool own = cell.reverse ? cell.foreground.kind == ::soltraza::testing::PaneColour::standard
                                    : cell.background.kind == ::soltraza::testing::PaneColour::standard;
      light += own || testing::shown_background(cell) != 0x000000;
    }
  EXPECT_EQ(light, 0);
  EXPECT_NE(pane.rows()[0].find(std::string(20, ' ') + "       FLUJO SOLAR"), std::string::npos) << pane.rows()[0];
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
}

}  // namespace
}  // namespace soltraza::display
