// soltraza estacion: the operator's own station in QTH.DAT, set from a call
// and a position in the command line's forms (a locator, LAT,LON east
// positive, a prefix) and written by muf's own writer; alone, the stored
// station in both conventions and as a locator.
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "common/files/file_names.h"
#include "common/text/cp437.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"
#include "stations/qth_writer.h"
#include "stations/station_files.h"

namespace soltraza::cli {

namespace {

const CommandSyntax estacion_syntax{
    "estacion",
    "[INDICATIVO POSICION [--localidad TEXTO]]",
    "Graba en QTH.DAT la estación propia, la que muf y orbica ofrecen y '-' nombra, como la personalización "
    "de muf (el QTH.DAT anterior queda en QTH.BAK); sin argumentos, muestra la grabada.",
    {{"--localidad", "TEXTO", "la localidad (por defecto el nombre del registro de LATLONG, o nada)"},
     {"--oeste-positivo", "", "longitudes de POSICION con el oeste positivo"},
     {"--indicativo", "", "POSICION es un prefijo o indicativo, no un localizador"}},
    0,
    2,
    "POSICION:\n"
    "  IN80, JN58td25     localizador Maidenhead de 4, 6 u 8 caracteres (su\n"
    "                     centro); con --indicativo, un indicativo (DL50DA)\n"
    "  40.4,-3.7          latitud y longitud en grados, norte y este positivos\n"
    "  EA4, EA4ABC        prefijo o indicativo, buscado en LATLONG como en muf\n"
    "  EA8/DL1ABC, W1AW/7 indicativo portátil: el país del prefijo, el distrito\n"
    "QTH.DAT guarda la longitud con el oeste positivo, como muf la pide. QTH.DAT y\n"
    "LATLONG están en $SOLTRAZA_DATA_DIR o en la carpeta actual.\n"
    "\nEjemplos:\n"
    "  soltraza estacion EA4ABC IN80dk --localidad Madrid\n"
    "  soltraza estacion\n"};

// The longest text muf's line input takes.
constexpr std::size_t longest_text = 255;

// A text of the command line (UTF-8) as the station file holds it (code
// page 437): a character the page lacks, or a control character, is refused.
std::string file_text(const std::string& utf8, const char* what) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t ch = text::next_utf8(utf8, pos);
    const auto code = text::unicode_to_cp437(ch);
    if (!code || *code < 0x20 || *code == 0x7f)
      throw UsageError(std::string(what) + " con un carácter que QTH.DAT no puede guardar: " + utf8);
    out += static_cast<char>(*code);
  }
  if (out.size() > longest_text)
    throw UsageError(std::string(what) + " demasiado largo (hasta " + std::to_string(longest_text) + " caracteres)");
  return out;
}

// A number as the files write it: "40.4375", "-3.708333".
std::string number(float value) {
  std::string out = text::number_text(value);
  if (!out.empty() && out[0] == ' ') out.erase(0, 1);
  return out;
}

// Degrees as the station file's 7 significant digits give them back.
float as_typed(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", degrees);
  return text::text_to_number(text);
}

// The Maidenhead locator of 6 characters of a position (east positive).
std::string locator_of(double lat_deg, double lon_east_deg) {
  // The edges (90 N, 180 E) belong to the last square.
  const double lon = std::fmin(std::fmax(lon_east_deg + 180.0, 0.0), 360.0 - 1e-9);
  const double lat = std::fmin(std::fmax(lat_deg + 90.0, 0.0), 180.0 - 1e-9);
  const int field_lon = static_cast<int>(lon / 20.0), field_lat = static_cast<int>(lat / 10.0);
  const int square_lon = static_cast<int>(std::fmod(lon, 20.0) / 2.0),
            square_lat = static_cast<int>(std::fmod(lat, 10.0));
  const int sub_lon = static_cast<int>(std::fmod(lon, 2.0) * 12.0),
            sub_lat = static_cast<int>(std::fmod(lat, 1.0) * 24.0);
  std::string out;
  out += static_cast<char>('A' + field_lon);
  out += static_cast<char>('A' + field_lat);
  out += static_cast<char>('0' + square_lon);
  out += static_cast<char>('0' + square_lat);
  out += static_cast<char>('a' + sub_lon);
  out += static_cast<char>('a' + sub_lat);
  return out;
}

std::string shown(const stations::StoredStation& station) {
  std::string out = "QTH.DAT: " + text::cp437_to_utf8(station.call);
  if (!station.locality.empty()) out += " / " + text::cp437_to_utf8(station.locality);
  out += "\n";
  out += "  latitud, longitud (norte y este positivos): " + number(station.lat_deg) + "," + number(-station.lon_deg) +
         "\n";
  out += "  latitud, longitud (norte y oeste positivos, como muf): " + number(station.lat_deg) + "," +
         number(station.lon_deg) + "\n";
  out += "  localizador: " + locator_of(station.lat_deg, -static_cast<double>(station.lon_deg)) + "\n";
  return out;
}

int show_stored() {
  const std::filesystem::path folder = data_dir();
  stations::StoredStation stored;
  try {
    stored = stations::read_local_station(folder);
  } catch (const Fault&) {
    throw Failure("no se pudo leer QTH.DAT en " + folder.string());
  }
  std::fputs(shown(stored).c_str(), stdout);
  return status_ok;
}

int estacion(const Arguments& a) {
  if (a.positional().empty()) {
    if (a.has("--localidad")) throw UsageError("--localidad va con INDICATIVO y POSICION");
    return show_stored();
  }
  if (a.positional().size() != 2) throw UsageError("falta la POSICION (localizador, LAT,LON o prefijo)");
  const std::string call = stations::upper_case(file_text(a.positional()[0], "indicativo"));
  if (call.empty()) throw UsageError("indicativo vacío");
  const std::string& position = a.positional()[1];
  if (position == "-") throw UsageError("POSICION no puede ser - (es la estación de QTH.DAT)");

  const std::filesystem::path folder = data_dir();
  StationFinder finder(folder);
  const Station place = finder.find(position, a.has("--oeste-positivo"), a.has("--indicativo"));

  stations::StoredStation fresh;
  fresh.call = call;
  if (const auto locality = a.value("--localidad")) {
    fresh.locality = file_text(*locality, "localidad");
  } else if (place.form == StationForm::prefix) {
    fresh.locality = place.locality;
  }
  fresh.lat_deg = place.lat_deg;
  fresh.lon_deg = place.lon_deg;
  if (place.form == StationForm::locator) {
    // The centre as the 7 digits one would type at muf's questions (the
    // float nearest the exact centre may print one digit off).
    const auto centre = locator_centre(position);
    fresh.lat_deg = as_typed(centre->lat_deg);
    fresh.lon_deg = as_typed(-centre->lon_east_deg);
  }
  // The spare number of the old record stays, as muf keeps it.
  const bool had_station = files::find_file(folder, stations::local_station_file).has_value();
  try {
    fresh.spare = stations::read_local_station(folder).spare;
  } catch (const Fault&) {
  }
  try {
    stations::write_local_station(folder, fresh);
  } catch (const Fault&) {
    throw Failure("ERROR: NO SE PUDO GRABAR QTH.DAT");
  }
  std::fputs((shown(fresh) + (had_station ? "(el QTH.DAT anterior queda en QTH.BAK)\n" : "")).c_str(), stdout);
  return status_ok;
}

}  // namespace

int estacion_command(std::span<const std::string> args) { return run_command(estacion_syntax, args, estacion); }

}  // namespace soltraza::cli
