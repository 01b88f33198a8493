// soltraza ahora: from the home station to every DXCC entity and call area
// of ENTIDADES, for one hour: the MUF, FOT, LUF and open bands of the short
// and the long path, each the hour of prevision for that circuit, with the
// distance and bearing, sorted by bearing (or distance, or MUF), and the
// bands open towards each continent.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/bands.h"
#include "cli/circuit_report.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/compute.h"
#include "cli/days_report.h"
#include "cli/inputs.h"
#include "cli/now_report.h"
#include "cli/output.h"
#include "cli/wolf_age.h"
#include "cli/writer.h"
#include "common/text/cp437.h"
#include "common/text/fault.h"
#include "propagation/wolf_file.h"
#include "stations/entity_list.h"

namespace soltraza::cli {

namespace {

namespace fs = std::filesystem;

// append_json writes this name as "esquema", and the help text of --json repeats it by hand, so
// the two must change together.
inline constexpr const char* ahora_schema = "soltraza-ahora/1";

// The option names here are the ones ahora() asks for with has and value; an option with an empty
// second text is a switch that ahora() tests with has alone.
const CommandSyntax ahora_syntax{
    "ahora",
    "[DESDE] [opciones]",
    "Qué bandas abren ahora desde su estación hacia cada entidad DXCC y cada área de indicativos, por el camino "
    "corto y por el largo, con la distancia y el rumbo; y hacia cada continente.",
    {{"--hora", "HH", "hora UTC (por defecto la actual)"},
     {"--fecha", "AAAA-MM-DD", "día (por defecto hoy, UTC)"},
     {"--actividad", "N|FNNN", "número de Wolf N o flujo solar FNNN (por defecto el fichero WOLF)"},
     {"--banda", "B", "solo los destinos con la banda B abierta (MHz o metros: 14 o 20m)"},
     {"--orden", "CLAVE", "azimut (por defecto), distancia o muf (la del camino corto, de mayor a menor)"},
     {"--oeste-positivo", "", "longitudes con el oeste positivo, al entrar y al salir"},
     {"--indicativo", "", "DESDE es un indicativo, no un localizador"},
     {"--csv", "", "salida CSV: cabecera y una línea por destino"},
     {"--json", "", "salida JSON (esquema soltraza-ahora/1)"},
     {"--salida", "FICHERO", "escribe el resultado en FICHERO (entero o nada) y no en la salida estándar", "-o"}},
    0,
    1,
    "DESDE: la estación de QTH.DAT si no se da (-); un prefijo o indicativo\n"
    "(LATLONG), LAT,LON en grados (norte y este positivos) o un localizador.\n"
    "Los destinos son los de ENTIDADES: cada entidad DXCC en un punto (el de su\n"
    "área principal si tiene áreas) y cada área de indicativos en el suyo.\n"
    "Cada fila es la hora de 'soltraza prevision' para ese circuito.\n"
    "\nEjemplos:\n"
    "  soltraza ahora\n"
    "  soltraza ahora EA4ABC --hora 18 --banda 20m --orden distancia\n"};

// The continents of the summary, in its order (the country file counts
// Antarctica with South America).
constexpr std::array<const char*, 6> continents = {"EU", "AF", "AS", "NA", "SA", "OC"};

// One hour picked out of a circuit's report. The distance, bearing and hops belong to the whole
// circuit and not to the hour, and are kept here because the report itself is dropped.
struct PathHour {
  HourRow hour;
  long distance_km = 0;
  long azimuth_deg = 0;
  long hops = 0;
};

struct Row {
  // Points into the vector of destinations given to rows_of and does not own it: that vector must
  // outlive the rows and must not grow or be reordered meanwhile.
  const stations::Destination* to = nullptr;
  PathHour short_path;
  PathHour long_path;
};

// Computes the report of the whole day and keeps one hour of it. The hour is used as an index with
// no check, so it must be 0 to 23. The cost is a full report for each call, two for each
// destination.
PathHour path_hour(const Station& from, const Station& to, const Date& date, const Activity& activity, bool long_path,
                   int hour_utc) {
  const CircuitReport r = compute_report(from, to, date, activity, long_path);
  return {r.hours[static_cast<std::size_t>(hour_utc)], r.distance_km, r.azimuth_deg, r.hops};
}

// Dresses a destination as a Station so that compute_report can take it. The longitude is copied
// with its sign unchanged, positive to the west, as the writers below expect when they turn it
// round.
Station destination_station(const stations::Destination& d) {
  Station st;
  st.form = StationForm::prefix;
  st.input = d.prefix;
  st.name = d.prefix;
  st.locality = d.name;
  st.lat_deg = d.lat_deg;
  st.lon_deg = d.lon_deg;
  return st;
}

// The test of --banda: a destination stays if the band is open by one path or the other, while the
// summary by continent looks at the short path alone.
bool open_either(const Row& row, float band) {
  return band_open(row.short_path.hour, band) || band_open(row.long_path.hour, band);
}

std::string number_string(float value) {
  std::string s;
  append_number(s, value);
  return s;
}

// Text already wider than the column comes back whole, so a long number pushes the row to the
// right and loses no digits.
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The open bands of an hour, which lie together between its LUF and MUF:
// "7-21", one band alone, or a dot for none.
std::string band_span(const HourRow& hour) {
  // The bands are walked from lowest to highest, so low keeps the first open one and high ends as
  // the last. With a LUF of 6 and a MUF of 22, low is 7 and high is 21.
  std::optional<float> low, high;
  for (const float band : amateur_bands_mhz)
    if (band_open(hour, band)) {
      if (!low) low = band;
      high = band;
    }
  // An open hour can still hold no band: a LUF of 8 and a MUF of 9 fall between 7 and 10.1, which
  // gives the dot.
  if (!low) return "\xc2\xb7";
  return *low == *high ? number_string(*low) : number_string(*low) + "-" + number_string(*high);
}

// Text padded or cut to a width of characters (a cut one ends in "…").
std::string fitted(const std::string& utf8, std::size_t width) {
  // Characters are counted by the bytes that are not UTF-8 continuation bytes (10xxxxxx). The cut
  // falls where character number width begins, which leaves room for the "…": at width 7, a name
  // of 9 characters keeps 6 and the mark. A name of exactly 7 is left whole.
  std::size_t chars = 0, cut = utf8.size();
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && ++chars == width) cut = i;
  if (chars > width) return utf8.substr(0, cut) + "\xe2\x80\xa6";
  return utf8 + std::string(width - chars, ' ');
}

// One path's block of 19 columns: a blank, 8 for MUF and LUF (3 and 5), a blank, and 9 for the
// bands. The word for a closed hour takes the same 8, so the bands stay in line.
std::string path_columns(const HourRow& hour) {
  std::string s = " ";
  if (hour_open(hour))
    s += pad_left(number_string(hour.muf_mhz), 3) + pad_left(number_string(hour.luf_mhz), 5);
  else
    s += pad_left(closed_text, 8);
  s += " ";
  const std::string span = band_span(hour);
  // The width is taken in CP437, where a character is one byte, since the dot is two bytes in
  // UTF-8. Nine holds the longest span, such as "10.1-24.9"; the min keeps the unsigned
  // subtraction from wrapping round if a span were longer.
  return s + span + std::string(9 - std::min<std::size_t>(9, text::utf8_to_cp437(span).size()), ' ');
}

// Bands of the list, runs of three or more neighbours as "low-high":
// "1.8-7 14 21", or a dot for none.
std::string band_runs(const std::vector<float>& bands) {
  if (bands.empty()) return "\xc2\xb7";
  // The place of a band in the table, by exact comparison. This works because the lists hold
  // copies of the table's own values; neighbours are bands whose places differ by one.
  const auto position = [](float band) {
    return std::find(amateur_bands_mhz.begin(), amateur_bands_mhz.end(), band) - amateur_bands_mhz.begin();
  };
  std::string out;
  for (std::size_t i = 0; i < bands.size();) {
    // Stretches j to the last band of the run that starts at i. For 1.8 3.5 5.3 7 14 21 the first
    // run ends at 7, and 14 and 21 stay apart because 18.1 lies between them.
    std::size_t j = i;
    while (j + 1 < bands.size() && position(bands[j + 1]) == position(bands[j]) + 1) ++j;
    if (!out.empty()) out += ' ';
    if (j - i >= 2) {
      out += number_string(bands[i]) + "-" + number_string(bands[j]);
    } else {
      // Two neighbours are written one by one, "7 10.1", since a dash would save nothing and could
      // suggest bands in between.
      for (std::size_t k = i; k <= j; ++k) out += (k > i ? " " : "") + number_string(bands[k]);
    }
    i = j + 1;
  }
  return out;
}

// The bands open by the short path towards at least one destination of each
// continent (the long path to a neighbour goes round the world).
struct Summary {
  const char* continent;
  std::vector<float> bands;
};

// Gives one entry for each continent, with an empty list where nothing is open. It must see the
// rows before chosen_in_order drops some, or --banda would narrow the summary too. The bands go in
// from lowest to highest, as band_runs needs.
std::vector<Summary> summaries(const std::vector<Row>& rows) {
  std::vector<Summary> out;
  for (const char* continent : continents) {
    Summary s{continent, {}};
    for (const float band : amateur_bands_mhz)
      if (std::any_of(rows.begin(), rows.end(),
                      [&](const Row& r) { return r.to->continent == continent && band_open(r.short_path.hour, band); }))
        s.bands.push_back(band);
    out.push_back(s);
  }
  return out;
}

using Request = NowRequest;

void append_text(std::string& out, const Request& q, const std::vector<Row>& rows, const std::vector<Summary>& sums,
                 bool colour) {
  ReportStyle style;
  style.west_positive = q.west_positive;
  // Without sun times (the null pointer) the station line ends after the coordinates.
  out += station_line("Desde  ", q.from, nullptr, style);
  char hour[8];
  std::snprintf(hour, sizeof hour, "%02d", q.hour_utc);
  out += "Hora   " + date_text(q.date) + " " + hour + " UTC  Wolf " + number_string(q.activity.wolf) + "  flujo " +
         number_string(q.flux_sfu) + "\n";
  // The continents and their open bands, as many to a line as fit.
  std::string line = "Abiertas ";
  std::size_t shown = 0;
  for (const Summary& s : sums) {
    const std::string part = std::string(s.continent) + " " + band_runs(s.bands);
    const std::size_t width = text::utf8_to_cp437(part).size();
    // The 3 is the width of the " · " put between continents. A line of 70 characters takes a part
    // of 7 (80 in all) but not one of 8. The first part of a line goes in whatever its width, so
    // no line is left empty.
    if (shown > 0 && text::utf8_to_cp437(line).size() + 3 + width > 80) {
      out += line + "\n";
      // Nine blanks, the width of "Abiertas ", so that the continued line starts under the first
      // continent.
      line = "         ";
      shown = 0;
    }
    line += (shown > 0 ? " \xc2\xb7 " : "") + part;
    ++shown;
  }
  out += line + "\n\n";
  const std::string heads = "Prefijo Entidad          Co  Dist Azi MUF  LUF bandas    MUF  LUF bandas";
  // The 38 is the 37 columns before the paths (7+1+16+1+2+6+4) and the blank that opens
  // path_columns. A change of width in the rows must be made here and in the heads as well.
  out += std::string(38, ' ') + "camino corto        camino largo\n";
  out += (colour ? "\x1b[1m" + heads + "\x1b[0m" : heads) + "\n";
  for (const Row& r : rows) {
    std::string row = fitted(text::cp437_to_utf8(r.to->prefix), 7) + " " + fitted(text::cp437_to_utf8(r.to->name), 16) +
                      " " + fitted(r.to->continent, 2) + pad_left(std::to_string(r.short_path.distance_km), 6) +
                      pad_left(std::to_string(r.short_path.azimuth_deg), 4);
    // The padding of the last column is then trimmed, so lines do not end in blanks.
    row += path_columns(r.short_path.hour) + path_columns(r.long_path.hour);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  out += "Abiertas: por el camino corto hacia algún destino del continente.\n";
  out += "Dist: km por el camino corto; Azi: su rumbo en grados; MUF y LUF en MHz.\n";
}

// Adds nothing when no band is open, which leaves an empty CSV field or an empty JSON array. The
// CSV passes a blank as separator, so the list stays a single field.
void append_bands_list(std::string& out, const HourRow& hour, char separator) {
  bool first = true;
  for (const float band : amateur_bands_mhz)
    if (band_open(hour, band)) {
      if (!first) out += separator;
      first = false;
      append_number(out, band);
    }
}

void append_csv(std::string& out, const Request& q, const std::vector<Row>& rows) {
  out +=
      "prefijo,nombre,entidad,continente,cq,itu,lat,lon,utc,hora_local,hora_local_dx,"
      "distancia_km,azimut,saltos,muf,fot,luf,abierta,bandas,"
      "distancia_largo_km,azimut_largo,saltos_largo,muf_largo,fot_largo,luf_largo,abierta_largo,bandas_largo,"
      "desde,fecha,wolf,flujo\n";
  // The columns that are the same for each destination, made once, from the comma before them to
  // the line end. They must stay in the order of the end of the header.
  std::string circuit = ",";
  append_csv_field(circuit, text::cp437_to_utf8(q.from.name));
  circuit += "," + date_text(q.date) + ",";
  append_number(circuit, q.activity.wolf);
  circuit += ',';
  append_number(circuit, q.flux_sfu);
  circuit += '\n';
  for (const Row& r : rows) {
    append_csv_field(out, text::cp437_to_utf8(r.to->prefix));
    out += ',';
    append_csv_field(out, text::cp437_to_utf8(r.to->name));
    out += ',';
    append_csv_field(out, text::cp437_to_utf8(r.to->entity));
    out += "," + r.to->continent + "," + std::to_string(r.to->cq_zone) + "," + std::to_string(r.to->itu_zone) + ",";
    append_number(out, r.to->lat_deg);
    out += ',';
    // Longitudes are held positive to the west and written positive to the east unless asked
    // otherwise: 3.7 held is written as -3.7.
    append_number(out, q.west_positive ? r.to->lon_deg : -r.to->lon_deg);
    const HourRow& h = r.short_path.hour;
    out += "," + std::to_string(h.utc) + "," + std::to_string(h.local) + "," + std::to_string(h.local_dx);
    // The short path goes first and the long one second, as the two groups of eight columns in the
    // header stand.
    for (const PathHour* p : {&r.short_path, &r.long_path}) {
      out += "," + std::to_string(p->distance_km) + "," + std::to_string(p->azimuth_deg) + "," +
             std::to_string(p->hops) + ",";
      append_number(out, p->hour.muf_mhz);
      out += ',';
      append_number(out, p->hour.fot_mhz);
      out += ',';
      append_number(out, p->hour.luf_mhz);
      // A closed hour still gets its MUF, FOT and LUF as numbers here, unlike in the text table,
      // so this flag is what tells a reader that nothing is open.
      out += hour_open(p->hour) ? ",1," : ",0,";
      append_bands_list(out, p->hour, ' ');
    }
    out += circuit;
  }
}

void append_json_path(std::string& out, const PathHour& p) {
  out += "{\"distancia_km\":" + std::to_string(p.distance_km) + ",\"azimut_grados\":" + std::to_string(p.azimuth_deg) +
         ",\"saltos\":" + std::to_string(p.hops) + ",\"muf\":";
  append_number(out, p.hour.muf_mhz);
  out += ",\"fot\":";
  append_number(out, p.hour.fot_mhz);
  out += ",\"luf\":";
  append_number(out, p.hour.luf_mhz);
  out += ",\"abierta\":";
  out += hour_open(p.hour) ? "true" : "false";
  out += ",\"bandas\":[";
  append_bands_list(out, p.hour, ',');
  out += "]}";
}

void append_json(std::string& out, const Request& q, const std::vector<Row>& rows, const std::vector<Summary>& sums) {
  out += "{\"esquema\":\"";
  out += ahora_schema;
  out += "\",\"desde\":{\"entrada\":";
  // The input is added as text that is already UTF-8, while the names and places are held in CP437
  // and go through append_json_cp437.
  append_json_text(out, q.from.input);
  out += ",\"forma\":\"";
  out += form_name(q.from.form);
  out += "\",\"nombre\":";
  append_json_cp437(out, q.from.name);
  out += ",\"lugar\":";
  append_json_cp437(out, q.from.locality);
  out += ",\"lat\":";
  append_number(out, q.from.lat_deg);
  out += ",\"lon\":";
  append_number(out, q.west_positive ? q.from.lon_deg : -q.from.lon_deg);
  out += "},\"fecha\":\"" + date_text(q.date) + "\",\"hora_utc\":" + std::to_string(q.hour_utc) + ",\"wolf\":";
  append_number(out, q.activity.wolf);
  out += ",\"flujo\":";
  append_number(out, q.flux_sfu);
  out += ",\"oeste_positivo\":";
  out += q.west_positive ? "true" : "false";
  out += ",\"orden\":\"" + q.order + "\",\"banda\":";
  if (q.band)
    append_number(out, *q.band);
  else
    out += "null";
  // The home station's local hour does not depend on the destination, so the first row serves for
  // it; it is 0 when --banda has left no rows.
  out += ",\"hora_local\":" + std::to_string(rows.empty() ? 0 : rows.front().short_path.hour.local);
  out += ",\"resumen\":[";
  for (std::size_t i = 0; i < sums.size(); ++i) {
    out += i ? ",{" : "{";
    out += "\"continente\":\"" + std::string(sums[i].continent) + "\",\"bandas\":[";
    for (std::size_t b = 0; b < sums[i].bands.size(); ++b) {
      if (b) out += ',';
      append_number(out, sums[i].bands[b]);
    }
    out += "]}";
  }
  out += "],\"destinos\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    out += i ? ",{" : "{";
    out += "\"prefijo\":";
    append_json_cp437(out, r.to->prefix);
    out += ",\"nombre\":";
    append_json_cp437(out, r.to->name);
    out += ",\"entidad\":";
    append_json_cp437(out, r.to->entity);
    out += ",\"area\":";
    out += r.to->call_area() ? "true" : "false";
    out += ",\"continente\":\"" + r.to->continent + "\",\"cq\":" + std::to_string(r.to->cq_zone) +
           ",\"itu\":" + std::to_string(r.to->itu_zone) + ",\"lat\":";
    append_number(out, r.to->lat_deg);
    out += ",\"lon\":";
    append_number(out, q.west_positive ? r.to->lon_deg : -r.to->lon_deg);
    out += ",\"hora_local_dx\":" + std::to_string(r.short_path.hour.local_dx) + ",\"corto\":";
    append_json_path(out, r.short_path);
    out += ",\"largo\":";
    append_json_path(out, r.long_path);
    out += '}';
  }
  out += "]}\n";
}

// The destinations of ENTIDADES in the folder.
std::vector<stations::Destination> destinations_of(const fs::path& folder) {
  try {
    return stations::read_entity_list(folder);
  } catch (const Fault& fault) {
    // A missing list gets a message with the file and folder to look in; other faults keep their
    // own text. Both leave as a Failure.
    throw Failure(fault.number() == ErrorNumber::file_not_found
                      ? "no se pudo leer " + std::string(stations::entity_list_name) + " en " + folder.string()
                      : std::string(fault.what()));
  }
}

// The hour of each destination by both paths.
std::vector<Row> rows_of(const Request& q, const std::vector<stations::Destination>& destinations) {
  std::vector<Row> rows;
  rows.reserve(destinations.size());
  // The loop must go by reference: each row keeps the address of d, and a copy would be gone at
  // the end of its turn.
  for (const stations::Destination& d : destinations) {
    const Station to = destination_station(d);
    rows.push_back({&d, path_hour(q.from, to, q.date, q.activity, false, q.hour_utc),
                    path_hour(q.from, to, q.date, q.activity, true, q.hour_utc)});
  }
  return rows;
}

// The rows with the band asked for, in the order asked for.
void chosen_in_order(const Request& q, std::vector<Row>& rows) {
  if (q.band) std::erase_if(rows, [&](const Row& r) { return !open_either(r, *q.band); });
  // The second value of the pair breaks ties: equal bearings go by distance, equal distances or
  // MUFs by bearing. The MUF is negated so that the highest comes first, -28 before -14. Rows
  // equal in both keep the order of the list, as the sort is stable.
  const auto key = [&](const Row& r) {
    if (q.order == "distancia") return std::pair<double, double>(r.short_path.distance_km, r.short_path.azimuth_deg);
    if (q.order == "muf") return std::pair<double, double>(-r.short_path.hour.muf_mhz, r.short_path.azimuth_deg);
    return std::pair<double, double>(r.short_path.azimuth_deg, r.short_path.distance_km);
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) { return key(x) < key(y); });
}

int ahora(const Arguments& a) {
  if (a.has("--csv") && a.has("--json")) throw UsageError("--csv y --json no van juntas");
  const fs::path folder = data_dir();
  Request q;
  q.west_positive = a.has("--oeste-positivo");
  q.date = date_option(a.value("--fecha"));
  q.hour_utc = a.value("--hora") ? parse_whole_hour(*a.value("--hora")) : static_cast<int>(hour_now_utc());
  if (const auto b = a.value("--banda")) {
    // parse_bands drops repeats before the count is checked, so "20m,14" passes as the single band
    // 14 and "20m,40m" is refused.
    const std::vector<float> chosen = parse_bands(*b, "--banda");
    if (chosen.size() != 1) throw UsageError("--banda es una sola banda: " + *b);
    q.band = chosen.front();
  }
  if (const auto o = a.value("--orden")) {
    if (*o != "azimut" && *o != "distancia" && *o != "muf")
      throw UsageError("orden no válido: " + *o + " (--orden azimut, distancia o muf)");
    q.order = *o;
  }
  q.activity = activity_option(a.value("--actividad"), folder, WolfFloor::above_zero);
  // The age of the WOLF file matters only when the number came from it, so an activity given by
  // hand brings no warning.
  const std::string wolf_warning = a.value("--actividad") ? std::string() : old_wolf_warning(folder, "ahora");
  // Derived from the Wolf number in use, even when the activity was given as a flux.
  q.flux_sfu = propagation::flux_from_wolf(q.activity.wolf);
  StationFinder finder(folder);
  q.from = finder.find(a.positional().empty() ? "-" : a.positional()[0], q.west_positive, a.has("--indicativo"));

  // Read before the Output is made, so that a list that cannot be read stops the command first. It
  // stays alive to the end because the rows point into it.
  std::vector<stations::Destination> destinations = destinations_of(folder);
  Output out(a.value("--salida"));
  std::vector<Row> rows = rows_of(q, destinations);
  const std::vector<Summary> sums = summaries(rows);
  chosen_in_order(q, rows);

  if (a.has("--csv"))
    append_csv(out.text(), q, rows);
  else if (a.has("--json"))
    append_json(out.text(), q, rows, sums);
  else
    append_text(out.text(), q, rows, sums, out.colour());
  out.finish();
  say_warning(wolf_warning);
  return status_ok;
}

}  // namespace

// Takes the same steps as ahora() but without its checks of the options: the caller must give an
// hour of 0 to 23, and an order word not known to chosen_in_order sorts by bearing.
std::string now_json(const NowRequest& q, const fs::path& folder) {
  const std::vector<stations::Destination> destinations = destinations_of(folder);
  std::vector<Row> rows = rows_of(q, destinations);
  const std::vector<Summary> sums = summaries(rows);
  chosen_in_order(q, rows);
  std::string out;
  append_json(out, q, rows, sums);
  return out;
}

int ahora_command(std::span<const std::string> args) { return run_command(ahora_syntax, args, ahora); }

}  // namespace soltraza::cli
