#include "cli/map_picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <utility>

#include "cli/command_line.h"
#include "common/screen/font8x8.h"
#include "common/text/cp437.h"

namespace soltraza::cli {

namespace {

using propagation::GeoPoint;

constexpr double degree = std::numbers::pi / 180.0;

double km_per_pixel() { return propagation::antipode_distance_km() / azimuthal_radius_px; }

// The glyph whose pixels shade a band class, as orbica prints its patterns:
// 10 m the full block, 15 m the medium shade, 20 m the light shade, 40 m
// colons.
std::uint8_t class_glyph(int band) {
  switch (band) {
    case 28: return 219;
    case 21: return 177;
    case 14: return 176;
    case 7: return ':';
    default: return ' ';
  }
}

bool pattern_lit(int band, int x, int y) {
  if (band == 0) return false;
  const std::uint8_t row = screen::glyph(class_glyph(band))[static_cast<std::size_t>(y & 7)];
  return (row >> (7 - (x & 7))) & 1;
}

// The colour scale of the MUF, MHz: dark blue at 4 through cyan, green and
// yellow to red at 35 and above; grey where no band is open. In half-MHz
// steps, so that a picture has few colours.
std::uint32_t scale_colour(float value_mhz) {
  if (!(value_mhz > 0.0f)) return 0x3A3A3A;
  struct Stop {
    float mhz;
    std::uint32_t rgb;
  };
  static constexpr std::array<Stop, 7> stops = {{{0.0f, 0x181860},
                                                 {4.0f, 0x2040C0},
                                                 {7.0f, 0x20A0E0},
                                                 {14.0f, 0x30C050},
                                                 {21.0f, 0xF0E040},
                                                 {28.0f, 0xF08020},
                                                 {35.0f, 0xD02020}}};
  const float v = std::min(std::round(value_mhz * 2.0f) / 2.0f, stops.back().mhz);
  std::size_t i = 1;
  while (i + 1 < stops.size() && v > stops[i].mhz) ++i;
  const float t = std::clamp((v - stops[i - 1].mhz) / (stops[i].mhz - stops[i - 1].mhz), 0.0f, 1.0f);
  std::uint32_t rgb = 0;
  for (int shift : {16, 8, 0}) {
    const float a = static_cast<float>((stops[i - 1].rgb >> shift) & 0xFF);
    const float b = static_cast<float>((stops[i].rgb >> shift) & 0xFF);
    rgb |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
  }
  return rgb;
}

// How a line is drawn: its colour, or in orbica's two colours the one that
// shows against the cell (dark over a 10 m cell, as orbica's inverted cells
// show the coast), and a 16-pixel on/off style (0xFFFF solid).
struct Ink {
  std::uint32_t rgb = mono_foreground;
  bool contrast = false;
  std::uint16_t style = 0xFFFF;
  std::optional<std::uint32_t> gaps = std::nullopt;  // the colour of the style's gaps, else left as they are
};

class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t background)
      : width_(width),
        height_(height),
        rgb_(static_cast<std::size_t>(width * height), background),
        full_(static_cast<std::size_t>(width * height), 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  void set(int x, int y, std::uint32_t rgb) {
    if (inside(x, y)) rgb_[index(x, y)] = rgb;
  }
  // A pixel of a 10 m cell in orbica's colours.
  void mark_full(int x, int y) { full_[index(x, y)] = 1; }

  void ink(int x, int y, const Ink& ink) {
    if (!inside(x, y)) return;
    rgb_[index(x, y)] = ink.contrast && full_[index(x, y)] ? mono_background : ink.rgb;
  }

  // A straight line, the style running on from step (which it advances).
  void line(double x0, double y0, double x1, double y1, const Ink& ink, int& step) {
    const int ax = static_cast<int>(std::floor(x0)), ay = static_cast<int>(std::floor(y0));
    const int bx = static_cast<int>(std::floor(x1)), by = static_cast<int>(std::floor(y1));
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int err = dx + dy, x = ax, y = ay;
    while (true) {
      if ((ink.style >> (15 - (step++ & 15))) & 1)
        this->ink(x, y, ink);
      else if (ink.gaps)
        set(x, y, *ink.gaps);
      if (x == bx && y == by) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }

  void circle(double cx, double cy, double r, const Ink& ink) {
    const int points = std::max(8, static_cast<int>(std::ceil(2.0 * std::numbers::pi * r)));
    for (int i = 0; i < points; ++i) {
      if (!((ink.style >> (15 - (i & 15))) & 1)) continue;
      const double a = 2.0 * std::numbers::pi * i / points;
      this->ink(static_cast<int>(std::floor(cx + r * std::sin(a))), static_cast<int>(std::floor(cy - r * std::cos(a))),
                ink);
    }
  }

  // Text in the 8 x 8 font, each character a cell of its own (its glyph
  // on the background, as the PC prints it); cut at the right edge.
  void text(int x, int y, std::string_view utf8, std::uint32_t rgb, std::uint32_t background) {
    for (const char c : text::utf8_to_cp437(utf8)) {
      if (x + 8 > width_) break;
      const auto glyph = screen::glyph(static_cast<std::uint8_t>(c));
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) set(x + gx, y + gy, (glyph[gy] >> (7 - gx)) & 1 ? rgb : background);
      x += 8;
    }
  }

  Pixels release() { return {width_, height_, std::move(rgb_)}; }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }
  int width_, height_;
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint8_t> full_;
};

std::size_t text_columns(std::string_view utf8) { return text::utf8_to_cp437(utf8).size(); }

// Draws the points as one polyline, broken where two points lie far apart
// on the picture (across the flat map's edge, round the azimuthal map's
// rim near the antipode).
void polyline(Canvas& canvas, const MapPicture& pic, const std::vector<GeoPoint>& points, const Ink& ink,
              double longest_px) {
  int step = 0;
  std::optional<PicturePoint> last;
  for (const GeoPoint& p : points) {
    const PicturePoint q = picture_point(pic.projection, pic.station, p);
    if (last && std::hypot(q.x - last->x, q.y - last->y) <= longest_px)
      canvas.line(last->x, last->y, q.x, q.y, ink, step);
    last = q;
  }
}

// The cells of the grid, pixel by pixel: the colour (or orbica's pattern)
// of each cell worked out once, then every pixel of the map takes its
// cell's.
void shade_cells(Canvas& canvas, const MapPicture& pic) {
  const auto& classes = *pic.classes;
  std::vector<std::uint32_t> colours;
  if (pic.colour)
    for (const float v : *pic.values) colours.push_back(scale_colour(v));
  const auto shade = [&](int x, int y, std::size_t cell) {
    if (pic.colour) {
      canvas.set(x, y, colours[cell]);
      return;
    }
    const int band = classes[cell];
    if (band == 28) canvas.mark_full(x, y);
    canvas.set(x, y, pattern_lit(band, x, y) ? mono_foreground : mono_background);
  };
  if (pic.projection == Projection::azimuthal) {
    // The north-east quarter, and each of its pixels mirrored into the other
    // three: a bearing b there is 180 - b, 180 + b and 360 - b in them (the
    // centre lies between pixels, so the quarters mirror pixel for pixel).
    const double r2 = static_cast<double>(azimuthal_radius_px) * azimuthal_radius_px;
    const std::size_t sectors = propagation::azimuthal_sectors;
    for (int qy = 0; qy < azimuthal_radius_px; ++qy)
      for (int qx = 0; qx < azimuthal_radius_px; ++qx) {
        const double dx = qx + 0.5, dy = qy + 0.5;
        const double d2 = dx * dx + dy * dy;
        if (d2 > r2) continue;
        const std::size_t cell =
            propagation::azimuthal_cell_index(std::atan2(dx, dy) / degree, std::sqrt(d2) * km_per_pixel());
        const std::size_t last = pic.cells->size() - 1;
        const int east = azimuthal_centre_x + qx, west = azimuthal_centre_x - 1 - qx;
        const int north = azimuthal_centre_y - 1 - qy, south = azimuthal_centre_y + qy;
        if (cell == 0 || cell == last) {
          for (const int y : {north, south})
            for (const int x : {east, west}) shade(x, y, cell);
          continue;
        }
        const std::size_t ring_start = 1 + (cell - 1) / sectors * sectors, sector = (cell - 1) % sectors;
        shade(east, north, cell);
        shade(east, south, ring_start + (sectors / 2 + sectors - sector) % sectors);
        shade(west, south, ring_start + (sectors / 2 + sector) % sectors);
        shade(west, north, ring_start + (sectors - sector) % sectors);
      }
  } else {
    for (int y = flat_top_y; y < flat_top_y + 180 * flat_pixels_per_degree; ++y)
      for (int x = 0; x < flat_picture_width; ++x) {
        const double lat = 90.0 - (y + 0.5 - flat_top_y) / flat_pixels_per_degree;
        const double lon = 180.0 - (x + 0.5) / flat_pixels_per_degree;
        shade(x, y, propagation::flat_cell_index(lat, lon));
      }
  }
}

// Range rings, bearings and their labels; the rim is the antipode.
void azimuthal_frame(Canvas& canvas, const MapPicture& pic, std::uint32_t fg, std::uint32_t bg) {
  const Ink dotted{pic.colour ? 0x9090A0 : mono_foreground, !pic.colour, 0xCCCC};
  const Ink solid{fg, !pic.colour, 0xFFFF};
  for (double km = range_ring_km; km < propagation::antipode_distance_km(); km += range_ring_km)
    canvas.circle(azimuthal_centre_x, azimuthal_centre_y, km / km_per_pixel(), dotted);
  canvas.circle(azimuthal_centre_x, azimuthal_centre_y, azimuthal_radius_px, solid);
  for (double b = 0.0; b < 360.0; b += bearing_line_deg) {
    int step = 0;
    const double sx = std::sin(b * degree), sy = -std::cos(b * degree);
    canvas.line(azimuthal_centre_x + 14 * sx, azimuthal_centre_y + 14 * sy,
                azimuthal_centre_x + azimuthal_radius_px * sx, azimuthal_centre_y + azimuthal_radius_px * sy, dotted,
                step);
    const std::string label = std::to_string(static_cast<int>(b)) + "\xc2\xb0";
    const double lx = azimuthal_centre_x + (azimuthal_radius_px + 14) * sx;
    const double ly = azimuthal_centre_y + (azimuthal_radius_px + 14) * sy;
    canvas.text(static_cast<int>(std::lround(lx - 4.0 * static_cast<double>(text_columns(label)))),
                static_cast<int>(std::lround(ly - 4)), label, fg, bg);
  }
  for (double km = range_ring_km; km < propagation::antipode_distance_km(); km += range_ring_km) {
    const std::string label = std::to_string(static_cast<int>(km));
    canvas.text(azimuthal_centre_x + 3, static_cast<int>(std::lround(azimuthal_centre_y - km / km_per_pixel())) - 9,
                label, fg, bg);
  }
}

void flat_frame(Canvas& canvas, const MapPicture& pic) {
  const Ink dotted{pic.colour ? 0x9090A0 : mono_foreground, !pic.colour, 0xCCCC};
  for (double lat = -60.0; lat <= 60.0; lat += graticule_deg) {
    int step = 0;
    const double y = flat_top_y + (90.0 - lat) * flat_pixels_per_degree;
    canvas.line(0, y, flat_picture_width - 1, y, dotted, step);
  }
  for (double lon = -150.0; lon <= 150.0; lon += graticule_deg) {
    int step = 0;
    const double x = (180.0 + lon) * flat_pixels_per_degree;
    canvas.line(x, flat_top_y, x, flat_top_y + 180 * flat_pixels_per_degree - 1, dotted, step);
  }
}

// orbica's marks: the sun (two small circles and four rays), a station (two
// circles about a point).
void sun_rays(Canvas& canvas, PicturePoint p, const Ink& ink) {
  canvas.circle(p.x, p.y, 3, ink);
  canvas.circle(p.x, p.y, 4, ink);
  int step = 0;
  canvas.line(p.x - 10, p.y, p.x + 10, p.y, ink, step);
  canvas.line(p.x, p.y - 10, p.x, p.y + 10, ink, step);
  canvas.line(p.x - 7, p.y - 7, p.x + 7, p.y + 7, ink, step);
  canvas.line(p.x - 7, p.y + 7, p.x + 7, p.y - 7, ink, step);
}

// In colour, a dark edge keeps the sun seen over a yellow cell.
void sun_mark(Canvas& canvas, PicturePoint p, const Ink& ink, bool colour) {
  if (colour)
    for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
      sun_rays(canvas, {p.x + dx, p.y + dy}, {0x000000, false, 0xFFFF});
  sun_rays(canvas, p, ink);
}

void station_mark(Canvas& canvas, PicturePoint p, const Ink& ink, double inner, double outer) {
  canvas.circle(p.x, p.y, inner, ink);
  canvas.ink(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), ink);
  canvas.circle(p.x, p.y, outer, ink);
}

void legend(Canvas& canvas, const MapPicture& pic, int y, std::uint32_t fg, std::uint32_t bg) {
  if (pic.colour) {
    canvas.text(8, y + 2, "MUF (MHz)", fg, bg);
    const int x0 = 96, width = 350;
    for (int x = 0; x < width; ++x)
      for (int dy = 0; dy < 12; ++dy) canvas.set(x0 + x, y + dy, scale_colour(35.0f * static_cast<float>(x) / width));
    for (int mhz = 0; mhz <= 35; mhz += 7) {
      const int x = x0 + mhz * width / 35;
      for (int dy = 12; dy < 15; ++dy) canvas.set(x, y + dy, fg);
      const std::string label = std::to_string(mhz);
      canvas.text(x - 4 * static_cast<int>(label.size()), y + 16, label, fg, bg);
    }
    for (int x = 0; x < 24; ++x)
      for (int dy = 0; dy < 12; ++dy) canvas.set(480 + x, y + dy, scale_colour(0.0f));
    canvas.text(512, y + 2, "ninguna banda", fg, bg);
    return;
  }
  struct Entry {
    int band;
    const char* label;
  };
  const Entry entries[] = {{28, "10 m"}, {21, "15 m"}, {14, "20 m"}, {7, "40 m"}};
  canvas.text(8, y + 2, "Bandas:", fg, bg);
  int x = 72;
  for (const Entry& e : entries) {
    for (int dy = 0; dy < 11; ++dy)
      for (int dx = 0; dx < 26; ++dx) canvas.set(x + dx, y + dy, pattern_lit(e.band, dx, dy) ? fg : bg);
    canvas.text(x + 32, y + 2, e.label, fg, bg);
    x += 80;
  }
}

}  // namespace

std::vector<Coastline> read_coastlines(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Failure("no se pudo leer " + file.string() + " (las costas del mapa)");
  std::vector<Coastline> lines;
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    Coastline coast;
    const char* p = line.c_str();
    while (true) {
      char* end = nullptr;
      errno = 0;
      const double lon = std::strtod(p, &end);
      if (end == p) break;
      p = end;
      const double lat = std::strtod(p, &end);
      if (end == p || errno != 0 || !(std::fabs(lon) <= 180.0) || !(std::fabs(lat) <= 90.0))
        throw Failure(file.string() + ", línea " + std::to_string(number) + ": no es una costa (lon lat ...)");
      p = end;
      coast.push_back({lat, -lon});
    }
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (*p != '\0')
      throw Failure(file.string() + ", línea " + std::to_string(number) + ": no es una costa (lon lat ...)");
    if (coast.size() > 1) lines.push_back(std::move(coast));
  }
  if (in.bad()) throw Failure("no se pudo leer " + file.string() + " (las costas del mapa)");
  return lines;
}

PicturePoint picture_point(Projection projection, const GeoPoint& station, const GeoPoint& point) {
  if (projection == Projection::flat)
    return {(180.0 - point.lon_deg) * flat_pixels_per_degree,
            flat_top_y + (90.0 - point.lat_deg) * flat_pixels_per_degree};
  const propagation::BearingRange br = propagation::bearing_range(station, point);
  const double r = br.range_km / km_per_pixel();
  return {azimuthal_centre_x + r * std::sin(br.bearing_deg * degree),
          azimuthal_centre_y - r * std::cos(br.bearing_deg * degree)};
}

Pixels draw_map_picture(const MapPicture& pic) {
  const bool azimuthal = pic.projection == Projection::azimuthal;
  const std::uint32_t bg = pic.colour ? 0x101820 : mono_background;
  const std::uint32_t fg = pic.colour ? 0xE8E8E8 : mono_foreground;
  Canvas canvas(azimuthal ? azimuthal_picture_width : flat_picture_width,
                azimuthal ? azimuthal_picture_height : flat_picture_height, bg);
  canvas.text(8, 6, pic.title, fg, bg);
  canvas.text(8, 20, pic.subtitle, fg, bg);
  shade_cells(canvas, pic);
  if (azimuthal)
    azimuthal_frame(canvas, pic, fg, bg);
  else
    flat_frame(canvas, pic);
  // The farthest two points of a polyline may lie apart and still be joined.
  const double longest = azimuthal ? 120.0 : flat_picture_width / 2.0;
  const Ink coast{pic.colour ? colour_coast : mono_foreground, !pic.colour, 0xFFFF};
  for (const Coastline& c : *pic.coastlines) polyline(canvas, pic, c, coast, longest);
  // The grey line in long dashes (yellow and black in colour, seen on every cell).
  Ink grey_line{pic.colour ? 0xFFD040 : mono_foreground, !pic.colour, 0xFF00};
  if (pic.colour) grey_line.gaps = 0x000000;
  polyline(canvas, pic, propagation::terminator_points(pic.subsolar), grey_line, longest);
  sun_mark(canvas, picture_point(pic.projection, pic.station, pic.subsolar),
           {pic.colour ? 0xFFD040 : mono_foreground, !pic.colour, 0xFFFF}, pic.colour);
  const Ink path{pic.colour ? 0xFF50FF : mono_foreground, !pic.colour, 0xFFFF};
  if (pic.dx) {
    polyline(canvas, pic, propagation::great_circle_points(pic.station, *pic.dx, pic.long_path), path, longest);
    station_mark(canvas, picture_point(pic.projection, pic.station, *pic.dx), path, 3, 6);
  }
  station_mark(canvas, picture_point(pic.projection, pic.station, pic.station),
               {pic.colour ? 0xFF3030 : mono_foreground, !pic.colour, 0xFFFF}, 6, 12);
  legend(canvas, pic, canvas.height() - 30, fg, bg);
  return canvas.release();
}

}  // namespace soltraza::cli
