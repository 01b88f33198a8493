/*
 * Computes the MUF over an azimuthal or flat grid of cells and writes it as a text map, CSV, JSON
 * or a PNG picture. A ProjectedMap carries the inputs in and the results out: compute() fills the
 * flux, the subsolar point and three parallel vectors (cells, values, classes) in which one index
 * means one cell. The writers only read them, so compute() has to run first; the JSON and PNG
 * entry points call it themselves, and the command calls it once its outputs are open. Longitudes
 * stay west positive inside and take the requested sign only as CSV or JSON is written.
 */
#include "cli/projected_map.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/circuit_report.h"
#include "cli/inputs.h"
#include "cli/map_picture.h"
#include "cli/output.h"
#include "cli/wolf_age.h"
#include "cli/writer.h"
#include "common/render/png.h"
#include "common/text/cp437.h"
#include "propagation/map_prediction.h"

namespace soltraza::cli {

namespace {

namespace fs = std::filesystem;
using propagation::GeoPoint;
using propagation::GridCell;

inline constexpr const char* azimuthal_schema = "soltraza-mapa-azimutal/1";
inline constexpr const char* flat_schema = "soltraza-mapa-plano/1";

GeoPoint geo(const Station& st) { return {st.lat_deg, st.lon_deg}; }

// Of the date only the month and the day are passed on; the year does not reach the model.
propagation::MapInputs map_inputs(const ProjectedMap& m) {
  propagation::MapInputs in;
  in.lat_station_deg = m.station.lat_deg;
  in.lon_station_deg = m.station.lon_deg;
  in.month = static_cast<float>(m.date.month);
  in.day = static_cast<float>(m.date.day);
  in.hour_utc = m.hour_utc;
  in.wolf = m.activity.wolf;
  in.path = m.long_path ? propagation::Path::long_path : propagation::Path::short_path;
  return in;
}

// The map of orbica for the same entries gives the flux, the sun, the time
// the model reads day and night by; every cell of the grid is then asked the
// question orbica asks its own cells.
void compute(ProjectedMap& m) {
  const propagation::MapInputs in = map_inputs(m);
  const propagation::MapPrediction map = propagation::predict_map(in);
  m.flux_sfu = map.flux_sfu;
  // Brings the longitude into (-180, 180]: fmod leaves it between -360 and 360, and one turn more
  // or less does the rest. 270 becomes -90, and -180 becomes 180, so the antimeridian has a single
  // value.
  double sun_lon = std::fmod(static_cast<double>(map.sun_lon_deg), 360.0);
  if (sun_lon > 180.0) sun_lon -= 360.0;
  if (sun_lon <= -180.0) sun_lon += 360.0;
  m.subsolar = {map.sun.declination_deg, sun_lon};
  // The order matters from here on: the values are computed for these cells and the classes from
  // those values, which keeps the three vectors the same length and in the same order.
  m.cells =
      m.projection == Projection::azimuthal ? propagation::azimuthal_grid(geo(m.station)) : propagation::flat_grid();
  // The query takes month, day and local time from the prediction, not from the inputs, so the
  // cells are asked with the same time the map was computed with.
  m.values =
      propagation::cell_values(propagation::cell_query(in, map.month, map.day, map.local_time_h, 0.0f, 0.0f), m.cells);
  // The classes are appended one by one, so without this a second compute() on the same map would
  // leave the old ones in front and shift every index.
  m.classes.clear();
  for (const float v : m.values) m.classes.push_back(propagation::muf_class(v));
}

// Rounds to the nearest minute: 13.5 gives 810 minutes and "13:30". The remainder by a whole day
// turns 23.995, which rounds to 1440 minutes, into "00:00" instead of "24:00".
std::string hour_text(float hour_utc) {
  const int minutes = static_cast<int>(std::lround(hour_utc * 60.0f)) % (24 * 60);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
  return buf;
}

// The station's name and locality are held in CP437 and converted here, since the outputs are
// UTF-8. An empty locality leaves out the parentheses too.
std::string place_of(const Station& st) {
  std::string place = text::cp437_to_utf8(st.name);
  if (!st.locality.empty()) place += " (" + text::cp437_to_utf8(st.locality) + ")";
  return place;
}

std::string number_string(float value) {
  std::string s;
  append_number(s, value);
  return s;
}

float shown_lon(float lon_west_deg, bool west_positive) { return west_positive ? lon_west_deg : -lon_west_deg; }

// Needs the flux, so it is valid only after compute(). The text map and the picture's subtitle
// share it.
std::string inputs_line(const ProjectedMap& m) {
  return date_text(m.date) + " " + hour_text(m.hour_utc) + " UTC  camino " + (m.long_path ? "largo" : "corto") +
         "  Wolf " + number_string(m.activity.wolf) + "  flujo " + number_string(m.flux_sfu);
}

// A band class as one character of the text maps (those of mapa's own).
char class_char(int band) {
  // The legend in append_text() repeats these characters by hand, so both change together. A class
  // other than these four is drawn as '.', which the legend calls "ninguna".
  switch (band) {
    case 28: return '#';
    case 21: return '=';
    case 14: return '-';
    case 7: return ':';
    default: return '.';
  }
}

// The text maps' first cell column, after a row's label.
constexpr std::size_t cell_column = 7;

void append_text(std::string& out, const ProjectedMap& m) {
  out += "Mapa de la MUF desde " + place_of(m.station) + "\n";
  out += "Fecha  " + inputs_line(m) + "\n";
  const std::string legend = "# 28 MHz (10 m)   = 21 MHz (15 m)   - 14 MHz (20 m)   : 7 MHz (40 m)   . ninguna\n";
  if (m.projection == Projection::flat) {
    // North at the top, 180 W on the left, a character a cell.
    std::string head(cell_column + propagation::flat_columns, ' ');
    // The head is as wide as a row with its label, so replacing equal lengths keeps the marks over
    // the left edge, the middle and the right edge of the cells.
    head.replace(cell_column, 5, "180 O");
    head.replace(cell_column + propagation::flat_columns / 2, 1, "0");
    head.replace(head.size() - 5, 5, "180 E");
    out += head + "\n";
    // The cells are stored row by row from the south, so the rows are walked backwards to print
    // the north first.
    for (int row = propagation::flat_rows - 1; row >= 0; --row) {
      // The cells of a row share their latitude, so the first one gives the label.
      const float lat = m.cells[static_cast<std::size_t>(row * propagation::flat_columns)].lat_deg;
      char label[16];
      // Four characters of number, a space, the letter and a space make the seven of cell_column:
      // 2.5 north gives " 2.5 N ". Another width would move the rows out from under the head.
      std::snprintf(label, sizeof label, "%4.1f %s ", std::fabs(static_cast<double>(lat)), lat >= 0 ? "N" : "S");
      out += label;
      for (int col = 0; col < propagation::flat_columns; ++col)
        out += class_char(m.classes[static_cast<std::size_t>(row * propagation::flat_columns + col)]);
      out += "\n";
    }
    out += legend;
    return;
  }
  // A line a bearing; along it the station, the rings every 500 km, the antipode.
  const int rings = propagation::azimuthal_rings();
  // The labels over their columns: the station, the ring of 10 000 km, the antipode.
  std::string head(cell_column + static_cast<std::size_t>(rings) + 2, ' ');
  head.replace(0, 5, "Rumbo");
  head.replace(cell_column, 4, "0 km");
  // The station takes the first cell column and ring 1 the next, so ring 20, at 20 x 500 = 10000
  // km, stands 20 columns after the station.
  head.replace(cell_column + 20, 8, "10000 km");
  // Cuts the eight columns that "antípoda" fills, so that its last letter stands over the
  // antipode's column. The word is appended, not put in with replace(), because its í takes two
  // bytes in UTF-8 and a byte count would not match the columns.
  head.resize(head.size() - 8);
  out += head + "antípoda\n";
  const std::size_t antipode = m.cells.size() - 1;
  for (int sector = 0; sector < propagation::azimuthal_sectors; ++sector) {
    char label[16];
    // The two escaped bytes are the degree sign in UTF-8, one column wide, so the label takes
    // eight bytes but the seven columns of cell_column.
    std::snprintf(label, sizeof label, "%3d\xc2\xb0   ", static_cast<int>(sector * propagation::azimuthal_sector_deg));
    std::string line = label;
    line += class_char(m.classes[0]);
    // Cell 0 is the station, then come the rings outwards, each with one cell per sector, and the
    // antipode is last. Ring 2 of sector 0 is therefore cell 1 + azimuthal_sectors. The station
    // and the antipode lie on every bearing, so each line repeats them.
    for (int ring = 1; ring <= rings; ++ring)
      line += class_char(m.classes[static_cast<std::size_t>(1 + (ring - 1) * propagation::azimuthal_sectors + sector)]);
    line += class_char(m.classes[antipode]);
    out += line + "\n";
  }
  out += legend;
}

void append_csv(std::string& out, const ProjectedMap& m) {
  const bool azimuthal = m.projection == Projection::azimuthal;
  out += azimuthal ? "rumbo,distancia_km,lat,lon,muf,banda\n" : "lat,lon,muf,banda\n";
  // The bearing and range columns exist only for the azimuthal grid, so this condition has to
  // agree with the header chosen above.
  for (std::size_t i = 0; i < m.cells.size(); ++i) {
    const GridCell& c = m.cells[i];
    if (azimuthal) {
      append_number(out, static_cast<float>(c.bearing_deg));
      out += ',';
      append_number(out, static_cast<float>(c.range_km));
      out += ',';
    }
    append_number(out, c.lat_deg);
    out += ',';
    append_number(out, shown_lon(c.lon_deg, m.west_positive));
    out += ',';
    append_number(out, m.values[i]);
    out += ',' + std::to_string(m.classes[i]) + '\n';
  }
}

// The shared function leaves the object open for further fields; with none to add here, the brace
// closes it.
void append_json_station(std::string& out, const Station& st, bool west_positive) {
  append_json_station_fields(out, st, west_positive);
  out += '}';
}

void append_json(std::string& out, const ProjectedMap& m) {
  const bool azimuthal = m.projection == Projection::azimuthal;
  out += "{\"esquema\":\"";
  out += azimuthal ? azimuthal_schema : flat_schema;
  out += "\",\"desde\":";
  append_json_station(out, m.station, m.west_positive);
  // Without a second station the key is left out, not written as null. The text map and the CSV do
  // not show that station.
  if (m.dx) {
    out += ",\"hasta\":";
    append_json_station(out, *m.dx, m.west_positive);
  }
  out += ",\"fecha\":\"" + date_text(m.date) + "\",\"hora_utc\":\"" + hour_text(m.hour_utc) + "\",\"camino\":\"" +
         (m.long_path ? "largo" : "corto") + "\",\"wolf\":";
  append_number(out, m.activity.wolf);
  out += ",\"flujo\":";
  append_number(out, m.flux_sfu);
  out += ",\"oeste_positivo\":";
  out += m.west_positive ? "true" : "false";
  out += ",\"sol\":{\"lat\":";
  append_number(out, static_cast<float>(m.subsolar.lat_deg));
  out += ",\"lon\":";
  append_number(out, shown_lon(static_cast<float>(m.subsolar.lon_deg), m.west_positive));
  out += "},\"celdas\":[";
  for (std::size_t i = 0; i < m.cells.size(); ++i) {
    const GridCell& c = m.cells[i];
    if (i > 0) out += ',';
    out += '{';
    if (azimuthal) {
      out += "\"rumbo\":";
      append_number(out, static_cast<float>(c.bearing_deg));
      out += ",\"distancia_km\":";
      append_number(out, static_cast<float>(c.range_km));
      out += ',';
    }
    out += "\"lat\":";
    append_number(out, c.lat_deg);
    out += ",\"lon\":";
    append_number(out, shown_lon(c.lon_deg, m.west_positive));
    out += ",\"muf\":";
    append_number(out, m.values[i]);
    out += ",\"banda\":" + std::to_string(m.classes[i]) + '}';
  }
  out += "]}\n";
}

// The picture gets pointers to the map's vectors and to the local coastlines, not copies, so all
// of them must stay alive and unchanged until draw_map_picture() returns. Unreadable coastlines or
// an empty PNG end in a Failure, so no partial image is returned.
std::string picture_bytes(const ProjectedMap& m, bool colour, int scale, const fs::path& folder) {
  const fs::path coast_file = folder / coastlines_file;
  const std::vector<Coastline> coastlines = read_coastlines(coast_file);
  MapPicture pic;
  pic.projection = m.projection;
  pic.colour = colour;
  pic.station = geo(m.station);
  if (m.dx) pic.dx = geo(*m.dx);
  pic.long_path = m.long_path;
  pic.subsolar = m.subsolar;
  pic.cells = &m.cells;
  pic.values = &m.values;
  pic.classes = &m.classes;
  pic.coastlines = &coastlines;
  pic.title = "MUF desde " + place_of(m.station) + (m.dx ? " hacia " + place_of(*m.dx) : std::string());
  pic.subtitle = inputs_line(m);
  const Pixels pixels = draw_map_picture(pic);
  std::string bytes = render::image_png(pixels.rgb, pixels.width, pixels.height, scale);
  if (bytes.empty()) throw Failure("no se pudo hacer la imagen PNG");
  return bytes;
}

}  // namespace

std::string projected_map_json(ProjectedMap& m) {
  compute(m);
  std::string out;
  append_json(out, m);
  return out;
}

std::string projected_map_png(ProjectedMap& m, bool colour, int scale, const fs::path& folder) {
  compute(m);
  return picture_bytes(m, colour, scale, folder);
}

// Contradictory options are refused before any file is read or opened. The inputs are then
// gathered, the outputs opened, the map computed once, and both the picture and the text are made
// from that one result.
int projected_map(const Arguments& a) {
  if (a.has("--azimutal") && a.has("--plano")) throw UsageError("--azimutal y --plano no van juntas");
  if (a.has("--csv") && a.has("--json")) throw UsageError("--csv y --json no van juntas");
  int scale = 1;
  if (const auto e = a.value("--escala")) {
    // Exactly one digit from 1 to 8 is accepted, so "08" and "10" are both refused and the
    // subtraction below needs no further check.
    if (e->size() != 1 || (*e)[0] < '1' || (*e)[0] > '8')
      throw UsageError("escala no válida: " + *e + " (--escala N, de 1 a 8)");
    scale = (*e)[0] - '0';
    if (!a.has("--png")) throw UsageError("--escala es de la imagen: falta --png FICHERO");
  }
  if (a.has("--color") && !a.has("--png")) throw UsageError("--color es de la imagen: falta --png FICHERO");
  const fs::path folder = data_dir();
  ProjectedMap m;
  m.projection = a.has("--plano") ? Projection::flat : Projection::azimuthal;
  m.west_positive = a.has("--oeste-positivo");
  m.date = date_option(a.value("--fecha"));
  m.hour_utc = a.value("--hora") ? parse_hour(*a.value("--hora")) : hour_now_utc();
  m.long_path = a.has("--largo");
  m.activity = activity_option(a.value("--actividad"), folder, WolfFloor::at_least_one);
  // An activity given by hand does not depend on the WOLF file, so its age is then not looked at.
  // The warning is printed last, after the outputs are finished.
  const std::string wolf_warning = a.value("--actividad") ? std::string() : old_wolf_warning(folder, "mapa");
  StationFinder finder(folder);
  m.station = finder.find(a.positional()[0], m.west_positive, a.has("--indicativo"));
  if (const auto hasta = a.value("--hasta")) {
    if (*hasta == "-") throw UsageError("--hasta no puede ser - (QTH.DAT es la estación de origen)");
    m.dx = finder.find(*hasta, m.west_positive, a.has("--indicativo"));
  }

  // The outputs are opened first, so that an unwritable one fails at once;
  // each appears only when everything is done.
  const auto png = a.value("--png");
  // With --png alone only the picture is written. A text format or --salida next to it asks for
  // both, and without --png there is always a text output.
  const bool text_out = !png || a.has("--csv") || a.has("--json") || a.has("--salida");
  std::optional<Output> out;
  if (text_out) out.emplace(a.value("--salida"));
  std::optional<Output> picture;
  if (png) picture.emplace(*png);

  compute(m);
  if (picture) {
    // The image is built whole before finish(), so a failure while reading the coastlines or
    // drawing leaves both outputs unfinished.
    picture->text() = picture_bytes(m, a.has("--color"), scale, folder);
    picture->finish();
  }
  if (out) {
    if (a.has("--csv"))
      append_csv(out->text(), m);
    else if (a.has("--json"))
      append_json(out->text(), m);
    else
      append_text(out->text(), m);
    out->finish();
  }
  say_warning(wolf_warning);
  return status_ok;
}

}  // namespace soltraza::cli
