// soltraza mapa --azimutal and --plano: the cells at known points (the
// station, its antipode, four bearings at known distances) are the cell
// model's values at those points; the picture has the station at its
// centre and the coastline of known capes at their bearing and distance,
// within one pixel; the text forms fit a terminal; the errors are one line.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "cli/writer.h"
#include "common/testing/temp_folder.h"
#include "propagation/cell_muf.h"
#include "propagation/map_prediction.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::uint32_t at(long x, long y) const {
    if (x < 0 || y < 0 || x >= static_cast<long>(width) || y >= static_cast<long>(height)) return 0xFF000000;
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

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

// The cells of a JSON map: each object of "celdas" as its fields' texts.
std::vector<std::map<std::string, std::string>> json_cells(const std::string& json) {
  std::vector<std::map<std::string, std::string>> cells;
  const std::size_t list = json.find("\"celdas\":[");
  if (list == std::string::npos) return cells;
  static const std::regex object("\\{([^{}]*)\\}");
  static const std::regex field("\"([a-z_]+)\":(-?[0-9.e+-]+)");
  const std::string rest = json.substr(list);
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), object); it != std::sregex_iterator(); ++it) {
    std::map<std::string, std::string> cell;
    const std::string body = (*it)[1];
    for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
      cell[(*f)[1]] = (*f)[2];
    cells.push_back(cell);
  }
  return cells;
}

class ProjectedMap : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("LATLONG", "EA,\"Madrid\",40.4,3.7\r\nVK2,\"Sidney\",-33.87,-151.21\r\nZZZ,\"FIN DE TABLA\",0,0\r\n");
    folder_.write("WOLF", "F150,12-21-1994\r\n");
    folder_.write("COSTAS.TXT", file_bytes(fs::path(SOLTRAZA_SOURCE_DIR) / "data" / "COSTAS.TXT"));
  }
  ProcessResult run(std::vector<std::string> args) {
    args.insert(args.begin(), "mapa");
    return run_cli(args, folder_.path(),
                   {{"SOLTRAZA_DATA_DIR", folder_.path().string()}, {"SOLTRAZA_CLOCK", "12-15-2026 12:00:00"}});
  }
  TempFolder folder_;
};

// The cell model's value at a point, as every map asks it (the station and
// the point west positive), written as the command writes numbers.
std::string model_value(float lat_station, float lon_station, float lat, float lon, int month, int day, float hour_utc,
                        float wolf) {
  propagation::CellQuery q;
  q.lat_station_deg = lat_station;
  q.lon_station_deg = lon_station;
  q.lat_cell_deg = lat;
  q.lon_cell_deg = lon;
  q.month = static_cast<float>(month);
  q.day = static_cast<float>(day);
  q.local_time_h = propagation::model_local_time(hour_utc, lon_station);
  q.wolf = wolf;
  q.path = propagation::Path::short_path;
  propagation::CellMufState state;
  std::string out;
  cli::append_number(out, propagation::cell_muf(state, q));
  return out;
}

TEST_F(ProjectedMap, AzimuthalCellsAreTheModelAtTheirPoints) {
  // From 0 N 0 E the four bearings at 5000 km end on the equator and on the
  // meridian, 5000 / 6370 radians away: 44.9733 degrees.
  const auto r = run({"0,0", "--azimutal", "--fecha", "2026-12-15", "--hora", "15", "--actividad", "100", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\"esquema\":\"soltraza-mapa-azimutal/1\",\"desde\":{\"entrada\":\"0,0\",")) << r.out;
  const auto cells = json_cells(r.out);
  ASSERT_EQ(cells.size(), 1u + 39 * 72 + 1);
  const double arc = 5000.0 / 6370.0 * 180.0 / std::numbers::pi;
  struct Known {
    const char* what;
    std::size_t cell;  // in the order of the schema
    double bearing, range_km, lat, lon_east;
  };
  const Known known[] = {
      {"the station", 0, 0, 0, 0, 0},
      {"north at 5000 km", 1 + 9 * 72 + 0, 0, 5000, arc, 0},
      {"east at 5000 km", 1 + 9 * 72 + 18, 90, 5000, 0, arc},
      {"south at 5000 km", 1 + 9 * 72 + 36, 180, 5000, -arc, 0},
      {"west at 5000 km", 1 + 9 * 72 + 54, 270, 5000, 0, -arc},
      {"the antipode", cells.size() - 1, 0, std::numbers::pi * 6370.0, 0, 180},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.what);
    const auto& cell = cells.at(k.cell);
    EXPECT_NEAR(std::stod(cell.at("rumbo")), k.bearing, 1e-9);
    EXPECT_NEAR(std::stod(cell.at("distancia_km")), k.range_km, 0.01);
    const float lat = std::stof(cell.at("lat")), lon_east = std::stof(cell.at("lon"));
    EXPECT_NEAR(lat, k.lat, 1e-4);
    EXPECT_NEAR(std::fabs(lon_east), std::fabs(k.lon_east), 1e-4);
    if (std::fabs(k.lon_east) < 179.0) {
      EXPECT_NEAR(lon_east, k.lon_east, 1e-4);
    }
    EXPECT_EQ(cell.at("muf"), model_value(0.0f, 0.0f, lat, -lon_east, 12, 15, 15.0f, 100.0f));
    EXPECT_EQ(std::stoi(cell.at("banda")), propagation::muf_class(std::stof(cell.at("muf"))));
  }
}

TEST_F(ProjectedMap, FlatCellsAreTheModelAtTheirCentres) {
  const auto r = run({"EA", "--plano", "--fecha", "2026-06-21", "--hora", "21:30", "--actividad", "F120", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto cells = json_cells(r.out);
  ASSERT_EQ(cells.size(), 36u * 72);
  // South to north, west to east, 5 degree cells.
  const std::size_t probes[] = {0, 71, 18 * 72 + 35, 26 * 72 + 35, 35 * 72 + 71};
  const std::size_t wolf_at = r.out.find("\"wolf\":");
  ASSERT_NE(wolf_at, std::string::npos);
  const float wolf = std::stof(r.out.substr(wolf_at + 7));
  for (const std::size_t i : probes) {
    SCOPED_TRACE(i);
    const auto& cell = cells.at(i);
    const float lat = std::stof(cell.at("lat")), lon_east = std::stof(cell.at("lon"));
    EXPECT_EQ(lat, -87.5f + 5.0f * static_cast<float>(i / 72));
    EXPECT_EQ(lon_east, -177.5f + 5.0f * static_cast<float>(i % 72));
    EXPECT_EQ(cell.at("muf"), model_value(40.4f, 3.7f, lat, -lon_east, 6, 21, 21.5f, wolf));
  }
}

// Where a point lies on the azimuthal picture (the places cli/ESQUEMA.md
// gives): bearing and great-circle distance from the station on the
// sphere of 6370 km, 20012 / 330 km a pixel about (360, 390), north up.
struct Pixel {
  double x, y;
};
Pixel azimuthal_pixel(double lat1_deg, double lon1_east_deg, double lat2_deg, double lon2_east_deg) {
  const double d = std::numbers::pi / 180.0;
  const double lat1 = lat1_deg * d, lat2 = lat2_deg * d, dlon = (lon2_east_deg - lon1_east_deg) * d;
  const double angle = std::acos(std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon));
  const double bearing = std::atan2(std::sin(dlon) * std::cos(lat2),
                                    std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon));
  const double r_px = angle * 6370.0 / (std::numbers::pi * 6370.0 / 330.0);
  return {360 + r_px * std::sin(bearing), 390 - r_px * std::cos(bearing)};
}

// Whether a pixel of the colour lies within one pixel of the point.
bool colour_near(const Picture& p, Pixel at, std::uint32_t rgb) {
  const long x = static_cast<long>(std::floor(at.x)), y = static_cast<long>(std::floor(at.y));
  for (long dy = -1; dy <= 1; ++dy)
    for (long dx = -1; dx <= 1; ++dx)
      if (p.at(x + dx, y + dy) == rgb) return true;
  return false;
}

// Capes of the supplied coastlines (as the file has them: east positive).
struct Cape {
  const char* name;
  double lon_east, lat;
};
const Cape capes[] = {{"Cabo da Roca", -9.5275, 38.7382},
                      {"Cabo de las Agujas", 19.6148, -34.8187},
                      {"Tierra del Fuego", -68.1469, -55.6118},
                      {"Isla Sur de Nueva Zelanda", 169.3331, -46.6413}};

TEST_F(ProjectedMap, TheAzimuthalPictureHasTheStationAtItsCentreAndTheCoastWhereItIs) {
  const std::string coast = file_bytes(folder_.path() / "COSTAS.TXT");
  const auto r = run({"40.4,-3.7", "--azimutal", "--fecha", "2026-12-15", "--hora", "15", "--actividad", "100", "--png",
                      "azimutal.png", "--color"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const Picture p = decode(file_bytes(folder_.path() / "azimutal.png"));
  ASSERT_EQ(p.width, 720u);
  ASSERT_EQ(p.height, 780u);
  // The station's mark: its point, and the circles of 6 and 12 pixels.
  const std::uint32_t station = 0xFF3030;
  EXPECT_EQ(p.at(360, 390), station);
  for (const int radius : {6, 12})
    for (const auto& [dx, dy] : {std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}})
      EXPECT_TRUE(colour_near(p, {360.5 + dx * radius, 390.5 + dy * radius}, station)) << radius;
  // The coast, white, at each cape's bearing and distance.
  for (const Cape& c : capes) {
    SCOPED_TRACE(c.name);
    char vertex[48];
    std::snprintf(vertex, sizeof vertex, "%.4f %.4f", c.lon_east, c.lat);
    ASSERT_NE(coast.find(vertex), std::string::npos) << vertex;
    EXPECT_TRUE(colour_near(p, azimuthal_pixel(40.4, -3.7, c.lat, c.lon_east), 0xFFFFFF));
  }
  // Nothing but the coast is white: a cape is not found by chance.
  EXPECT_FALSE(colour_near(p, azimuthal_pixel(40.4, -3.7, 30.0, -40.0), 0xFFFFFF));  // mid Atlantic

  // In orbica's colours, the same places in its light grey.
  const auto mono = run({"40.4,-3.7", "--azimutal", "--fecha", "2026-12-15", "--hora", "15", "--actividad", "100",
                         "--png", "mono.png", "--escala", "2"});
  ASSERT_EQ(mono.status, 0) << mono.err;
  const Picture m = decode(file_bytes(folder_.path() / "mono.png"));
  ASSERT_EQ(m.width, 1440u);
  EXPECT_EQ(m.at(2 * 360, 2 * 390), 0xAAAAAAu);
}

TEST_F(ProjectedMap, TheFlatPictureHasTheCoastWhereItIs) {
  const auto r = run({"EA", "--plano", "--fecha", "2026-12-15", "--hora", "15", "--actividad", "100", "--png",
                      "plano.png", "--color", "--hasta", "VK2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture p = decode(file_bytes(folder_.path() / "plano.png"));
  ASSERT_EQ(p.width, 720u);
  ASSERT_EQ(p.height, 440u);
  // Two pixels a degree, 180 W at the left edge, the North Pole at y = 40.
  for (const Cape& c : capes) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(colour_near(p, {(c.lon_east + 180.0) * 2, 40 + (90.0 - c.lat) * 2}, 0xFFFFFF));
  }
  EXPECT_TRUE(colour_near(p, {(-3.7 + 180.0) * 2, 40 + (90.0 - 40.4) * 2}, 0xFF3030));     // the station
  EXPECT_TRUE(colour_near(p, {(151.21 + 180.0) * 2, 40 + (90.0 + 33.87) * 2}, 0xFF50FF));  // the DX's point
}

TEST_F(ProjectedMap, TextAndCsvForms) {
  struct Case {
    const char* projection;
    std::size_t text_lines, csv_rows;
    const char* csv_header;
  };
  const Case cases[] = {{"--azimutal", 2 + 1 + 72 + 1, 2810, "rumbo,distancia_km,lat,lon,muf,banda"},
                        {"--plano", 2 + 1 + 36 + 1, 2592, "lat,lon,muf,banda"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.projection);
    const auto text = run({"EA", c.projection, "--fecha", "2026-12-15", "--hora", "15"});
    ASSERT_EQ(text.status, 0) << text.err;
    const auto lines = lines_of(text.out);
    EXPECT_EQ(lines.size(), c.text_lines);
    EXPECT_EQ(lines.at(0), "Mapa de la MUF desde EA (Madrid)");
    for (const auto& line : lines) {
      const auto columns = std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
      EXPECT_LE(columns, 80) << line;
    }
    const auto csv = run({"EA", c.projection, "--fecha", "2026-12-15", "--hora", "15", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), c.csv_rows + 1);
    EXPECT_EQ(rows[0], c.csv_header);
  }
}

TEST_F(ProjectedMap, ErrorsAreOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {{"EA", "--azimutal", "--plano"}, 2, "--azimutal y --plano no van juntas"},
      {{"EA", "--azimutal", "--color"}, 2, "--color es de la imagen: falta --png FICHERO"},
      {{"EA", "--hasta", "VK2"}, 2, "--hasta va con --azimutal o --plano"},
      {{"EA", "--color", "--png", "x.png"}, 2, "--color va con --azimutal o --plano"},
      {{"EA", "--azimutal", "--hasta", "-"}, 2, "--hasta no puede ser - (QTH.DAT es la estación de origen)"},
      {{"EA", "--azimutal", "--hasta", "QQ1"}, 2, "prefijo no encontrado en LATLONG: QQ1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "soltraza mapa: " + c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Without the coastlines the picture cannot be drawn; nothing is written.
  fs::remove(folder_.path() / "COSTAS.TXT");
  const auto r = run({"EA", "--azimutal", "--png", "a.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "soltraza mapa: no se pudo leer " + (folder_.path() / "COSTAS.TXT").string() + " (las costas del mapa)\n");
  EXPECT_FALSE(fs::exists(folder_.path() / "a.png"));
}

}  // namespace
}  // namespace soltraza::cli_test
