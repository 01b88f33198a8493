#include "tools/pictures/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "common/screen/font8x8.h"
#include "common/screen/graphics.h"
#include "common/text/cp437.h"
#include "propagation/great_circle.h"

namespace soltraza::pictures {

namespace {
using screen::Graphics;
using screen::Screen;

constexpr int foreground = 1;
constexpr double radians_per_degree = std::numbers::pi / 180.0;

// ---- World map -------------------------------------------------------------

// The screen point of a coastline point in the map projection (longitude
// west positive there).
propagation::ScreenPoint map_point(GeoPoint p) {
  // The data count east as positive, so the sign is turned here: 180 W is stored as -180, goes in
  // as +180 and lands on column 4.
  return {propagation::map_column(-p.lon_east_deg), propagation::map_row(p.lat_deg)};
}

// ---- Globe -----------------------------------------------------------------

// An orthographic view of the globe from above a point, drawn as an
// ellipse of the PC screen: radius pixels across, 5/12 of it up and down,
// so that it looks round on the monitor.
class Globe {
 public:
  Globe(int centre_x, int centre_y, int radius, double lat0_deg, double lon0_deg)
      : cx_(centre_x),
        cy_(centre_y),
        radius_(radius),
        lat0_(lat0_deg * radians_per_degree),
        lon0_(lon0_deg * radians_per_degree) {}

  // The screen point of a point of the globe, or nothing on the far side.
  std::optional<propagation::ScreenPoint> project(double lat_deg, double lon_deg) const {
    const double lat = lat_deg * radians_per_degree;
    const double dlon = lon_deg * radians_per_degree - lon0_;
    const double cos_c = std::sin(lat0_) * std::sin(lat) + std::cos(lat0_) * std::cos(lat) * std::cos(dlon);
    if (cos_c < 0.0) return std::nullopt;
    const double x = std::cos(lat) * std::sin(dlon);
    const double y = std::cos(lat0_) * std::sin(lat) - std::sin(lat0_) * std::cos(lat) * std::cos(dlon);
    return propagation::ScreenPoint{static_cast<int>(std::lround(cx_ + radius_ * x)),
                                    static_cast<int>(std::lround(cy_ - radius_ * 5.0 / 12.0 * y))};
  }

  // A line over the globe through the points given; the parts on the far
  // side are left out.
  void polyline(Graphics& g, const std::vector<std::array<double, 2>>& lat_lon_deg) const {
    // Tells whether the point before was visible. Without it, line_to would join the place where a
    // line goes behind the globe to the place where it comes back, straight across the disc.
    bool drawing = false;
    for (const auto& [lat, lon] : lat_lon_deg) {
      const auto p = project(lat, lon);
      if (!p) {
        drawing = false;
      } else if (!drawing) {
        g.pset(p->x, p->y, foreground);
        drawing = true;
      } else {
        g.line_to(p->x, p->y, foreground);
      }
    }
  }

  // Dots along a line of the globe, every step degrees of its parameter.
  void dots(Graphics& g, const std::vector<std::array<double, 2>>& lat_lon_deg) const {
    for (const auto& [lat, lon] : lat_lon_deg)
      if (const auto p = project(lat, lon)) g.pset(p->x, p->y, foreground);
  }

  // The rim meets the points from project only while circle flattens by the same 5/12 as project
  // does.
  void outline(Graphics& g) const { g.circle(cx_, cy_, radius_, foreground); }

 private:
  int cx_, cy_, radius_;
  // The centre of the view, in radians, unlike the constructor's parameters and the arguments of
  // project.
  double lat0_, lon0_;
};

// Points of the great circle through two places, a full turn from the first.
std::vector<std::array<double, 2>> great_circle_points(double lat1_deg, double lon1_deg, double lat2_deg,
                                                       double lon2_deg, double from_turn, double to_turn) {
  auto unit = [](double lat_deg, double lon_deg) {
    const double lat = lat_deg * radians_per_degree, lon = lon_deg * radians_per_degree;
    return std::array<double, 3>{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  };
  const auto a = unit(lat1_deg, lon1_deg);
  const auto b = unit(lat2_deg, lon2_deg);
  // The unit vector of the circle's plane at right angles to a, towards b.
  const double along = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  std::array<double, 3> n{b[0] - along * a[0], b[1] - along * a[1], b[2] - along * a[2]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (auto& v : n) v /= length;
  std::vector<std::array<double, 2>> points;
  for (double turn = from_turn; turn <= to_turn + 1e-9; turn += 1.0 / 720.0) {
    const double t = turn * 2.0 * std::numbers::pi;
    std::array<double, 3> p{};
    for (int i = 0; i < 3; ++i)
      p[static_cast<std::size_t>(i)] =
          std::cos(t) * a[static_cast<std::size_t>(i)] + std::sin(t) * n[static_cast<std::size_t>(i)];
    points.push_back({std::asin(p[2]) / radians_per_degree, std::atan2(p[1], p[0]) / radians_per_degree});
  }
  return points;
}

// The share of a full turn from the first place to the second along their
// great circle.
double turn_between(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
  const double l1 = lat1_deg * radians_per_degree, l2 = lat2_deg * radians_per_degree;
  const double d = (lon2_deg - lon1_deg) * radians_per_degree;
  const double cos_angle = std::sin(l1) * std::sin(l2) + std::cos(l1) * std::cos(l2) * std::cos(d);
  // Rounding can push the cosine just past 1 or -1, where acos gives NaN; the clamp prevents that.
  // The result runs from 0 for the same place to 0.5 for opposite ones, and is the to_turn that
  // great_circle_points expects.
  return std::acos(std::clamp(cos_angle, -1.0, 1.0)) / (2.0 * std::numbers::pi);
}

// ---- Text ------------------------------------------------------------------

// Text of the 8 x 8 font magnified: each glyph pixel becomes a block of
// scale_x by scale_y pixels, drawn as lines.
void big_text(Graphics& g, int x, int y, std::string_view text, int scale_x, int scale_y) {
  for (const char c : text) {
    const auto glyph = screen::glyph(static_cast<std::uint8_t>(c));
    for (int line = 0; line < 8; ++line) {
      // Bit 7 is the leftmost pixel. At scale 4 by 3 with the origin at (330, 22), bit 7 of the
      // first glyph line fills columns 330 to 333 on rows 22 to 24.
      const std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
      for (int bit = 0; bit < 8; ++bit)
        if ((bits >> (7 - bit)) & 1)
          for (int dy = 0; dy < scale_y; ++dy)
            g.line(x + bit * scale_x, y + line * scale_y + dy, x + bit * scale_x + scale_x - 1, y + line * scale_y + dy,
                   foreground);
    }
    x += 8 * scale_x;
  }
}

// Prints code page 437 text (written here as UTF-8) at a row and column.
void print_at(Screen& s, int row, int col, std::string_view utf8, std::uint8_t attribute = 0x07) {
  // Converted before measuring: an accented letter takes two bytes in UTF-8 but one in code page
  // 437, so only the converted length is the number of columns.
  const std::string bytes = text::cp(utf8);
  // Columns count from 1, so the text ends on col - 1 + size: from column 2, 79 characters just
  // fit in 80. The check comes before the first put_char, so text that is too long leaves the
  // screen untouched.
  if (col - 1 + static_cast<int>(bytes.size()) > s.columns())
    throw std::logic_error("text past the right edge: " + std::string(utf8));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    s.put_char(row, col + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]), attribute);
}

// Overwrites the characters as well as the colours, so a bar must be filled before its text is
// printed.
void fill_row(Screen& s, int row, std::uint8_t attribute) {
  for (int col = 1; col <= s.columns(); ++col) s.put_char(row, col, ' ', attribute);
}

}  // namespace

std::vector<Coastline> read_coastlines(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<Coastline> coastlines;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    Coastline c;
    GeoPoint p;
    // Ends at the first thing that is not a number or at the end of the line; the eof test after
    // the loop tells the two apart. A blank line reaches the end with no points and is skipped
    // without an error.
    while (fields >> p.lon_east_deg >> p.lat_deg) {
      // The limits themselves are allowed, as coastlines may touch the 180th meridian or a pole.
      // The check keeps projected points inside the map's columns 4 to 632 and rows 2 to 130.
      if (std::abs(p.lon_east_deg) > 180.0f || std::abs(p.lat_deg) > 90.0f)
        throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": point off the globe");
      c.push_back(p);
    }
    if (!fields.eof()) throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": malformed");
    // A single point makes no line and is dropped. This also means that front() in draw_world_map
    // finds a point in each coastline read here.
    if (c.size() >= 2) coastlines.push_back(std::move(c));
  }
  return coastlines;
}

void draw_world_map(Screen& s, const std::vector<Coastline>& coastlines) {
  s.set_mode(screen::Mode::graphics, 80);
  Graphics g(s);
  for (const Coastline& c : coastlines) {
    // Needs a coastline that is not empty. Nothing splits a line at the 180th meridian: one going
    // from 179 E to 179 W would be drawn right across the map, so the data must be cut there.
    const auto first = map_point(c.front());
    g.pset(first.x, first.y, foreground);
    for (std::size_t i = 1; i < c.size(); ++i) {
      const auto p = map_point(c[i]);
      g.line_to(p.x, p.y, foreground);
    }
  }
}

void draw_title_picture(Screen& s, const std::vector<Coastline>& coastlines) {
  s.set_mode(screen::Mode::graphics, 80);
  Graphics g(s);
  g.box(0, 0, 639, 199, foreground);
  g.box(3, 1, 636, 198, foreground);

  // The globe, seen from above the Atlantic, with a graticule of dots every
  // 30 degrees, the coastlines, and the great circle from Madrid to Buenos Aires.
  const Globe globe(158, 100, 130, 15.0, -30.0);
  globe.outline(g);
  for (int lat = -60; lat <= 60; lat += 30) {
    std::vector<std::array<double, 2>> parallel;
    for (double lon = -180.0; lon <= 180.0; lon += 2.0) parallel.push_back({static_cast<double>(lat), lon});
    globe.dots(g, parallel);
  }
  for (int lon = -180; lon < 180; lon += 30) {
    std::vector<std::array<double, 2>> meridian;
    for (double lat = -88.0; lat <= 88.0; lat += 4.0) meridian.push_back({lat, static_cast<double>(lon)});
    globe.dots(g, meridian);
  }
  for (const Coastline& c : coastlines) {
    std::vector<std::array<double, 2>> points;
    for (const GeoPoint& p : c) points.push_back({p.lat_deg, p.lon_east_deg});
    globe.polyline(g, points);
  }
  constexpr double madrid_lat = 40.4, madrid_lon = -3.7, far_lat = -34.6, far_lon = -58.4;
  globe.polyline(g, great_circle_points(madrid_lat, madrid_lon, far_lat, far_lon, 0.0, 1.0));
  // The path itself, drawn twice as thick, and the two stations.
  const double path_turn = turn_between(madrid_lat, madrid_lon, far_lat, far_lon);
  auto path = great_circle_points(madrid_lat, madrid_lon, far_lat, far_lon, 0.0, path_turn);
  for (auto& [lat, lon] : path) lon += 0.8;
  globe.polyline(g, path);
  for (const auto& [lat, lon] : {std::array<double, 2>{madrid_lat, madrid_lon}, {far_lat, far_lon}})
    if (const auto p = globe.project(lat, lon)) {
      g.circle(p->x, p->y, 6, foreground);
      g.circle(p->x, p->y, 3, foreground);
    }

  // The name, and what the suite does, centred under it.
  constexpr int name_x = 330, name_scale_x = 4, name_width = 8 * 8 * name_scale_x;
  big_text(g, name_x, 22, "SOLTRAZA", name_scale_x, 3);
  g.line(name_x, 50, name_x + name_width - 1, 50, foreground);
  g.line(name_x, 52, name_x + name_width - 1, 52, foreground, 0xAAAA);
  auto centred = [&](int row, std::string_view utf8) {
    const int length = static_cast<int>(text::cp(utf8).size());
    print_at(s, row, (name_x + name_width / 2 - length * 4) / 8 + 1, utf8);
  };
  for (const PictureText& line : title_texts()) centred(line.row, line.text);
  g.box(331, 174, 583, 187, foreground);
  s.forget_graphics_chars();
}

void draw_help_screen(Screen& s) {
  s.set_mode(screen::Mode::text, 80);
  constexpr std::uint8_t bar = 0x30;      // black on cyan
  constexpr std::uint8_t body = 0x07;     // light grey on black
  constexpr std::uint8_t heading = 0x0E;  // yellow on black
  constexpr std::uint8_t key = 0x0B;      // light cyan on black

  fill_row(s, 1, bar);
  print_at(s, 1, 3, "S O L T R A Z A   -   Predicción de la propagación en HF   -   AYUDA", bar);

  print_at(s, 3, 2, "Calcula hora a hora la MUF (MFU en la gráfica), la FOT y la LUF (mFU) entre", body);
  print_at(s, 4, 2, "tu estación y una estación DX por el camino corto o el largo; dibuja el", body);
  print_at(s, 5, 2, "circuito y la línea gris en el mapa del mundo y da el orto y el ocaso del sol.", body);

  print_at(s, 7, 2, "DATOS QUE SE PIDEN", heading);
  print_at(s, 8, 2, "Indicativo local (Enter: el de QTH.DAT) - Lat. (+N) y Lon. (+O) en grados", body);
  print_at(s, 9, 2, "Mes y día (Enter: la fecha del sistema) - Nº de Wolf, o flujo solar con F", body);
  print_at(s, 10, 2, "(F150; Enter: el fichero WOLF) - Camino corto [1] o largo [2] - Prefijo DX", body);

  print_at(s, 12, 2, "TECLAS DE LA GRAFICA", heading);
  struct KeyLine {
    const char* key;
    const char* what;
  };
  const KeyLine left[] = {
      {"I", "intercambia las estaciones"},
      {"C", "camino corto"},
      {"L", "camino largo"},
      {"T", "tabla horaria"},
      {"<", "mapa de la MUF"},
      {"#", "intérprete de órdenes"},
      {"F1", "circuito y línea gris"},
  };
  const KeyLine right[] = {
      {"O", "orto y ocaso en las dos estaciones"},
      {"F", "fecha; MUF, FOT y LUF de la hora"},
      {"M", "otra estación DX"},
      {"R", "empezar de nuevo"},
      {"v", "versión"},
      {"Q", "terminar"},
      {"F10", "poner el reloj en hora"},
  };
  for (int i = 0; i < 7; ++i) {
    print_at(s, 13 + i, 3, left[i].key, key);
    print_at(s, 13 + i, 7, left[i].what, body);
    print_at(s, 13 + i, 40, right[i].key, key);
    print_at(s, 13 + i, 45, right[i].what, body);
  }

  print_at(s, 21, 2, "MAPA DE LA MUF", heading);
  print_at(s, 22, 3, "L", key);
  print_at(s, 22, 4, "/", body);
  print_at(s, 22, 5, "C", key);
  print_at(s, 22, 7, "camino largo o corto", body);
  print_at(s, 22, 29, "H", key);
  print_at(s, 22, 31, "hora siguiente", body);
  print_at(s, 22, 47, "W", key);
  print_at(s, 22, 49, "otra actividad solar", body);
  print_at(s, 23, 3, "R", key);
  print_at(s, 23, 5, "de nuevo", body);
  print_at(s, 23, 15, "v", key);
  print_at(s, 23, 17, "versión", body);
  print_at(s, 23, 27, "Esc", key);
  print_at(s, 23, 31, "salir", body);
  print_at(s, 24, 2, "F12 en la ventana: foto PNG", body);

  fill_row(s, 25, bar);
  print_at(s, 25, 2, "Ficheros: QTH.DAT WOLF LATLONG EMU   Mayúscula o minúscula (v: solo minúscula)", bar);
  for (int row = help_program_first_row; row <= help_program_last_row; ++row)
    for (int col = help_program_first_col; col <= 80; ++col)
      if (s.char_at(row, col) != ' ') throw std::logic_error("help text where the program writes");
}

}  // namespace soltraza::pictures
