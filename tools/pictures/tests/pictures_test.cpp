// The pictures supplied in data/: screen-image files of their mode, maps in
// the programs' projection, the help screen's free corner, and previews that
// are the dumps of the files as loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/display/dump.h"
#include "common/screen/image_file.h"
#include "common/testing/headless_run.h"
#include "common/text/cp437.h"
#include "propagation/great_circle.h"
#include "tools/pictures/pictures.h"

namespace soltraza::pictures {
namespace {

namespace fs = std::filesystem;
using screen::Mode;
using screen::Screen;

// The tests that use this folder check the picture files as they stand in the source tree, so a
// change to the drawing code shows up there only once the files are written again.
const fs::path data_dir = fs::path(SOLTRAZA_SOURCE_DIR) / "data";

// A file that cannot be opened gives an empty vector rather than an error, so a missing picture
// first shows as a failed size check.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture as a program shows it: loaded into its mode, light grey.
Screen loaded(const std::string& name, Mode mode) {
  Screen s;
  // Same mode, colour and loading order as write_picture in make_pictures.cpp uses for its
  // previews; the dump comparison below relies on the two staying alike.
  s.set_mode(mode, 80);
  s.set_display_colour(7);
  screen::load_image_bytes(s, file_bytes(data_dir / name));
  return s;
}

// Searches the inclusive window of 2dx+1 by 2dy+1 pixels around the point, so 2 and 1 give 5 by 3.
// Nothing is clipped here: callers pick points whose window lies on the screen.
bool any_pixel_near(const Screen& s, int x, int y, int dx, int dy) {
  for (int j = y - dy; j <= y + dy; ++j)
    for (int i = x - dx; i <= x + dx; ++i)
      if (s.pixel(i, j)) return true;
  return false;
}

struct Picture {
  const char* name;
  Mode mode;
  std::uint16_t length;
};
const Picture pictures[] = {
    {"MAPA.MUF", Mode::graphics, 16384},
    {"mapab.pic", Mode::graphics, 16384},
    {"MUF.PRE", Mode::graphics, 16384},
    {"MUF.hlp", Mode::text, 4000},
};

TEST(SuppliedPictures, AreScreenImagesOfVideoMemory) {
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    const auto bytes = file_bytes(data_dir / p.name);
    // Seven header bytes come before the image data. The assertion ends the test on a short file,
    // before the header is indexed.
    ASSERT_EQ(bytes.size(), 7u + p.length);
    EXPECT_EQ(bytes[0], 0xFD);
    // Header words are stored low byte first: a length of 4000 (0x0FA0) is the bytes A0 0F.
    EXPECT_EQ(bytes[1] | bytes[2] << 8, 0xB800);  // segment
    EXPECT_EQ(bytes[3] | bytes[4] << 8, 0);       // offset
    EXPECT_EQ(bytes[5] | bytes[6] << 8, p.length);
  }
}

TEST(SuppliedPictures, MapsShowCoastsInTheProjectionAndLeaveThePanelsFree) {
  // Points of the coasts (east longitude, latitude) and of the open sea.
  struct Place {
    const char* name;
    float lon_east_deg, lat_deg;
  };
  const Place coasts[] = {
      {"Cape Agulhas", 20.0f, -34.8f}, {"Strait of Gibraltar", -5.6f, 36.0f}, {"Tierra del Fuego", -67.3f, -55.9f},
      {"Florida", -80.9f, 25.1f},      {"Cape York", 142.5f, -10.7f},         {"Cape Comorin", 77.5f, 8.1f},
  };
  const Place seas[] = {
      {"Pacific", -150.0f, 0.0f},
      {"South Atlantic", -20.0f, -30.0f},
      {"Indian Ocean", 80.0f, -30.0f},
      {"North Atlantic", -40.0f, 35.0f},
  };
  for (const char* name : {"MAPA.MUF", "mapab.pic"}) {
    SCOPED_TRACE(name);
    const Screen s = loaded(name, Mode::graphics);
    for (const auto& c : coasts) {
      SCOPED_TRACE(c.name);
      // The longitude changes sign because map_column counts west as positive. Cape Agulhas, 20
      // east, lands near column 353, row 91.
      EXPECT_TRUE(any_pixel_near(s, propagation::map_column(-c.lon_east_deg), propagation::map_row(c.lat_deg), 2, 1));
    }
    for (const auto& c : seas) {
      SCOPED_TRACE(c.name);
      // The window is wider than for the coasts, 13 by 7 pixels, so that open sea means a clear
      // margin and not just one dark pixel.
      EXPECT_FALSE(any_pixel_near(s, propagation::map_column(-c.lon_east_deg), propagation::map_row(c.lat_deg), 6, 3));
    }
    // Nothing outside the map: the rows of the panels, the edge columns.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x)
        if (s.pixel(x, y)) {
          // An assertion rather than an expectation: the first stray pixel ends the test instead
          // of reporting thousands.
          ASSERT_TRUE(y >= 2 && y <= 130 && x >= 4 && x <= 632) << x << "," << y;
        }
    // No cut lines of the data: no line along the South Pole's row or the
    // 180th meridian.
    int south_row = 0, west_edge = 0, east_edge = 0;
    for (int x = 0; x < 640; ++x) south_row += s.pixel(x, 130);
    for (int y = 0; y < 200; ++y) {
      west_edge += s.pixel(4, y);
      east_edge += s.pixel(632, y);
    }
    // A cut line along the pole would light up to 629 pixels of this row, and one along the 180th
    // meridian up to 129 of its column; the limits still let a few coast pixels touch the edges.
    EXPECT_LT(south_row, 10);
    EXPECT_LT(west_edge, 20);
    EXPECT_LT(east_edge, 20);
  }
}

TEST(SuppliedPictures, HelpLeavesTheProgramsLinesFreeAndNamesTheMenuKeys) {
  const Screen s = loaded("MUF.hlp", Mode::text);
  for (int row = help_program_first_row; row <= help_program_last_row; ++row)
    for (int col = help_program_first_col; col <= 80; ++col) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
      EXPECT_EQ(s.char_at(row, col), ' ');
    }
  std::string all;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) all += static_cast<char>(s.char_at(row, col));
    // The line break keeps a key from matching across the end of one row and the start of the
    // next.
    all += '\n';
  }
  // Every key of the chart menu and of the map stands as a word of its own.
  for (const char* key : {"I", "C", "L", "T", "O", "F", "M", "Q", "R", "v", "<", "#", "F1", "F10", "H", "W", "Esc"}) {
    SCOPED_TRACE(key);
    // The blanks on both sides keep F1 from being found in F10. The search covers the whole
    // screen, so it shows that the key is named somewhere, not that it stands beside its
    // description.
    const std::string word = std::string(" ") + key + " ";
    EXPECT_NE(all.find(word), std::string::npos);
  }
}

TEST(SuppliedPictures, PreviewsAreTheDumpsOfTheFiles) {
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    const Screen s = loaded(p.name, p.mode);
    const fs::path previews = data_dir / "previews";
    EXPECT_EQ(testing::compare_golden(display::text_dump(s, 0), previews / (std::string(p.name) + ".txt")), "");
    if (p.mode == Mode::graphics) {
      EXPECT_EQ(testing::compare_golden(display::pbm_image(s), previews / (std::string(p.name) + ".pbm")), "");
    }
    // Only the presence of the PNG is checked; its contents are not compared.
    EXPECT_TRUE(fs::exists(previews / (std::string(p.name) + ".png")));
  }
}

TEST(WorldMap, CoastlinePointsLandOnTheirMapPixels) {
  struct Case {
    Coastline line;
    // The complete set of lit pixels, each listed once, since their number is compared too.
    std::vector<std::pair<int, int>> pixels;
  };
  // By the map's scale, 314 columns for 180 degrees, 10 east is 318 + 17.4, column 335, and 12
  // east is 338.9, column 339. The first case has two equal points and must light a single pixel.
  const Case cases[] = {
      {{{0.0f, 0.0f}, {0.0f, 0.0f}}, {{318, 66}}},
      {{{-180.0f, 90.0f}, {-180.0f, 89.0f}}, {{4, 2}, {4, 3}}},
      {{{180.0f, -90.0f}, {179.0f, -90.0f}}, {{632, 130}, {630, 130}, {631, 130}}},
      {{{10.0f, 45.0f}, {12.0f, 45.0f}}, {{335, 34}, {336, 34}, {337, 34}, {338, 34}, {339, 34}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.front().lon_east_deg);
    Screen s;
    draw_world_map(s, {c.line});
    int count = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 640; ++x) count += s.pixel(x, y);
    // The equal count together with every listed pixel being lit proves that nothing else was
    // drawn.
    EXPECT_EQ(count, static_cast<int>(c.pixels.size()));
    for (const auto& [x, y] : c.pixels) EXPECT_TRUE(s.pixel(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace soltraza::pictures
