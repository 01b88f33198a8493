// `soltraza mapa` against orbica itself: orbica is run in the headless
// display with a key script for the same station, date, hour, path and
// activity, and its picture (the dump of the finished map, 640 x 400) must
// equal the one the command writes, pixel for pixel; the cells of --csv must
// be the band classes orbica shades (its golden class grids).
#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/headless_run.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessSession;

// Runs orbica and the command on equal inputs and compares what they draw. A headless session gets
// the data files, types a case's keys and dumps the map; the command then reads its data from that
// session's work folder and writes a PNG, and both pictures are decoded to RGB before they are
// compared. The cell and text tests do not run orbica: they rebuild a grid of symbols from the
// command's output and compare it with stored golden files. Sizes are checked before pixels or
// cells, because the helpers index without checking bounds.
const std::string latlong = "EA,\"Madrid\",40.4,3.7\r\nZZZ,\"FIN DE TABLA\",0,0\r\n";
const std::string qth_dat = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";

// A file that cannot be opened gives an empty string, not an error; decode then returns an empty
// picture and the caller's check of it fails.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The pixels of a PNG, RGB, row by row.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool present() const { return !rgb.empty(); }
  // Pixels are packed three bytes each with no padding between rows: in a picture 640 wide, x 1, y
  // 1 starts at (640+1)*3 = 1923. Neither coordinate is checked.
  const unsigned char* at(unsigned x, unsigned y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Fills the picture only once the whole PNG has been read, so bad data leaves it empty and
// present() false. The order matters to libpng: the version goes in before the header is read, and
// the format is set before PNG_IMAGE_SIZE, which works out the buffer from it.
Picture decode(const std::string& bytes) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
  p.width = image.width;
  p.height = image.height;
  p.rgb = std::move(rgb);
  return p;
}

// Pixels where two pictures differ, the first scale times the second's size.
long differences(const Picture& big, const Picture& small, unsigned scale) {
  // With scale 3, pixel (5, 4) of the big picture is compared with (1, 1) of the small one. The
  // big picture must not exceed scale times the small one, or at() reads past its end; a smaller
  // one would leave part of the other uncompared.
  long n = 0;
  for (unsigned y = 0; y < big.height; ++y)
    for (unsigned x = 0; x < big.width; ++x)
      if (!std::equal(big.at(x, y), big.at(x, y) + 3, small.at(x / scale, y / scale))) ++n;
  return n;
}

// The arguments and the keys must describe the same map, as nothing here derives one from the
// other.
struct MapCase {
  const char* name;
  std::vector<std::string> args;  // after "mapa"
  std::string orbica_keys;        // the entries as typed in orbica
};

// Found by GoogleTest when it prints a parameter, so that a failure shows the case's name and not
// its raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// Keys run: station, latitude, longitude, month, day, hour, path (1 short, 2 long), activity. An
// empty station takes the one in QTH.DAT and skips both coordinates. Orbica wants longitude
// positive to the west and decimal hours, so 151.2 east is typed -151.2 and 12:15 is 12.25. JN11
// is typed as its centre, 41.5 and -3. The year is not typed. MapaScale uses the first entry as
// well.
const MapCase map_cases[] = {
    {"Madrid by a full call, 21 December 10 UTC, F150",
     {"EA4ABC", "--fecha", "2026-12-21", "--hora", "10", "--actividad", "F150"},
     "EA4ABC\n40.4\n3.7\n12\n21\n10\n1\nF150\n"},
    {"Madrid, long path",
     {"EA4ABC", "--fecha", "2026-12-21", "--hora", "10", "--actividad", "F150", "--largo"},
     "EA4ABC\n40.4\n3.7\n12\n21\n10\n2\nF150\n"},
    {"The station of QTH.DAT, 21 June 18:30, R 100",
     {"-", "--fecha", "2026-06-21", "--hora", "18:30", "--actividad", "100"},
     "\n6\n21\n18.5\n1\n100\n"},
    {"Sydney by coordinates, 20 March at midnight",
     {"-33.9,151.2", "--fecha", "2026-03-20", "--hora", "00:00", "--actividad", "50"},
     "-33.9,151.2\n-33.9\n-151.2\n3\n20\n0\n1\n50\n"},
    {"A locator, 22 September 12:15, long path, F200",
     {"FN20", "--fecha", "2026-09-22", "--hora", "12:15", "--actividad", "F200", "--largo"},
     "FN20\n40.5\n75\n9\n22\n12.25\n2\nF200\n"},
    {"Svalbard in the polar night, 10 January 06:45, R 10",
     {"78.2,15.6", "--fecha", "2026-01-10", "--hora", "06:45", "--actividad", "10"},
     "78.2,15.6\n78.2\n-15.6\n1\n10\n6.75\n1\n10\n"},
    {"Quito west positive, 30 April 23:45, R 1",
     {"-0.2,78.5", "--oeste-positivo", "--fecha", "2026-04-30", "--hora", "23:45", "--actividad", "1"},
     "-0.2,78.5\n-0.2\n78.5\n4\n30\n23.75\n1\n1\n"},
    {"31 December 23 UTC, R 250",
     {"JN11", "--fecha", "2026-12-31", "--hora", "23", "--actividad", "250"},
     "JN11\n41.5\n-3\n12\n31\n23\n1\n250\n"},
};

class MapaAgainstOrbica : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapaAgainstOrbica, ThePictureOfOrbicaPixelForPixel) {
  const MapCase& c = GetParam();
  HeadlessSession orbica("orbica");
  orbica.put_file("LATLONG", latlong);
  orbica.put_file("QTH.DAT", qth_dat);
  orbica.put_file("mapab.pic", file_bytes(fs::path(SOLTRAZA_SOURCE_DIR) / "data" / "mapab.pic"));
  ASSERT_EQ(orbica.run(c.orbica_keys + "<dump map>"), 0) << orbica.error_output();
  const Picture expected = decode(orbica.dump_file("map.png"));
  ASSERT_TRUE(expected.present());
  ASSERT_EQ(expected.width, 640u);
  ASSERT_EQ(expected.height, 400u);

  const fs::path out = orbica.dump_dir() / "mapa.png";
  std::vector<std::string> args = {"mapa"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"--png", out.string()});
  // Pointing the command at orbica's work folder makes both look up the station in the same
  // LATLONG and QTH.DAT.
  const ProcessResult r = run_cli(args, ".", {{"SOLTRAZA_DATA_DIR", orbica.work_dir().string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");  // the picture goes to its file, nothing to the terminal
  EXPECT_EQ(r.err, "");
  const Picture actual = decode(file_bytes(out));
  ASSERT_TRUE(actual.present());
  ASSERT_EQ(actual.width, 640u);
  ASSERT_EQ(actual.height, 400u);
  EXPECT_EQ(differences(actual, expected, 1), 0);
}

TEST(MapaScale, EachPixelOfThePictureScaleTimesScale) {
  HeadlessSession orbica("orbica");
  orbica.put_file("LATLONG", latlong);
  orbica.put_file("mapab.pic", file_bytes(fs::path(SOLTRAZA_SOURCE_DIR) / "data" / "mapab.pic"));
  ASSERT_EQ(orbica.run(map_cases[0].orbica_keys + "<dump map>"), 0) << orbica.error_output();
  const Picture expected = decode(orbica.dump_file("map.png"));
  const fs::path out = orbica.dump_dir() / "mapa3.png";
  std::vector<std::string> args = {"mapa"};
  args.insert(args.end(), map_cases[0].args.begin(), map_cases[0].args.end());
  args.insert(args.end(), {"--png", out.string(), "--escala", "3"});
  const ProcessResult r = run_cli(args, ".", {{"SOLTRAZA_DATA_DIR", orbica.work_dir().string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture actual = decode(file_bytes(out));
  // Three times 640 x 400.
  ASSERT_EQ(actual.width, 1920u);
  ASSERT_EQ(actual.height, 1200u);
  EXPECT_EQ(differences(actual, expected, 3), 0);
}

// The band classes of --csv as a grid, north row first, 180 W on the left,
// in the symbols of orbica's golden class grids.
std::string class_grid(const std::string& csv) {
  const auto lines = lines_of(csv);
  std::vector<std::string> rows(12);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields_of(lines[i]);
    const int band = std::stoi(f.at(3));
    const char symbol = band == 28 ? '#' : band == 21 ? '=' : band == 14 ? '-' : band == 7 ? ':' : '.';
    rows[(i - 1) / 25] += symbol;
  }
  std::string grid;
  // The cells arrive south first, so the rows are joined backwards. The index is signed because
  // the loop ends by going below zero.
  for (int r = 11; r >= 0; --r) grid += rows[static_cast<std::size_t>(r)] + "\n";
  return grid;
}

TEST(MapaCells, TheClassesOrbicaShades) {
  struct Case {
    const char* golden;  // orbica's class grid of Madrid, 21 December, F150
    const char* hour;
    bool long_path;
  };
  const Case cases[] = {
      {"short_path_classes.txt", "10", false},
      {"long_path_classes.txt", "10", true},
      {"short_path_classes_11h.txt", "11", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args = {"mapa", "40.4,-3.7",   "--fecha", "2026-12-21", "--hora",
                                     c.hour, "--actividad", "F150",    "--csv"};
    if (c.long_path) args.push_back("--largo");
    const ProcessResult r = run_cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    // A header and 12 rows of 25 cells.
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[0], "lat,lon,muf,banda");
    // Cells in the order drawn: 90 S first, from 180 W eastwards.
    EXPECT_EQ(lines[1].substr(0, 12), "-89.99,-180,");
    // The comma after the longitude is part of the comparison, so a longer number could not pass
    // for 180.
    EXPECT_EQ(lines[25].substr(0, 11), "-89.99,180,");
    EXPECT_EQ(lines[300].substr(0, 10), "75.01,180,");
    const std::string golden = file_bytes(fs::path(SOLTRAZA_SOURCE_DIR) / "map/tests/golden" / c.golden);
    EXPECT_EQ(class_grid(r.out), golden);
  }
}

TEST(MapaText, TheReadableMapIsOrbicasClassGrid) {
  const ProcessResult r =
      run_cli({"mapa", "40.4,-3.7", "--fecha", "2026-12-21", "--hora", "10", "--actividad", "F150"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 16u) << r.out;
  EXPECT_EQ(lines[0], "Mapa de la MUF desde 40.4,-3.7");
  EXPECT_EQ(lines[1], "Fecha  2026-12-21 10:00 UTC  camino corto  Wolf 105  flujo 150");
  EXPECT_EQ(lines[2], "     180 O                                 0                               180 E");
  EXPECT_TRUE(lines[3].starts_with(" 75 N ")) << lines[3];
  EXPECT_TRUE(lines[14].starts_with(" 90 S ")) << lines[14];
  // Each row: the latitude, then the 25 cells three columns apart, the last
  // in column 80.
  std::string grid;
  for (int row = 3; row < 15; ++row) {
    EXPECT_EQ(lines[static_cast<std::size_t>(row)].size(), 80u);
    // Columns count from 0 here: the first cell is at 7 and the last at 7+3*24 = 79.
    for (int c = 0; c < 25; ++c) grid += lines[static_cast<std::size_t>(row)].at(static_cast<std::size_t>(7 + 3 * c));
    grid += "\n";
  }
  EXPECT_EQ(grid, file_bytes(fs::path(SOLTRAZA_SOURCE_DIR) / "map/tests/golden/short_path_classes.txt"));
}

// GoogleTest takes only letters, digits and underscores in these names, so "Madrid, long path"
// becomes "Madridlongpath". Names must also be unique, so two cases may not differ in blanks or
// punctuation alone.
std::string case_name(const ::testing::TestParamInfo<MapCase>& param_info) {
  std::string name;
  for (const char* p = param_info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Maps, MapaAgainstOrbica, ::testing::ValuesIn(map_cases), case_name);

}  // namespace
}  // namespace soltraza::cli_test
