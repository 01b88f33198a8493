#pragma once
// The pictures of `soltraza mapa --azimutal` and `--plano`: the MUF around
// the station shaded cell by cell (orbica's four band classes as orbica's
// patterns, or a colour scale of the MUF), the coastlines, the range rings
// and bearings (azimuthal) or the graticule (flat), the grey line, the sun,
// the station and, when asked, the great circle to a DX station.
//
// Sizes and places are fixed (cli/ESQUEMA.md gives them, so that a point of
// the picture can be found from its bearing and distance):
//   azimuthal  720 x 780 pixels, the station at (360, 390), the antipode on
//              the circle of 330 pixels about it: antipode_distance_km() / 330
//              km a pixel, north up;
//   flat       720 x 440 pixels, 2 pixels a degree, 180 W at x = 0, the
//              North Pole at y = 40.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "propagation/map_projection.h"

namespace soltraza::cli {

enum class Projection { azimuthal, flat };

inline constexpr int azimuthal_picture_width = 720;
inline constexpr int azimuthal_picture_height = 780;
inline constexpr int azimuthal_centre_x = 360;
inline constexpr int azimuthal_centre_y = 390;
inline constexpr int azimuthal_radius_px = 330;
inline constexpr int flat_picture_width = 720;
inline constexpr int flat_picture_height = 440;
inline constexpr int flat_top_y = 40;
inline constexpr int flat_pixels_per_degree = 2;

// Range rings and bearing lines of the azimuthal picture, the graticule of
// the flat one.
inline constexpr double range_ring_km = 2500.0;
inline constexpr double bearing_line_deg = 30.0;
inline constexpr double graticule_deg = 30.0;

// The colours: orbica's two (black and its light grey), and those of --color.
inline constexpr std::uint32_t mono_background = 0x000000;
inline constexpr std::uint32_t mono_foreground = 0xAAAAAA;
inline constexpr std::uint32_t colour_coast = 0xFFFFFF;

// A coastline: points in degrees, longitude west positive.
using Coastline = std::vector<propagation::GeoPoint>;

// The supplied coastlines: a polyline a line, "lon lat" pairs in degrees,
// east and north positive. A file that cannot be read or a malformed line is
// a Failure naming the file (and the line).
std::vector<Coastline> read_coastlines(const std::filesystem::path& file);

struct MapPicture {
  Projection projection = Projection::azimuthal;
  bool colour = false;
  propagation::GeoPoint station;
  std::optional<propagation::GeoPoint> dx;  // --hasta: the great circle to it
  bool long_path = false;                   // the great circle the long way round
  propagation::GeoPoint subsolar;
  // The cells of the projection's grid, their values (MHz) and band classes.
  const std::vector<propagation::GridCell>* cells = nullptr;
  const std::vector<float>* values = nullptr;
  const std::vector<int>* classes = nullptr;
  const std::vector<Coastline>* coastlines = nullptr;
  std::string title;     // UTF-8, the first line
  std::string subtitle;  // UTF-8, the second line
};

// Where a point falls on the picture, in pixels (fractions kept).
struct PicturePoint {
  double x = 0.0;
  double y = 0.0;
};
PicturePoint picture_point(Projection projection, const propagation::GeoPoint& station,
                           const propagation::GeoPoint& point);

// The pixels (0xRRGGBB, row by row) and their size.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
};
Pixels draw_map_picture(const MapPicture& picture);

}  // namespace soltraza::cli
