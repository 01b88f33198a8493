// soltraza mapa: the MUF map of orbica without its screens. The numbers are
// predict_map's; only the picture (--png) is drawn, by orbica's own drawing
// of that map.
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/circuit_report.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/map_report.h"
#include "cli/output.h"
#include "cli/projected_map.h"
#include "cli/wolf_age.h"
#include "cli/writer.h"
#include "common/render/png.h"
#include "common/text/cp437.h"
#include "map/map_picture.h"
#include "propagation/map_prediction.h"

namespace soltraza::cli {

namespace {

namespace fs = std::filesystem;

// Written as the esquema field of the JSON. The help text below spells the same name by hand, so a
// change of schema has to be made in both.
inline constexpr const char* mapa_schema = "soltraza-mapa/1";
// The largest whole-number scale of the picture (640 x 400 times it).
inline constexpr int max_scale = 8;

// mapa asks for these options by the same spelling in a.has and a.value, so renaming one means
// changing it in both places. The options of the projected maps are declared here too, because
// they come in through this same command.
const CommandSyntax mapa_syntax{
    "mapa",
    "DESDE [opciones]",
    "Mapa mundial de la MUF desde una estación, el mismo de orbica, en texto, PNG, CSV o JSON.",
    {{"--fecha", "AAAA-MM-DD", "día del mapa (por defecto hoy, UTC)"},
     {"--hora", "HH[:MM]", "hora UTC (por defecto la actual)"},
     {"--actividad", "N|FNNN", "número de Wolf N (al menos 1) o flujo solar FNNN (por defecto el fichero WOLF)"},
     {"--largo", "", "camino largo (por defecto el corto)"},
     {"--oeste-positivo", "", "longitudes con el oeste positivo, al entrar y al salir"},
     {"--indicativo", "", "DESDE es un indicativo, no un localizador"},
     {"--azimutal", "", "el mapa centrado en la estación, cada punto a su rumbo y distancia (celdas propias)"},
     {"--plano", "", "el mundo en un mapa plano, con las celdas y la imagen del azimutal"},
     {"--hasta", "DX",
      "con --azimutal o --plano, el círculo máximo hasta la estación DX (con --indicativo, también un indicativo)"},
     {"--png", "FICHERO", "la imagen de orbica, 640 x 400 píxeles (o la del azimutal o del plano)"},
     {"--color", "", "la imagen del azimutal o del plano con una escala de color de la MUF"},
     {"--escala", "N", "la imagen N veces mayor (1 a 8)"},
     {"--csv", "", "las celdas en CSV: centro, MUF y banda (las 300 de orbica, o las del azimutal o plano)"},
     {"--json", "", "las celdas en JSON (esquema soltraza-mapa/1, -mapa-azimutal/1 o -mapa-plano/1)"},
     {"--salida", "FICHERO", "escribe el texto, CSV o JSON en FICHERO y no en la salida estándar", "-o"}},
    1,
    1,
    "DESDE: un prefijo o indicativo (LATLONG), LAT,LON en grados (norte y este\n"
    "positivos), un localizador Maidenhead de 4, 6 u 8 caracteres, o - para la\n"
    "estación de QTH.DAT.\n"
    "Bandas: 28 (10 m), 21 (15 m), 14 (20 m), 7 (40 m) y 0 si ninguna.\n"
    "El azimutal tiene anillos cada 2500 km y rumbos cada 30 grados; en los dos\n"
    "se ven las costas, la línea gris y el sol.\n"
    "\nEjemplos:\n"
    "  soltraza mapa EA4ABC --fecha 2026-12-15 --hora 12 --png mapa.png\n"
    "  soltraza mapa JN11 --hora 18:30 --actividad F150 --csv\n"
    "  soltraza mapa - --azimutal --hasta VK2 --color --png azimutal.png\n"};

// A band class as one character of the text map.
char class_char(int band) {
  // The cases are the band values in MHz that the prediction stores in each cell. Any other value,
  // 0 for no open band among them, is drawn as a dot. The legend that closes the text map repeats
  // these characters and must change with them.
  switch (band) {
    case 28: return '#';
    case 21: return '=';
    case 14: return '-';
    case 7: return ':';
    default: return '.';
  }
}

// Used for the picture only; the text map prints the station's name and locality instead.
std::string station_label(const Station& st) {
  // The operator's call as typed, as orbica asks for it; else the name.
  return st.form == StationForm::prefix ? stations::upper_case(st.input) : st.name;
}

// The map of the request, as orbica computes it for the same entries.
propagation::MapInputs map_inputs(const MapRequest& q) {
  // Both the numbers and the picture take their inputs from here, so they describe the same
  // circuit. The year is left out: the same day of two years gives the same map for equal Wolf
  // numbers. The west_positive flag is left out as well, since it only concerns how longitudes are
  // read and shown.
  propagation::MapInputs in;
  in.lat_station_deg = q.station.lat_deg;
  in.lon_station_deg = q.station.lon_deg;
  in.month = static_cast<float>(q.date.month);
  in.day = static_cast<float>(q.date.day);
  in.hour_utc = q.hour_utc;
  in.wolf = q.activity.wolf;
  in.path = q.long_path ? propagation::Path::long_path : propagation::Path::short_path;
  return in;
}

std::string hour_text(float hour_utc) {
  // Rounding to whole minutes comes before the split, so that 60 minutes are never shown: 18.5
  // gives 1110 and 18:30. The remainder by a day turns 23.995, which rounds to 1440 minutes, into
  // 00:00 rather than 24:00.
  const int minutes = static_cast<int>(std::lround(hour_utc * 60.0f)) % (24 * 60);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
  return buf;
}

// Cells hold longitude with west positive, so the usual output flips the sign: a cell at 75 W is
// stored as 75 and shown as -75, or as 75 with --oeste-positivo.
float shown_lon(float lon_west_deg, bool west_positive) { return west_positive ? lon_west_deg : -lon_west_deg; }

// The text map fits a terminal of 80 columns.
constexpr std::size_t text_width = 80;

void append_text_map(std::string& out, const MapRequest& q, const propagation::MapPrediction& map) {
  std::string place = text::cp437_to_utf8(q.station.name);
  if (!q.station.locality.empty()) place += " (" + text::cp437_to_utf8(q.station.locality) + ")";
  // The station, then the inputs as prevision gives them: each line within a
  // terminal of 80 columns, whatever the station's name.
  out += "Mapa de la MUF desde " + place + "\n";
  // The flux comes from the finished map, not from the request, so it is the figure that belongs
  // to the Wolf number actually used.
  out += "Fecha  " + date_text(q.date) + " " + hour_text(q.hour_utc) + " UTC  camino " +
         (q.long_path ? "largo" : "corto") + "  Wolf " + number_text(q.activity.wolf) + "  flujo " +
         number_text(map.flux_sfu) + "\n";
  // The longitude labels over the columns of 180 W, 0 and 180 E.
  std::string labels(text_width, ' ');
  // The offsets follow from the row layout below: a label of 6 characters, then 3 per column with
  // the band character in the middle, so column c stands at 7 + 3c. With 25 columns, 180 W falls
  // at 7, the zero meridian (column 12) at 43 and 180 E (column 24) at 79. A change to the label
  // or the spacing must move these too.
  labels.replace(5, 5, "180 O");
  labels.replace(43, 1, "0");
  labels.replace(75, 5, "180 E");
  out += labels + "\n";
  // North at the top: the grid rows from the last (75 N) to the first (90 S).
  for (int row = propagation::map_grid_rows - 1; row >= 0; --row) {
    // Cells lie row by row from the south, so a row starts at row times the number of columns:
    // with 25 columns, row 11 begins at cell 275. Its first cell gives the latitude for the whole
    // row.
    const auto& first = map.cells[static_cast<std::size_t>(row * propagation::map_grid_columns)];
    char label[16];
    std::snprintf(label, sizeof label, "%3.0f %s ", std::fabs(std::round(first.lat_deg)),
                  first.lat_deg >= 0 ? "N" : "S");
    out += label;
    for (int col = 0; col < propagation::map_grid_columns; ++col) {
      out += ' ';
      out += class_char(map.cells[static_cast<std::size_t>(row * propagation::map_grid_columns + col)].band);
      // The last column gets no trailing blank. With 25 columns that makes 6 + 75 - 1 = 80
      // characters, just the width of the terminal.
      out += col + 1 < propagation::map_grid_columns ? " " : "";
    }
    out += "\n";
  }
  out += "# 28 MHz (10 m)   = 21 MHz (15 m)   - 14 MHz (20 m)   : 7 MHz (40 m)   . ninguna\n";
}

void append_csv_map(std::string& out, const MapRequest& q, const propagation::MapPrediction& map) {
  // The header is the same for either sign of longitude, so whoever reads the CSV has to know
  // whether --oeste-positivo was given; the JSON says it in a field of its own.
  out += "lat,lon,muf,banda\n";
  for (const auto& cell : map.cells) {
    append_number(out, cell.lat_deg);
    out += ',';
    append_number(out, shown_lon(cell.lon_deg, q.west_positive));
    out += ',';
    append_number(out, cell.value_mhz);
    out += ',';
    append_int(out, cell.band);
    out += '\n';
  }
}

void append_json_map(std::string& out, const MapRequest& q, const propagation::MapPrediction& map) {
  const auto& st = q.station;
  out += "{\"esquema\":\"";
  out += mapa_schema;
  out += "\",\"desde\":";
  // The station helper leaves its object open, and the brace at the start of the next piece closes
  // it. Station fields particular to this map would go between the two.
  append_json_station_fields(out, st, q.west_positive);
  out += "},\"fecha\":\"" + date_text(q.date) + "\",\"hora_utc\":\"" + hour_text(q.hour_utc) + "\",\"camino\":\"";
  out += q.long_path ? "largo" : "corto";
  out += "\",\"wolf\":";
  append_number(out, q.activity.wolf);
  out += ",\"flujo\":";
  append_number(out, map.flux_sfu);
  out += ",\"oeste_positivo\":";
  out += q.west_positive ? "true" : "false";
  out += ",\"celdas\":[";
  for (std::size_t i = 0; i < map.cells.size(); ++i) {
    const auto& cell = map.cells[i];
    if (i != 0) out += ',';
    out += "{\"lat\":";
    append_number(out, cell.lat_deg);
    out += ",\"lon\":";
    append_number(out, shown_lon(cell.lon_deg, q.west_positive));
    out += ",\"muf\":";
    append_number(out, cell.value_mhz);
    out += ",\"banda\":";
    append_int(out, cell.band);
    out += '}';
  }
  out += "]}\n";
}

int mapa(const Arguments& a) {
  // The projected maps leave here before any check below, so the rules on combining options that
  // follow hold for orbica's map only.
  if (a.has("--azimutal") || a.has("--plano")) return projected_map(a);
  for (const char* option : {"--hasta", "--color"})
    if (a.has(option)) throw UsageError(std::string(option) + " va con --azimutal o --plano");
  if (a.has("--csv") && a.has("--json")) throw UsageError("--csv y --json no van juntas");
  int scale = 1;
  // The value must be a single digit, so "10" fails on its length and "0" on its range. Comparing
  // and converting one character works only while max_scale stays at 9 or less.
  if (const auto e = a.value("--escala")) {
    if (e->size() != 1 || (*e)[0] < '1' || (*e)[0] > '0' + max_scale)
      throw UsageError("escala no válida: " + *e + " (--escala N, de 1 a 8)");
    scale = (*e)[0] - '0';
    if (!a.has("--png")) throw UsageError("--escala es de la imagen: falta --png FICHERO");
  }
  const fs::path folder = data_dir();
  MapRequest q;
  q.west_positive = a.has("--oeste-positivo");
  q.date = date_option(a.value("--fecha"));
  q.hour_utc = a.value("--hora") ? parse_hour(*a.value("--hora")) : hour_now_utc();
  q.long_path = a.has("--largo");
  q.activity = activity_option(a.value("--actividad"), folder, WolfFloor::at_least_one);
  // The age of the WOLF file matters only when the activity was read from it. The warning is
  // worked out here but said at the very end, once the outputs are in place.
  const std::string wolf_warning = a.value("--actividad") ? std::string() : old_wolf_warning(folder, "mapa");
  StationFinder finder(folder);
  q.station = finder.find(a.positional()[0], q.west_positive, a.has("--indicativo"));

  // The outputs are opened before the map, so that an unwritable one
  // fails at once; both appear only when everything is done.
  const auto png = a.value("--png");
  // With --png alone nothing goes to standard output. The text, CSV or JSON is also made when its
  // format or --salida is asked for, and without --png it is made in any case.
  const bool text_out = !png || a.has("--csv") || a.has("--json") || a.has("--salida");
  std::optional<Output> out;
  if (text_out) out.emplace(a.value("--salida"));
  std::optional<Output> picture;
  if (png) picture.emplace(*png);
  // The picture's coastlines are those of mapab.pic.
  if (png) require_supplied_file(folder, "mapab.pic");

  // Computed once and shared by the picture and the text, so the two cannot disagree.
  const propagation::MapPrediction map = propagation::predict_map(map_inputs(q));

  if (picture) {
    const orbica::MapPicture drawn{station_label(q.station), map_inputs(q), folder};
    std::string bytes = render::screen_png(orbica::draw_map_picture(drawn, map), {.scale = scale});
    // An empty result is how the PNG encoder's failure shows here; without this test an empty file
    // would replace an earlier picture.
    if (bytes.empty()) throw Failure("no se pudo hacer la imagen PNG");
    picture->text() = std::move(bytes);
  }
  if (out) {
    if (a.has("--csv"))
      append_csv_map(out->text(), q, map);
    else if (a.has("--json"))
      append_json_map(out->text(), q, map);
    else
      append_text_map(out->text(), q, map);
  }
  // Both appear or neither: each is written whole first.
  if (picture) picture->prepare();
  // For standard output this is the moment the text goes out. Coming after the picture's prepare,
  // it leaves nothing printed when the picture cannot be written.
  if (out) out->prepare();
  if (out) out->put_in_place();
  if (picture) picture->put_in_place();
  say_warning(wolf_warning);
  return status_ok;
}

}  // namespace

// Gives the same bytes as the command's --json, closing newline included, but returns them instead
// of opening an output.
std::string map_json(const MapRequest& q) {
  std::string out;
  append_json_map(out, q, propagation::predict_map(map_inputs(q)));
  return out;
}

// Computes the map anew at each call. The scale is passed on as given, so the caller must keep it
// within 1 to 8, and mapab.pic is not checked for beforehand as the command does.
std::string map_png(const MapRequest& q, int scale, const fs::path& folder) {
  const propagation::MapPrediction map = propagation::predict_map(map_inputs(q));
  const orbica::MapPicture drawn{station_label(q.station), map_inputs(q), folder};
  std::string bytes = render::screen_png(orbica::draw_map_picture(drawn, map), {.scale = scale});
  if (bytes.empty()) throw Failure("no se pudo hacer la imagen PNG");
  return bytes;
}

int mapa_command(std::span<const std::string> args) { return run_command(mapa_syntax, args, mapa); }

}  // namespace soltraza::cli
