#pragma once
// The pictures supplied with the suite, drawn on the emulated screen with
// the suite's own primitives: the world map of the circuit screen and of
// the MUF map (coastlines in the projection of the programs), the title
// picture and the help screen.
#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/screen/screen.h"

namespace soltraza::pictures {

// A coastline: points of longitude and latitude in degrees, east and north
// positive (as the coastline data gives them).
struct GeoPoint {
  float lon_east_deg = 0.0f;
  float lat_deg = 0.0f;
};
using Coastline = std::vector<GeoPoint>;

// Reads polylines written one a line as "lon lat lon lat ..."; throws
// std::runtime_error when the file cannot be read or a line is malformed.
std::vector<Coastline> read_coastlines(const std::filesystem::path& path);

// The world map: every coastline in the foreground, in the projection of
// the map screens (180 W at column 4, Greenwich 318, 180 E 632; the North
// Pole on row 2, the equator 66, the South Pole 130), on a cleared graphics
// screen.
void draw_world_map(screen::Screen& screen, const std::vector<Coastline>& coastlines);

// The title picture: a globe with its coastlines, a graticule and the great
// circle between two stations, the suite's name and what it does.
void draw_title_picture(screen::Screen& screen, const std::vector<Coastline>& coastlines);

// The lines of text of the title picture, drawn in the 8 x 8 font on the
// character grid (UTF-8, centred under the name on their row): what a
// person reads there.
struct PictureText {
  int row;
  std::string_view text;
};
inline constexpr std::array<PictureText, 6> title_texts_table{{
    {9, "PREDICCION DE LA PROPAGACION HF"},
    {11, "MUF - FOT - LUF HORA A HORA"},
    {13, "CIRCUITO Y LINEA GRIS EN EL MAPA"},
    {15, "ORTO Y OCASO EN AMBAS ESTACIONES"},
    {17, "MAPA MUNDIAL DE LA MUF"},
    {23, "[I] AYUDA   OTRA TECLA: SEGUIR"},
}};
inline std::span<const PictureText> title_texts() { return title_texts_table; }

// The help screen in 80 x 25 colour text, Spanish. Rows 23 and 24 are left
// blank from column 40 on, where the program writes its two lines.
void draw_help_screen(screen::Screen& screen);

// The first row and first column the program writes over on the help
// screen, and its last row.
constexpr int help_program_first_row = 23;
constexpr int help_program_last_row = 24;
constexpr int help_program_first_col = 40;

}  // namespace soltraza::pictures
