#pragma once
// soltraza mapa --azimutal and --plano: the MUF around the station on a grid
// of cells of its own, in the azimuthal equidistant projection centred on
// the station or on a flat map of the world, as a text map, CSV, JSON
// (schemas soltraza-mapa-azimutal/1 and soltraza-mapa-plano/1, cli/ESQUEMA.md)
// and a picture (cli/map_picture.h).
#include "cli/command_line.h"

namespace soltraza::cli {

// The file of coastlines the pictures draw, in the suite's folder.
inline constexpr const char* coastlines_file = "COSTAS.TXT";

// The command with --azimutal or --plano among its arguments.
int projected_map(const Arguments& a);

}  // namespace soltraza::cli
