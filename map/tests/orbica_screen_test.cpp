// orbica end to end in the headless display: the entry screens, the shaded
// map read back from the .pbm dump, and the keys of the command loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/screen/font8x8.h"
#include "common/testing/headless_run.h"
#include "map/commands.h"
#include "map/draw_map.h"
#include "propagation/cell_muf.h"
#include "propagation/great_circle.h"
#include "propagation/map_prediction.h"

namespace soltraza {
namespace {

using testing::Dump;
using testing::HeadlessSession;

// The call sign, locality, latitude and longitude that station_from_file reads, with longitude
// positive to the west. The entry code does not read the last field.
const std::string madrid_qth = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";
// A flux of 150, which the entries turn into R = 105. The tests below that compare with model_grid
// therefore pass 105 and not 150.
const std::string wolf_150 = "F150,12-21-1994\r\n";

// A world map image for the tests: black, with one "coastline" across the
// screen at pixel row 100.
std::string fixture_map() {
  std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'};
  std::string memory(16384, '\0');
  const int y = 100;
  for (int x = 0; x < 640; ++x) {
    // Screen memory keeps the even rows in the first 8192 bytes and the odd rows in the second, 80
    // bytes to a row. Row 100 is even, so its pixels start at 0 + 50 * 80 = byte 4000 and fill
    // bytes 4000 to 4079.
    const std::size_t at = static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + x / 8);
    // The leftmost pixel of a byte is its highest bit, hence the shift from 0x80.
    memory[at] = static_cast<char>(memory[at] | (0x80 >> (x % 8)));
  }
  return bytes + memory;
}

// Puts the three files in place before the program runs and hands back the same session. It puts
// no EMU file, so the entries come up in the 40 column text mode unless a test adds one.
HeadlessSession& with_files(HeadlessSession& session) {
  session.put_file("QTH.DAT", madrid_qth);
  session.put_file("WOLF", wolf_150);
  session.put_file("mapab.pic", fixture_map());
  return session;
}

// The 640 x 200 pixels of a .pbm dump.
class Pixels {
 public:
  explicit Pixels(const std::string& pbm) {
    std::istringstream in(pbm);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    // Takes the single newline that ends the header. Left in, it would count as the first pixel
    // byte and shift the whole picture by eight pixels.
    in.get();
    // The buffer iterator keeps bytes that happen to look like white space. Formatted reading
    // would drop them and move the pixels after them.
    bits_.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A full picture is 200 rows of 80 bytes, 16000 in all.
  bool present() const { return bits_.size() >= 16000; }
  // A point off the screen reads as dark, so callers may probe around a mark near an edge. Inside,
  // the pixel at x = 10, y = 1 is byte 1 * 80 + 1 = 81, bit 7 - 2 = 5.
  bool at(int x, int y) const {
    if (x < 0 || x >= 640 || y < 0 || y >= 200) return false;
    return (static_cast<unsigned char>(bits_[static_cast<std::size_t>(y * 80 + x / 8)]) >> (7 - x % 8)) & 1;
  }

 private:
  std::string bits_;
};

// The pixel of a pattern tile: the pattern text printed on two rows.
bool tile_pixel(char symbol, int dx, int dy) {
  std::uint8_t ch = 0;
  switch (symbol) {
    case '-': ch = 176; break;
    case '=': ch = 177; break;
    case '#': ch = 219; break;
    case ':':
      // Three colons are 3 * 8 = 24 pixels wide, so the last two columns of a 26 pixel tile stay
      // dark. The other patterns run on to the tile's edge.
      if (dx >= 24) return false;
      ch = 58;
      break;
    default: return false;
  }
  return (screen::font8x8[static_cast<std::size_t>(ch * 8 + dy % 8)] >> (7 - dx % 8)) & 1;
}

// The class symbol of a cell read from the screen: the pattern nearest to
// the inside of its tile ("#" 10 m, "=" 15 m, "-" 20 m, ":" 40 m, "." none).
char cell_symbol(const Pixels& px, float lat, float lon) {
  const auto place = orbica::tile_place(lat, lon);
  // The inner 24 columns of a big tile suit the colons as well as the wider patterns. The edge
  // tiles are only 11 pixels wide, and reading further would run into the next column of cells.
  const int width = place.small ? 11 : 24;
  char best = '.';
  int best_miss = 1 << 30;
  for (const char symbol : {'.', ':', '-', '=', '#'}) {
    int miss = 0;
    // Rows 0 and 10 are left out. Tiles are 11 rows high but some start only 10 rows apart, so an
    // outer row can belong to two cells at once.
    for (int dy = 1; dy <= 9; ++dy)
      for (int dx = 0; dx < width; ++dx)
        if (px.at(place.x + dx, place.y + dy) != tile_pixel(symbol, dx, dy)) ++miss;
    // The strict comparison lets the earlier symbol keep a tie, and '.' is tried first, so a tile
    // is called shaded only when a pattern fits better than black.
    if (miss < best_miss) {
      best_miss = miss;
      best = symbol;
    }
  }
  return best;
}

// Gives a band in MHz the same symbol that cell_symbol reads from the screen, so that grids from
// the model and from the picture can be compared as text. A value outside the four bands becomes
// '.', an unshaded cell.
char class_symbol(int band) {
  switch (band) {
    case 28: return '#';
    case 21: return '=';
    case 14: return '-';
    case 7: return ':';
    default: return '.';
  }
}

// The 12 x 25 grid of classes, north row first, 180 W on the left.
template <class CellFn>
std::string class_grid(CellFn&& cell) {
  // The cells are visited from south to north and, in each row, from 180 W to 180 E. The order
  // matters to model_grid, whose cells share one state. Latitudes run from -89.99 to 75.01, since
  // the next step, 90.01, ends the loop: 12 rows of 25 columns.
  std::string rows[12];
  int r = 0;
  for (float lat = -89.99f; lat <= 90.0f; lat = lat + 15.0f, ++r)
    for (float lon = 180.0f; lon >= -180.0f; lon = lon - 15.0f) rows[r] += cell(lat, lon);
  std::string out;
  // The rows were gathered from the south, so they are written backwards to put north on top. Each
  // takes 26 characters, 25 cells and a newline.
  for (int i = 11; i >= 0; --i) out += rows[i] + "\n";
  return out;
}

// The classes the cell model gives in the drawing's order for a station
// (Madrid unless told).
std::string model_grid(float month, float day, float hour, propagation::Path path, float wolf,
                       float lat_station = 40.4f, float lon_station = 3.7f) {
  // One state serves all 300 cells and goes from each call to the next, as the working values of
  // the model do within a map. A fresh state for each cell would not test the same sequence.
  propagation::CellMufState state;
  return class_grid([&](float lat, float lon) {
    propagation::CellQuery q;
    q.lat_station_deg = lat_station;
    q.lon_station_deg = lon_station;
    q.lat_cell_deg = lat;
    q.lon_cell_deg = lon;
    q.month = month;
    q.day = day;
    // The model works in local time at the station, not in UTC, so the station's longitude takes
    // part in the shading as well as its position.
    q.local_time_h = propagation::model_local_time(hour, lon_station);
    q.wolf = wolf;
    q.path = path;
    return class_symbol(propagation::muf_class(propagation::cell_muf(state, q)));
  });
}

// Near the station mark, the sun marker or the boundary a tile is not read.
std::string screen_grid(const Pixels& px) {
  // Each cell is read, also those that a mark or the boundary crosses. There the result rests on
  // cell_symbol choosing the nearest pattern.
  return class_grid([&](float lat, float lon) { return cell_symbol(px, lat, lon); });
}

std::string golden_path(const std::string& name) {
  return std::string(SOLTRAZA_SOURCE_DIR) + "/map/tests/golden/" + name;
}

// Entries from the station file: 21 December, 10 UTC, the path, F150.
std::string madrid_keys(const std::string& path) { return "\n12\n21\n10\n" + path + "\nF150\n"; }

TEST(OrbicaEntries, StationFromTheFileShowsTheDividerAndSkipsThePosition) {
  HeadlessSession session("orbica");
  with_files(session);
  // Each dump stands before the answer it belongs to, so it shows the question while the program
  // still waits for it.
  ASSERT_EQ(session.run("\n<dump month>12\n21\n10\n<dump path>1\n<dump wolf>"), 0) << session.error_output();
  const Dump d = session.dump("month");
  EXPECT_EQ(d.mode(), "text40");
  // Only typing the position by hand beeps without an error, so silence here shows that the
  // latitude question was never asked.
  EXPECT_EQ(d.beeps(), 0);
  EXPECT_EQ(d.at(1, 4, 33), " ╔══════════════════════════════╗");
  EXPECT_EQ(d.at(3, 4, 33), " ║    │  O R B I C A R T   │    ║");
  EXPECT_EQ(d.at(7, 5, 32), "╔══════════════════════════════╗");
  EXPECT_EQ(d.at(9, 9, 22), "INDICATIVO LOCAL EA4XX");
  // The template gives the latitude five places and the longitude six, so 40.4 has one blank
  // before it and 3.7 has three. The text fills columns 7 to 34, just inside the frame.
  EXPECT_EQ(d.at(11, 5, 32), "║ LATITUD 40.4  LONGITUD   3.7 ║");
  EXPECT_EQ(d.at(13, 5, 32), "╠══════════════════════════════╣");
  EXPECT_EQ(d.at(15, 14, 12), "MES (1-12)? ");
  EXPECT_EQ(d.at(22, 5, 32), "╚══════════════════════════════╝");
  EXPECT_EQ(d.at(23, 6, 30), "POR DEFECTO, DATOS DEL SISTEMA");
  // In an attribute the low digit is the text colour and the high one the background: 0x0F is
  // bright white on black, 0x07 light grey on black, and 0x1F further down bright white on blue.
  EXPECT_EQ(d.attribute(23, 6), 0x0F);
  EXPECT_EQ(d.attribute(7, 5), 0x07);
  EXPECT_EQ(d.attribute(9, 26), 0x0F);
  EXPECT_EQ(d.attribute(11, 7), 0x0F);
  EXPECT_EQ(d.attribute(11, 34), 0x0F);
  EXPECT_EQ(d.attribute(13, 5), 0x07);
  EXPECT_EQ(d.attribute(15, 14), 0x07);
  const Dump p = session.dump("path");
  EXPECT_EQ(p.at(21, 5, 32), "║ PASO CORTO <1> ò LARGO <2>?  ║");
  EXPECT_EQ(p.attribute(21, 7), 0x07);
  EXPECT_EQ(p.attribute(21, 12), 0x0F);
  EXPECT_EQ(p.attribute(21, 20), 0x0F);
  EXPECT_EQ(p.attribute(21, 22), 0x07);
  // The question mark and its blank take columns 33 and 34 after the text, which leaves the cursor
  // on column 35, the last one inside the frame.
  EXPECT_EQ(p.cursor(), "21,35");
  const Dump w = session.dump("wolf");
  // The blanks before the question also show that the path question, which began at column 7, was
  // wiped before this one was written.
  EXPECT_EQ(w.at(21, 5, 32), "║     Nùmero de WOLF ?         ║");
  EXPECT_EQ(w.at(23, 5, 32), " Si es FLUJO SOLAR  'F + valor '");
  EXPECT_EQ(w.attribute(23, 5), 0x1F);
  EXPECT_EQ(w.cursor(), "21,28");
}

TEST(OrbicaEntries, TypedStationBeepsBeforeItsLatitude) {
  HeadlessSession session("orbica");
  with_files(session);
  // 95 and -181 lie outside the ranges for latitude and longitude, so each is refused once before
  // a good answer follows.
  ASSERT_EQ(session.run("EA1ABC\n<dump lat>95\n<dump again>40\n-181\n<dump lon>-3\n<dump month>"), 0);
  const Dump lat = session.dump("lat");
  EXPECT_EQ(lat.beeps(), 1);
  EXPECT_EQ(lat.at(11, 9, 19), "Latitud  (- Sur )? ");
  EXPECT_EQ(lat.at(13, 5, 2), "║ ");  // no divider
  // The latitude beeps at each asking, so the second beep belongs to the question put again after
  // 95, not to a separate error sound.
  EXPECT_EQ(session.dump("again").beeps(), 2);
  EXPECT_EQ(session.dump("lon").beeps(), 2);  // the longitude is asked again without a beep
  EXPECT_EQ(session.dump("month").at(15, 14, 12), "MES (1-12)? ");
}

TEST(OrbicaEntries, DateAndHourFromTheClockAndTheirEdges) {
  struct Case {
    const char* keys;
    int row;
    const char* shown;  // at column 27 of the row; none when the entry is asked again
    int beeps;
  };
  // The leading empty answer takes the station from QTH.DAT, which makes no beep, so the beeps
  // counted come from refused dates and hours. In the last case 25 is refused, then 1E39 fails to
  // become a number and leaves 25 in place, which is refused a second time.
  const Case cases[] = {
      {"\n0\n<dump d>", 15, " 12 ", 0},           // month 0 on 7 December
      {"\n\n<dump d>", 15, " 12 ", 0},            // empty month
      {"\n12.5\n<dump d>", 15, nullptr, 1},       // refused, asked again
      {"\n3.5\n\n<dump d>", 17, " 7 ", 0},        // accepted; the day from the clock
      {"\n12\n32\n<dump d>", 17, nullptr, 1},     // day above 31
      {"\n12\n31\n24\n<dump d>", 17, " 32 ", 0},  // hour 24: the next day
      {"\n12\n7\n-1\n<dump d>", 19, nullptr, 1},  // a negative hour is refused
      {"\n12\n7\n24.5\n<dump d>", 19, nullptr, 1},
      {"\n12\n7\n\n<dump d>", 19, " 15 ", 0},           // the hour of the clock
      {"\n12\n7\n25\n1E39\n<dump d>", 19, nullptr, 2},  // a number beyond reading keeps the refused 25
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run(c.keys, "12-07-1994 15:42:10"), 0) << session.error_output();
    const Dump d = session.dump("d");
    if (c.shown) {
      // Numbers are shown with a blank in front, so the first digit stands at column 28 and
      // carries the bright white of a shown value.
      EXPECT_EQ(d.at(c.row, 27, static_cast<int>(testing::utf8_length(c.shown))), c.shown);
      EXPECT_EQ(d.attribute(c.row, 28), 0x0F);
    } else {
      // The three questions are ten characters long and start at column 14. With the question mark
      // and a blank they end at column 25, so the cursor of a question asked again waits at column
      // 26.
      EXPECT_EQ(d.cursor(), std::to_string(c.row) + ",26");
      EXPECT_EQ(d.at(c.row, 26, 10), std::string(10, ' '));  // the refused answer is wiped
    }
    EXPECT_EQ(d.beeps(), c.beeps);
  }
}

TEST(OrbicaEntries, SolarActivityAsWolfNumberOrFlux) {
  struct Case {
    const char* answers;
    const char* wolf_line;
    int beeps;
  };
  // A refusal means R below 1 and costs one beep. "F60" and "F" are each refused before 85 is
  // taken, which makes two beeps, and the empty answer of the last case reads the flux from the
  // WOLF file.
  const Case cases[] = {
      {"F150\n", "Nº de Wolf: 105", 0}, {"f150\n", "Nº de Wolf: 105", 0},       {"F1500\n", "Nº de Wolf: 105", 0},
      {"120\n", "Nº de Wolf: 120", 0},  {"7\n", "Nº de Wolf:   7", 0},          {"FX\n120\n", "Nº de Wolf: 120", 1},
      {"0\n7\n", "Nº de Wolf:   7", 1}, {"F60\nF\n85\n", "Nº de Wolf:  85", 2}, {"\n", "Nº de Wolf: 105", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run(std::string("\n12\n21\n10\n1\n") + c.answers + "<dump map>"), 0) << session.error_output();
    const Dump d = session.dump("map");
    EXPECT_EQ(d.mode(), "graphics");
    EXPECT_EQ(d.at(22, 33, 15), c.wolf_line);
    EXPECT_EQ(d.beeps(), c.beeps);
  }
}

TEST(OrbicaEntries, EmptyWolfAnswerShowsTheFileAndAMissingFileIsAskedAgain) {
  struct Case {
    const char* wolf;   // the file's line, nullptr: no file
    const char* shown;  // at row 21, column 27, once the question is asked again
    int beeps;
  };
  // The empty answer at the end of the script sends the program to the file. A file it cannot use
  // leaves R at 0, which is refused in the same way as a typed 0.
  const Case cases[] = {
      {"F150,12-21-1994\r\n", nullptr, 0},  // accepted: the map follows
      {"\"F150\",\"12-21-1994\"\r\n", nullptr, 0},
      {"85\r\n", nullptr, 0},
      // R = -5 and R = 0: shown, refused, wiped, asked again.
      {"F60,12-21-1994\r\n", "    ", 1},
      {"F64,12-21-1994\r\n", "    ", 1},
      {"", "    ", 1},       // empty file
      {nullptr, "    ", 1},  // no file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wolf ? c.wolf : "no file");
    HeadlessSession session("orbica");
    session.put_file("QTH.DAT", madrid_qth);
    session.put_file("mapab.pic", fixture_map());
    if (c.wolf) session.put_file("WOLF", c.wolf);
    ASSERT_EQ(session.run("\n12\n21\n10\n1\n\n<dump after>"), 0);
    const Dump d = session.dump("after");
    EXPECT_EQ(d.beeps(), c.beeps);
    if (c.shown) {
      EXPECT_EQ(d.mode(), "text40");
      // Column 27 is where the file's text is printed after an empty answer. Blanks here show that
      // the refused text was wiped before the question came back.
      EXPECT_EQ(d.at(21, 27, 4), c.shown);
      EXPECT_EQ(d.cursor(), "21,28");
    } else {
      EXPECT_EQ(d.mode(), "graphics");
    }
  }
  // The cases above check only that the map follows. This run also checks that the value from the
  // file reached the panel.
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run("\n12\n21\n10\n1\n\n<dump shown>"), 0);
  EXPECT_EQ(session.dump("shown").at(22, 33, 15), "Nº de Wolf: 105");
}

TEST(OrbicaEntries, MissingStationFileGivesZeroPosition) {
  HeadlessSession session("orbica");
  // Neither QTH.DAT nor the world map is in the folder. The failed station steps leave an empty
  // label and a position of 0, 0, which lies on the globe and is accepted, and the map is still
  // drawn.
  session.put_file("WOLF", wolf_150);
  ASSERT_EQ(session.run("\n<dump month>12\n21\n10\n1\nF150\n<dump map>"), 0);
  EXPECT_EQ(session.dump("month").at(11, 7, 28), "LATITUD  0.0  LONGITUD   0.0");
  const Dump map = session.dump("map");
  EXPECT_EQ(map.at(22, 63, 6), "Para: ");
  EXPECT_EQ(map.at(23, 63, 12), "Lati:   0.00");
}

TEST(OrbicaEntries, AStationFileOffTheGlobeIsNoStation) {
  // 1E+11 degrees west once made the map loop for ever.
  for (const char* record : {"\"EA4XX\",\"MADRID\",40.4,1E+11,0\r\n", "\"EA4XX\",\"MADRID\",-91,3.7,0\r\n"}) {
    SCOPED_TRACE(record);
    HeadlessSession session("orbica");
    with_files(session);
    // This comes after with_files so that the record takes the place of the Madrid one. The first
    // record fails on its longitude and the second on its latitude, and either one discards the
    // whole station.
    session.put_file("QTH.DAT", record);
    ASSERT_EQ(session.run("\n<dump month>12\n21\n10\n1\nF150\n<dump map>"), 0) << session.error_output();
    EXPECT_EQ(session.dump("month").at(11, 7, 28), "LATITUD  0.0  LONGITUD   0.0");
    const Dump map = session.dump("map");
    EXPECT_EQ(map.mode(), "graphics");
    EXPECT_EQ(map.at(23, 63, 12), "Lati:   0.00");
  }
}

TEST(OrbicaEntries, EmuOnDrawsTheEntriesInTheGraphicsMode) {
  struct Case {
    const char* emu;  // nullptr: no file
    const char* mode;
  };
  // Only the words "ON" and "on" are compared, so "On" leaves the text mode. The first field alone
  // is read, with its quotes taken off, so what follows the comma does not matter.
  const Case cases[] = {{"ON\r\n", "graphics"}, {"on\r\n", "graphics"}, {"\"ON\",x\r\n", "graphics"},
                        {"On\r\n", "text40"},   {"OFF\r\n", "text40"},  {"", "text40"},
                        {nullptr, "text40"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emu ? c.emu : "no file");
    HeadlessSession session("orbica");
    with_files(session);
    if (c.emu) session.put_file("EMU", c.emu);
    ASSERT_EQ(session.run("\n<dump month>"), 0);
    const Dump d = session.dump("month");
    EXPECT_EQ(d.mode(), c.mode);
    // The boxes must read the same in either mode, because the graphics mode is also set to 40
    // columns.
    EXPECT_EQ(d.at(3, 4, 33), " ║    │  O R B I C A R T   │    ║");
    EXPECT_EQ(d.at(13, 5, 32), "╠══════════════════════════════╣");
  }
}

TEST(OrbicaMap, PanelLegendAndPromptOfTheShortPath) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<dump map>"), 0) << session.error_output();
  const Dump d = session.dump("map");
  EXPECT_EQ(d.mode(), "graphics");
  EXPECT_EQ(d.at(1, 29, 24), " O R B I C A R T  v 2.5 ");
  EXPECT_EQ(d.at(20, 5, 20), "BANDAS  RECOMENDADAS");
  EXPECT_EQ(d.at(20, 60, 17), "Dia: 21 - Mes: 12");
  EXPECT_EQ(d.at(21, 33, 15), "  PASO  CORTO  ");
  EXPECT_EQ(d.at(22, 8, 15), "10  15  20 :40:");
  EXPECT_EQ(d.at(22, 33, 15), "Nº de Wolf: 105");
  // The entry was a flux, so the panel shows the 150 that was typed beside the 105 derived from
  // it.
  EXPECT_EQ(d.at(23, 33, 15), "Flujo-Solar 150");
  EXPECT_EQ(d.at(22, 63, 11), "Para: EA4XX");
  EXPECT_EQ(d.at(23, 63, 12), "Lati:  40.40");
  EXPECT_EQ(d.at(24, 63, 12), "Long:   3.70");
  EXPECT_EQ(d.at(24, 3, 24), "¿ L / W / R / H+ / Esc ?");
  EXPECT_EQ(d.at(24, 33, 15), "Hora Solar:  10");
}

TEST(OrbicaMap, OnlyPathTwoIsTheLongPath) {
  struct Case {
    const char* answer;
    const char* path;
    const char* prompt;
  };
  // The answer is compared with 2 and anything else is the short path, an empty answer too. The
  // prompt offers the letter of the path not in use, so it changes together with the panel.
  const Case cases[] = {{"1", "  PASO  CORTO  ", "¿ L /"},
                        {"3", "  PASO  CORTO  ", "¿ L /"},
                        {"0", "  PASO  CORTO  ", "¿ L /"},
                        {"", "  PASO  CORTO  ", "¿ L /"},
                        {"2", "  PASO  LARGO  ", "¿ C /"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run(madrid_keys(c.answer) + "<dump map>"), 0);
    const Dump d = session.dump("map");
    EXPECT_EQ(d.at(21, 33, 15), c.path);
    EXPECT_EQ(d.at(24, 3, 5), c.prompt);
  }
}

TEST(OrbicaMap, ShortPathCellsAreShadedByTheirBand) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<dump map>"), 0) << session.error_output();
  const Pixels px(session.dump_file("map.pbm"));
  ASSERT_TRUE(px.present());
  const std::string grid = screen_grid(px);
  // The two checks catch different faults. The model comparison fails when the drawing departs
  // from the model, while the golden file also fails when the model itself changes, since then
  // both grids would change together.
  EXPECT_EQ(grid, model_grid(12.0f, 21.0f, 10.0f, propagation::Path::short_path, 105.0f));
  EXPECT_EQ(testing::compare_golden(grid, golden_path("short_path_classes.txt")), "");
}

TEST(OrbicaMap, LongPathLeavesCellsBeyond32000KmUnshaded) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("2") + "<dump map>"), 0) << session.error_output();
  const Dump d = session.dump("map");
  EXPECT_EQ(d.at(21, 33, 15), "  PASO  LARGO  ");
  EXPECT_EQ(d.at(24, 3, 5), "¿ C /");
  const Pixels px(session.dump_file("map.pbm"));
  const std::string grid = screen_grid(px);
  EXPECT_EQ(grid, model_grid(12.0f, 21.0f, 10.0f, propagation::Path::long_path, 105.0f));
  EXPECT_EQ(testing::compare_golden(grid, golden_path("long_path_classes.txt")), "");
  // Cells whose short path is under about 5000 km have a long path over 35000 km.
  const double k = 3.14159265358979 / 180.0;
  // The row counter follows the text of the grid, whose first line is the northernmost, so the
  // latitude goes down from 75.01 here although class_grid climbs.
  int r = 0;
  std::istringstream rows(grid);
  std::string row;
  for (float lat = 75.01f; r < 12; lat -= 15.0f, ++r) {
    std::getline(rows, row);
    int c = 0;
    for (float lon = 180.0f; lon >= -180.0f; lon -= 15.0f, ++c) {
      const double cos_d =
          std::sin(40.4 * k) * std::sin(lat * k) + std::cos(40.4 * k) * std::cos(lat * k) * std::cos((lon - 3.7) * k);
      const double short_km = 6370.0 * std::acos(cos_d);
      // The whole circle is 2 * pi * 6370, about 40024 km. A short path under 7000 km therefore
      // has a long path above 33024 km, a good 1000 km past the limit of 32000, so cells close to
      // the limit are not judged here.
      if (short_km < 7000.0) {
        EXPECT_EQ(row[static_cast<std::size_t>(c)], '.') << lat << " " << lon;
      }
    }
  }
}

TEST(OrbicaMap, AStationFarFromGreenwichIsShadedByItsOwnDayAndNight) {
  // Tokyo at its noon (03 UTC) and at its midnight (15 UTC): the cells are
  // those of the model read at the station's time, which agrees with the
  // grey line drawn on the same map.
  for (const int hour : {3, 15}) {
    SCOPED_TRACE(hour);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run("JA1XX\n35.7\n-139.7\n12\n21\n" + std::to_string(hour) + "\n1\nF150\n<dump map>"), 0);
    const Pixels px(session.dump_file("map.pbm"));
    // The model gets the Tokyo position as well as the hour, since its local time depends on the
    // station's longitude. A map shaded with the time of Greenwich would not match at both hours.
    EXPECT_EQ(screen_grid(px), model_grid(12.0f, 21.0f, static_cast<float>(hour), propagation::Path::short_path, 105.0f,
                                          35.7f, -139.7f));
    // The number has seven places, and -139.70 fills them all, so no blank is left after the
    // colon.
    EXPECT_EQ(session.dump("map").at(24, 63, 12), "Long:-139.70");
  }
}

TEST(OrbicaMap, TenMetreCellsInvertTheMapUnderThem) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<dump map>"), 0);
  const Pixels px(session.dump_file("map.pbm"));
  const std::string grid = model_grid(12.0f, 21.0f, 10.0f, propagation::Path::short_path, 105.0f);
  // Row 100 of the fixture map crosses the cells of latitude -44.99 (tile rows 92..102).
  const std::string south_row = grid.substr(9 * 26, 25);
  int checked = 0;
  for (int c = 1; c < 24; ++c) {
    const auto place = orbica::tile_place(-44.99f, 180.0f - 15.0f * static_cast<float>(c));
    if (south_row[static_cast<std::size_t>(c)] == '#') {
      EXPECT_FALSE(px.at(place.x + 5, 100)) << c;
      ++checked;
    } else if (south_row[static_cast<std::size_t>(c)] != '.') {
      EXPECT_TRUE(px.at(place.x + 5, 100)) << c;
    }
  }
  (void)checked;
}

TEST(OrbicaMap, StationMarkAndSunMarker) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<dump map>"), 0);
  const Pixels px(session.dump_file("map.pbm"));
  // Madrid, 3.7 W: XS = round(318 - 1.7444 * 3.7) = 312, YS = round(2 + 0.7111 * 49.6) = 37.
  EXPECT_TRUE(px.at(312, 37));
  // The mark has two circles, of radius 12 and 6, and each is checked at both ends of its
  // horizontal diameter.
  EXPECT_TRUE(px.at(312 + 12, 37));
  EXPECT_TRUE(px.at(312 - 12, 37));
  EXPECT_TRUE(px.at(312 + 6, 37));
  EXPECT_TRUE(px.at(312 - 6, 37));
  // The legend's sample mark.
  EXPECT_TRUE(px.at(468, 179));
  EXPECT_TRUE(px.at(480, 179));
}

TEST(OrbicaMap, LegendTilesAreThePrintedPatterns) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<dump map>"), 0);
  const Pixels px(session.dump_file("map.pbm"));
  struct Tile {
    int x;
    char symbol;
  };
  // Rows 0, 1 and 10 of each tile lie outside its label's text cells.
  for (const Tile t : {Tile{50, '#'}, Tile{82, '='}, Tile{114, '-'}, Tile{150, ':'}}) {
    SCOPED_TRACE(t.symbol);
    // The label stands on text row 22, which covers pixel rows 168 to 175. The tile starts at 166,
    // so rows 2 to 9 of it may hold letters and only 0, 1 and 10 show the bare pattern.
    for (const int dy : {0, 1, 10}) {
      for (int dx = 0; dx < 28; ++dx) {
        // The loop goes two columns past the 26 of the tile, and those must be dark, so a tile
        // that is too wide fails as well.
        EXPECT_EQ(px.at(t.x + dx, 166 + dy), dx < 26 && tile_pixel(t.symbol, dx, dy)) << dx << "," << dy;
      }
    }
  }
  // The colons leave the two rightmost columns of their tile empty; the full block fills them.
  EXPECT_TRUE(px.at(50 + 25, 176));
  EXPECT_FALSE(px.at(150 + 24, 176) || px.at(150 + 25, 176) || px.at(150 + 24, 166) || px.at(150 + 25, 166));
}

TEST(OrbicaMap, StationMarkWhereverTheStationIs) {
  struct Case {
    const char* position;  // latitude and longitude answers
    int x, y;
    const char* lon_line;
  };
  // West longitudes are measured back from column 318: 149.9 W gives 318 - 1.7444 * 149.9 = 56.5,
  // rounded to 57. The row falls from the north pole: latitude 61.2 gives 2 + 0.7111 * 28.8 =
  // 22.5, rounded to 22.
  const Case cases[] = {
      {"0\n0\n", 318, 66, "Long:   0.00"},
      {"0\n-30.5\n", 371, 66, "Long: -30.50"},       // 30.5 E: 329.5 on the 946 side
      {"-33.9\n-151.2\n", 582, 90, "Long:-151.20"},  // 208.8: round(946 - 364.23)
      {"61.2\n149.9\n", 57, 22, "Long: 149.90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run(std::string("X\n") + c.position + "12\n21\n10\n1\nF150\n<idle 1><dump map>"), 0);
    EXPECT_EQ(session.dump("map").at(24, 63, 12), c.lon_line);
    // After a pass of the loop both circles are drawn again over the shading.
    const Pixels px(session.dump_file("map.pbm"));
    for (const int r : {6, 12}) {
      EXPECT_TRUE(px.at(c.x + r, c.y)) << r;
      EXPECT_TRUE(px.at(c.x - r, c.y)) << r;
    }
    // Pixels of the 640 x 200 screen are taller than they are wide, so the circle that reaches 12
    // columns sideways reaches only 5 rows up and down.
    EXPECT_TRUE(px.at(c.x, c.y - 5));
    EXPECT_TRUE(px.at(c.x, c.y + 5));
  }
}

// Where the sun marker of 21 December stands at a whole hour (UTC).
propagation::ScreenPoint sun_marker_of_21_december(float hour_utc) {
  propagation::SunPosition sun;
  propagation::sun_position(sun, 12.0f, 21.0f);
  propagation::GreatCircle plane;
  float minutes = 0.0f;
  const float sun_lon =
      propagation::terminator_plane(plane, sun.declination_deg, sun.equation_of_time_min, hour_utc, minutes);
  return {propagation::map_column(sun_lon), propagation::map_row(sun.declination_deg)};
}

// Whether the sun marker's rays are drawn (all four of them), or erased (none).
std::optional<bool> rays_shown(const Pixels& px, propagation::ScreenPoint sun) {
  // These are points around the marker: right, left, above and the two lower diagonals.
  const bool ends[] = {px.at(sun.x + 10, sun.y), px.at(sun.x - 10, sun.y), px.at(sun.x, sun.y - 5),
                       px.at(sun.x + 7, sun.y + 4), px.at(sun.x - 7, sun.y + 4)};
  for (const bool end : ends)
    if (end != ends[0]) return std::nullopt;
  return ends[0];
}

TEST(OrbicaKeys, SunMarkerRaysBlinkFromPassToPass) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<dump p1><idle 1><dump p2><idle 1><dump p3><idle 1><dump p4>"), 0);
  const auto sun = sun_marker_of_21_december(10.0f);
  struct Pass {
    const char* dump;
    bool rays;
  };
  // The first dump is taken before any idle pass and shows the rays as the map drawing leaves
  // them. Each pass then turns them over, starting with an erase.
  for (const Pass p : {Pass{"p1", true}, Pass{"p2", false}, Pass{"p3", true}, Pass{"p4", false}}) {
    SCOPED_TRACE(p.dump);
    EXPECT_EQ(rays_shown(Pixels(session.dump_file(std::string(p.dump) + ".pbm")), sun), p.rays);
  }
}

TEST(OrbicaKeys, TheBlinkRunsOnThroughARedrawAndStartsAgainOnlyWithARestart) {
  // Pass 1 draws the rays erased; H leaves the phase as it is, so the pass
  // after the new map draws them; one more pass erases them, and after R the
  // first pass of the new run erases them again.
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "<idle 1>H<idle 1><dump after_h><idle 1>r" + madrid_keys("1") +
                        "<idle 1><dump after_r>"),
            0);
  // H has moved the map from hour 10 to 11, so the marker must be looked for where the sun stands
  // at 11. The restart types hour 10 again, and the next check goes back to that place.
  EXPECT_EQ(rays_shown(Pixels(session.dump_file("after_h.pbm")), sun_marker_of_21_december(11.0f)), true);
  EXPECT_EQ(rays_shown(Pixels(session.dump_file("after_r.pbm")), sun_marker_of_21_december(10.0f)), false);
}

TEST(OrbicaMap, DayPastTheMonthsEndMovesIntoTheNextMonth) {
  struct Case {
    const char* keys;
    const char* date;
    const char* hour;
  };
  // April has 30 days, so 31 April becomes 1 May, and hour 24 on 30 April gets there through day
  // 31. February counts 28 days, so the 29th becomes 1 March. December has no next month to move
  // into and keeps day 32.
  const Case cases[] = {
      {"\n4\n31\n10\n1\nF150\n", "Dia:  1 - Mes:  5", "Hora Solar:  10"},
      {"\n4\n30\n10\n1\nF150\n", "Dia: 30 - Mes:  4", "Hora Solar:  10"},
      {"\n4\n30\n24\n1\nF150\n", "Dia:  1 - Mes:  5", "Hora Solar:   0"},
      {"\n12\n31\n24\n1\nF150\n", "Dia: 32 - Mes: 12", "Hora Solar:   0"},
      {"\n2\n29\n10\n1\nF150\n", "Dia:  1 - Mes:  3", "Hora Solar:  10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run(std::string(c.keys) + "<dump map>"), 0);
    const Dump d = session.dump("map");
    EXPECT_EQ(d.at(20, 60, 17), c.date);
    EXPECT_EQ(d.at(24, 33, 15), c.hour);
  }
}

TEST(OrbicaKeys, PathKeysActOnlyOnTheOtherPath) {
  HeadlessSession session("orbica");
  with_files(session);
  // The first C comes while the short path is already shown, and the second L while the long one
  // is. Both must leave the map as it was, and the keys between them show that the switch works
  // each way.
  ASSERT_EQ(session.run(madrid_keys("1") + "C<dump c>L<dump l>L<dump l2>C<dump back>"), 0);
  struct Step {
    const char* dump;
    const char* prompt;
    const char* path;
  };
  const Step steps[] = {{"c", "¿ L /", "  PASO  CORTO  "},
                        {"l", "¿ C /", "  PASO  LARGO  "},
                        {"l2", "¿ C /", "  PASO  LARGO  "},
                        {"back", "¿ L /", "  PASO  CORTO  "}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dump);
    const Dump d = session.dump(s.dump);
    EXPECT_EQ(d.at(24, 3, 5), s.prompt);
    EXPECT_EQ(d.at(21, 33, 15), s.path);
  }
}

TEST(OrbicaKeys, NextHourAndItsCarryIntoTheNextDay) {
  struct Case {
    const char* date;  // month and day answers
    const char* map;   // the date of the first map
    const char* next;  // after H
  };
  const Case cases[] = {
      {"12\n21\n", "Dia: 21 - Mes: 12", "Dia: 22 - Mes: 12"},
      {"4\n30\n", "Dia: 30 - Mes:  4", "Dia:  1 - Mes:  5"},
      {"12\n31\n", "Dia: 31 - Mes: 12", "Dia: 32 - Mes: 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    HeadlessSession session("orbica");
    with_files(session);
    // One hour after 23.5 passes midnight, so H shows hour 0 of the next day. The second key, in
    // lower case, goes on to hour 1 and must leave the date alone, which shows that the carry is
    // made once.
    ASSERT_EQ(session.run(std::string("\n") + c.date + "23.5\n1\nF150\n<dump map>H<dump next>h<dump after>"), 0);
    const Dump map = session.dump("map");
    EXPECT_EQ(map.at(24, 33, 15), "Hora Solar:  23");
    // The date before the key is checked too, so that the change seen afterwards can only come
    // from the added hour.
    EXPECT_EQ(map.at(20, 60, 17), c.map);
    const Dump next = session.dump("next");
    EXPECT_EQ(next.at(24, 33, 15), "Hora Solar:   0");
    EXPECT_EQ(next.at(20, 60, 17), c.next);
    const Dump after = session.dump("after");
    EXPECT_EQ(after.at(24, 33, 15), "Hora Solar:   1");
    EXPECT_EQ(after.at(20, 60, 17), c.next);
  }
}

TEST(OrbicaKeys, HourFromTheClockAdvancesByItself) {
  HeadlessSession session("orbica");
  with_files(session);
  // Month and day typed, the hour from the clock: the map follows the clock, no running clock.
  ASSERT_EQ(
      session.run("\n12\n21\n\n1\nF150\n<dump map><wait 120><dump next><wait 600><dump same>", "12-21-1994 10:59:00"),
      0);
  // Waiting 120 seconds takes the clock from 10:59 to 11:01, into a new hour, and a new map is
  // drawn. Another 600 seconds reach about 11:11, still the same hour, so the map must not move
  // again.
  EXPECT_EQ(session.dump("map").at(24, 33, 15), "Hora Solar:  10");
  EXPECT_EQ(session.dump("next").at(24, 33, 15), "Hora Solar:  11");
  EXPECT_EQ(session.dump("same").at(24, 33, 15), "Hora Solar:  11");
  EXPECT_EQ(testing::compare_golden(screen_grid(Pixels(session.dump_file("next.pbm"))),
                                    golden_path("short_path_classes_11h.txt")),
            "");
}

TEST(OrbicaKeys, TheClockPassingMidnightMovesTheMapToHourZeroOfTheNextDay) {
  HeadlessSession session("orbica");
  with_files(session);
  // The four empty answers take the station from the file and the month, day and hour from the
  // clock. The wait of 120 seconds goes from 23:59 to 00:01, and the day after 30 April is carried
  // to 1 May.
  ASSERT_EQ(session.run("\n\n\n\n1\nF150\n<dump map><wait 120><dump next><idle 1><dump clock>", "04-30-1994 23:59:00"),
            0);
  const Dump map = session.dump("map");
  EXPECT_EQ(map.at(24, 33, 15), "Hora Solar:  23");
  EXPECT_EQ(map.at(20, 60, 17), "Dia: 30 - Mes:  4");
  const Dump next = session.dump("next");
  EXPECT_EQ(next.at(24, 33, 15), "Hora Solar:   0");
  EXPECT_EQ(next.at(20, 60, 17), "Dia:  1 - Mes:  5");
  // The whole date still counts as the clock's: the running clock goes on.
  EXPECT_EQ(session.dump("clock").at(24, 33, 17), "Hora:  00:01:00  ");
}

TEST(OrbicaKeys, NoAdvanceAfterHOrForATypedHour) {
  struct Case {
    const char* keys;
    const char* hour;
  };
  // In each case the hour no longer belongs to the clock: H has changed it, or an answer was
  // typed. "ab" is not an empty answer, so it counts as typed and gives hour 0 instead of the
  // clock's 10.
  const Case cases[] = {
      {"\n12\n21\n\n1\nF150\nH<dump a><wait 3600><dump b>", "Hora Solar:  11"},
      {"\n12\n21\n0\n1\nF150\n<dump a><wait 3600><dump b>", "Hora Solar:   0"},
      {"\n12\n21\nab\n1\nF150\n<dump a><wait 3600><dump b>", "Hora Solar:   0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("orbica");
    with_files(session);
    ASSERT_EQ(session.run(c.keys, "12-21-1994 10:30:00"), 0);
    EXPECT_EQ(session.dump("a").at(24, 33, 15), c.hour);
    // The 3600 seconds take the clock from 10:30 to 11:30, past a full hour, so a map that still
    // followed it would have had cause to move.
    EXPECT_EQ(session.dump("b").at(24, 33, 15), c.hour);
  }
}

TEST(OrbicaKeys, RunningClockWhenTheWholeDateCameFromTheClock) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run("\n\n\n\n1\nF150\n<idle 5><dump clock><wait 7><dump later>", "12-21-1994 10:20:00"), 0);
  const Dump d = session.dump("clock");
  // Five passes of about 150 ms stay below one second, so the seconds still read 00. The wait of 7
  // seconds then shows as 07 in the later dump.
  EXPECT_EQ(d.at(24, 33, 17), "Hora:  10:20:00  ");
  EXPECT_EQ(session.dump("later").at(24, 33, 17), "Hora:  10:20:07  ");
}

TEST(OrbicaKeys, WAsksTheSolarActivityAloneAndKeepsTheRest) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("2") + "W<dump w>F200\n<dump map>"), 0);
  const Dump w = session.dump("w");
  EXPECT_EQ(w.mode(), "text40");
  // An empty top row shows that the screen was cleared and that the title box of a full restart
  // was not drawn.
  EXPECT_EQ(w.at(1, 1, 40), std::string(40, ' '));
  EXPECT_EQ(w.at(21, 11, 17), "Nùmero de WOLF ? ");
  EXPECT_EQ(w.at(23, 5, 32), " Si es FLUJO SOLAR  'F + valor '");
  const Dump map = session.dump("map");
  // The new flux of 200 gives R = 157 in place of 105. The path, date and hour checked below must
  // still be those typed at the start.
  EXPECT_EQ(map.at(22, 33, 15), "Nº de Wolf: 157");
  EXPECT_EQ(map.at(23, 33, 15), "Flujo-Solar 200");
  EXPECT_EQ(map.at(21, 33, 15), "  PASO  LARGO  ");
  EXPECT_EQ(map.at(20, 60, 17), "Dia: 21 - Mes: 12");
  EXPECT_EQ(map.at(24, 33, 15), "Hora Solar:  10");
}

TEST(OrbicaKeys, EachPassOfTheLoopPausesSoTheMarkersBlinkAtAHumanPace) {
  // A pass is one key poll and a pause of about 150 ms: 40 passes take
  // about six seconds of the clock.
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run("\n\n\n\n1\nF150\n<dump map><idle 40><dump later>", "12-21-1994 10:20:00"), 0);
  const int passes = 40;
  // The first poll takes 1 ms and each of the other 39 passes adds a pause and its own poll. With
  // a pause of 150 ms that makes 39 * 151 + 1 = 5890 ms, shown as second 05.
  const long elapsed_ms = (passes - 1) * (orbica::loop_pause_ms + 1) + 1;
  char expected[32];
  std::snprintf(expected, sizeof expected, "Hora:  10:20:%02ld  ", elapsed_ms / 1000);
  EXPECT_EQ(session.dump("later").at(24, 33, 17), expected);
  // The expected text is built from the constant and would follow it down. This bound does not: a
  // pause of 127 ms gives 39 * 128 + 1 = 4993 ms and fails.
  EXPECT_GE(elapsed_ms, 5000);
}

TEST(OrbicaKeys, WithEmuOnWAsksTheSolarActivityInTheGraphicsModeAndKeepsTheRest) {
  HeadlessSession session("orbica");
  with_files(session);
  session.put_file("EMU", "on\r\n");
  // The script goes through W, a refused 0, an accepted F200 and a restart, because each of these
  // must find the graphics text mode still in force.
  ASSERT_EQ(session.run(madrid_keys("2") + "<dump map>w<dump w>0\n<dump refused>F200\n<dump map2>R<dump r>"), 0)
      << session.error_output();
  EXPECT_EQ(session.dump("map").mode(), "graphics");
  const Dump w = session.dump("w");
  EXPECT_EQ(w.mode(), "graphics");
  EXPECT_EQ(w.row(1).size(), std::string(40, ' ').size());
  // The map was on this same graphics screen, so the rows above the question must have been
  // cleared before it was asked.
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(w.row(r), std::string(40, ' ')) << r;
  EXPECT_EQ(w.at(21, 1, 40), "          Nùmero de WOLF ?              ");
  EXPECT_EQ(w.at(23, 5, 32), " Si es FLUJO SOLAR  'F + valor '");
  EXPECT_EQ(w.cursor(), "21,28");
  // The 40 columns are drawn with the font at double width: the "N" of the
  // prompt at row 21, column 11 covers pixels 160..175 across, 160..167 down.
  const Pixels px(session.dump_file("w.pbm"));
  ASSERT_TRUE(px.present());
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 16; ++dx) {
      // Each font pixel covers two screen columns, hence dx / 2: columns 0 and 1 both show the
      // highest bit of the row.
      const bool bit = (screen::font8x8[static_cast<std::size_t>('N' * 8 + dy)] >> (7 - dx / 2)) & 1;
      EXPECT_EQ(px.at(160 + dx, 160 + dy), bit) << dx << "," << dy;
    }
  }
  // R below 1: a beep, and the question again on the same screen.
  const Dump refused = session.dump("refused");
  // The station came from the file and the dates were accepted at once, so the refused 0 is the
  // only cause of a beep so far.
  EXPECT_EQ(refused.beeps(), 1);
  EXPECT_EQ(refused.mode(), "graphics");
  EXPECT_EQ(refused.cursor(), "21,28");
  const Dump map = session.dump("map2");
  EXPECT_EQ(map.mode(), "graphics");
  // After the refusal the accepted flux must give the same panel as it does in the text mode, with
  // the long path, date and hour untouched.
  EXPECT_EQ(map.at(22, 33, 15), "Nº de Wolf: 157");
  EXPECT_EQ(map.at(23, 33, 15), "Flujo-Solar 200");
  EXPECT_EQ(map.at(21, 33, 15), "  PASO  LARGO  ");
  EXPECT_EQ(map.at(24, 3, 5), "¿ C /");
  EXPECT_EQ(map.at(20, 60, 17), "Dia: 21 - Mes: 12");
  EXPECT_EQ(map.at(24, 33, 15), "Hora Solar:  10");
  // R starts again in the graphics text screen.
  const Dump r = session.dump("r");
  EXPECT_EQ(r.mode(), "graphics");
  EXPECT_EQ(r.at(3, 4, 33), " ║    │  O R B I C A R T   │    ║");
}

TEST(OrbicaKeys, RRestartsFromTheTitleBox) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "r<dump again>"), 0);
  const Dump d = session.dump("again");
  EXPECT_EQ(d.mode(), "text40");
  EXPECT_EQ(d.at(3, 4, 33), " ║    │  O R B I C A R T   │    ║");
  // The question has no answer beside it, so the call sign of the earlier run is gone from the
  // screen and the entries start afresh.
  EXPECT_EQ(d.at(9, 9, 19), "INDICATIVO LOCAL ? ");
}

TEST(OrbicaKeys, CreditsThenTheMapAgain) {
  HeadlessSession session("orbica");
  with_files(session);
  ASSERT_EQ(session.run(madrid_keys("1") + "V<dump capital>v<dump credits>\n<dump map>"), 0);
  // A capital V leaves the map on the screen; only the small v opens the credits. The empty line
  // that follows the dump closes them and brings the map back.
  EXPECT_EQ(session.dump("capital").mode(), "graphics");
  const Dump d = session.dump("credits");
  EXPECT_EQ(d.mode(), "text80");
  EXPECT_EQ(d.at(1, 1, 19), "ORBICART v 2.5(a02)");
  EXPECT_EQ(d.at(3, 1, 34), "Ultima actualizacion: 07-Dic-1.990");
  const Dump map = session.dump("map");
  EXPECT_EQ(map.mode(), "graphics");
  EXPECT_EQ(map.at(24, 3, 24), "¿ L / W / R / H+ / Esc ?");
}

TEST(OrbicaKeys, EscEndsTheProgramInTheTextMode) {
  HeadlessSession session("orbica");
  with_files(session);
  // A key that the prompt does not offer comes before Esc, and the program must still end with a
  // blank screen of 80 columns.
  ASSERT_EQ(session.run(madrid_keys("1") + "x<Esc>"), 0);
  const Dump end = session.final_dump();
  EXPECT_EQ(end.mode(), "text80");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(end.row(r), std::string(80, ' ')) << r;
}

}  // namespace
}  // namespace soltraza

namespace soltraza {
namespace {

// Key < of the muf chart runs orbica as a child on the same key script; the
// chart comes back when the map program ends.
TEST(OrbicaChild, StartedFromTheMufChartAndBackToIt) {
  // The chart is a separate program that a build may leave out, so the test is skipped instead of
  // failing.
  if (!std::filesystem::exists(std::string(SOLTRAZA_BIN_DIR) + "/muf")) GTEST_SKIP() << "muf is not built";
  HeadlessSession session("muf");
  with_files(session);
  session.put_file("LATLONG", "EA,\"ESPANA\",40.4,3.7\r\nK,\"ESTADOS UNIDOS\",40.7,74\r\nZZZ,\"FIN DE TABLA\",0,0\r\n");
  // The key script is shared. After the < key the answers go to the map program, Esc ends only
  // that program, and the last dump is taken by the chart once it has control again.
  ASSERT_EQ(session.run("x\n12\n15\n\n1\nK\n\n<dump chart><lt>" + madrid_keys("1") + "<dump map><Esc><dump back>"), 0)
      << session.error_output();
  const Dump map = session.dump("map");
  EXPECT_EQ(map.mode(), "graphics");
  EXPECT_EQ(map.at(24, 3, 24), "¿ L / W / R / H+ / Esc ?");
  EXPECT_EQ(map.at(22, 33, 15), "Nº de Wolf: 105");
  // The child's last screen is kept under its own name, apart from the dumps of the chart, and
  // shows the same text mode that Esc leaves when the map program runs alone.
  const Dump child_end = session.dump("orbica-final");
  EXPECT_EQ(child_end.mode(), "text80");
  const Dump chart = session.dump("chart");
  const Dump back = session.dump("back");
  EXPECT_EQ(back.mode(), "graphics");
  // Comparing the top row with the one saved before the child started shows that the chart itself
  // came back, not merely a screen in the graphics mode.
  EXPECT_EQ(back.row(1), chart.row(1));
}

}  // namespace
}  // namespace soltraza
