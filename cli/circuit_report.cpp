#include "cli/circuit_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/writer.h"
#include "common/text/cp437.h"

namespace soltraza::cli {

namespace {

// Escape codes of the table on a terminal.
constexpr const char* bold = "\x1b[1m";
constexpr const char* green = "\x1b[32m";
constexpr const char* reset = "\x1b[0m";

// An hour, 0..23 (or any whole number below 100), without leading zero.
void append_hour(std::string& out, int value) {
  if (value >= 10) out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void append_two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

std::string clock_or(const std::optional<ClockTime>& t, const char* none) {
  std::string s;
  append_clock(s, t);
  return t ? s : none;
}

// Longitude in the output's convention.
float shown_lon(const Station& st, const ReportStyle& style) { return style.west_positive ? st.lon_deg : -st.lon_deg; }

// Right-aligned in width columns.
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A band column is as wide as its label and a blank, so that the eleven
// bands fit a terminal of 80 columns.
std::size_t band_width(float band) { return number_text(band).size() + 1; }

}  // namespace

void append_clock(std::string& out, const std::optional<ClockTime>& t) {
  if (!t) return;
  append_two_digits(out, t->hour);
  out += ':';
  append_two_digits(out, t->minute);
}

void append_band_heads(std::string& out, const ReportStyle& style) {
  for (const float band : style.bands) out += pad_left(number_text(band), band_width(band));
}

void append_band_marks(std::string& out, const HourRow& row, const ReportStyle& style) {
  for (const float band : style.bands) {
    if (band_open(row, band)) {
      const std::string label = pad_left(number_text(band), band_width(band));
      out += style.colour ? green + label + reset : label;
    } else {
      out += std::string(band_width(band) - 1, ' ') + "\xc2\xb7";
    }
  }
}

const char* form_name(StationForm form) {
  switch (form) {
    case StationForm::prefix: return "prefijo";
    case StationForm::coordinates: return "coordenadas";
    case StationForm::locator: return "localizador";
    case StationForm::stored: return "qth";
  }
  return "";
}

namespace {

void append_json_station(std::string& out, const Station& st, const SunRiseSet& sun, const ReportStyle& style) {
  out += "{\"entrada\":";
  append_json_text(out, st.input);
  out += ",\"forma\":\"";
  out += form_name(st.form);
  out += "\",\"nombre\":";
  append_json_cp437(out, st.name);
  out += ",\"lugar\":";
  append_json_cp437(out, st.locality);
  out += ",\"lat\":";
  append_number(out, st.lat_deg);
  out += ",\"lon\":";
  append_number(out, shown_lon(st, style));
  out += ",\"orto_utc\":";
  if (sun.rise) {
    out += '"';
    append_clock(out, sun.rise);
    out += '"';
  } else {
    out += "null";
  }
  out += ",\"ocaso_utc\":";
  if (sun.set) {
    out += '"';
    append_clock(out, sun.set);
    out += '"';
  } else {
    out += "null";
  }
  out += '}';
}

}  // namespace

std::string station_line(const char* label, const Station& st, const SunRiseSet* sun, const ReportStyle& style) {
  const float lon = shown_lon(st, style);
  char coords[64];
  const char* lon_side = style.west_positive ? (lon >= 0 ? "O" : "E") : (lon >= 0 ? "E" : "O");
  std::snprintf(coords, sizeof coords, "%6.2f %s %7.2f %s", static_cast<double>(std::fabs(st.lat_deg)),
                st.lat_deg >= 0 ? "N" : "S", static_cast<double>(std::fabs(lon)), lon_side);
  std::string place = text::cp437_to_utf8(st.name);
  if (!st.locality.empty()) place += " (" + text::cp437_to_utf8(st.locality) + ")";
  const std::string sun_times =
      sun ? std::string("  orto ") + clock_or(sun->rise, "--:--") + "  ocaso " + clock_or(sun->set, "--:--") + " UTC\n"
          : std::string("\n");
  // Padded to a column, counted in characters (not UTF-8 bytes); a name too
  // long for a line of 80 columns is cut, with "…" for the rest.
  const std::size_t room = 80 - std::strlen(label) - std::strlen(coords) - (sun_times.size() - 1);
  std::size_t shown_chars = 0, kept_bytes = 0;
  for (std::size_t i = 0; i < place.size(); ++i)
    if ((static_cast<unsigned char>(place[i]) & 0xC0) != 0x80 && ++shown_chars == room) kept_bytes = i;
  if (shown_chars > room) {
    place = place.substr(0, kept_bytes) + "…";
    shown_chars = room;
  }
  if (shown_chars < 24) place += std::string(24 - shown_chars, ' ');
  return std::string(label) + place + coords + sun_times;
}

bool band_open(const HourRow& row, float band_mhz) {
  return hour_open(row) && row.luf_mhz <= band_mhz && band_mhz <= row.muf_mhz;
}

bool hour_open(const HourRow& row) { return row.luf_mhz < row.muf_mhz; }

void append_table(std::string& out, const CircuitReport& r, const ReportStyle& style) {
  const auto strong = [&](const std::string& s) { return style.colour ? bold + s + reset : s; };
  out += station_line("Desde  ", r.from, &r.sun_from, style);
  out += station_line("Hasta  ", r.to, &r.sun_to, style);
  out += "Fecha  " + date_text(r.date) + "  camino " + (r.long_path ? "largo" : "corto") + "  Wolf " +
         number_text(r.activity.wolf) + "  flujo " + number_text(r.flux_sfu) + "\n";
  out += "Distancia " + std::to_string(r.distance_km) + " km  azimut " + std::to_string(r.azimuth_deg) +
         "\xc2\xb0  saltos F " + std::to_string(r.hops) + "\n\n";
  std::string head = " UTC  HSL HSDX   MUF   FOT   LUF ";
  append_band_heads(head, style);
  out += strong(head) + "\n";
  bool any_closed = false;
  for (const HourRow& row : r.hours) {
    std::string line;
    line += "  ";
    append_two_digits(line, row.utc);
    line += "   ";
    append_two_digits(line, row.local);
    line += "   ";
    append_two_digits(line, row.local_dx);
    if (hour_open(row)) {
      line += pad_left(number_text(row.muf_mhz), 6);
      line +=
          style.colour ? bold + pad_left(number_text(row.fot_mhz), 6) + reset : pad_left(number_text(row.fot_mhz), 6);
    } else {
      // The MUF and FOT raised to the LUF would read as an opening.
      line += pad_left(closed_text, 12);
      any_closed = true;
    }
    line += pad_left(number_text(row.luf_mhz), 6);
    line += ' ';
    append_band_marks(line, row, style);
    out += line + "\n";
  }
  out += "HSL: hora local de la estación de origen; HSDX: hora local del DX; MHz.\n";
  if (any_closed) out += std::string(closed_text) + ": la MUF del modelo no pasa de la LUF; ninguna banda abierta.\n";
}

void append_csv_band_heads(std::string& out, const ReportStyle& style) {
  for (const float band : style.bands) {
    out += ",b";
    append_number(out, band);
  }
}

void append_csv_header(std::string& out, const ReportStyle& style) {
  out += "utc,hora_local,hora_local_dx,muf,fot,luf,abierta";
  append_csv_band_heads(out, style);
  out +=
      ",desde,hasta,fecha,camino,wolf,flujo,distancia_km,azimut,saltos,orto_desde,ocaso_desde,orto_hasta,"
      "ocaso_hasta\n";
}

void append_csv_bands(std::string& out, const HourRow& row, const ReportStyle& style) {
  out += hour_open(row) ? ",1" : ",0";
  for (const float band : style.bands) out += band_open(row, band) ? ",1" : ",0";
}

void append_json_bands(std::string& out, const HourRow& row, const ReportStyle& style) {
  out += ",\"abierta\":";
  out += hour_open(row) ? "true" : "false";
  out += ",\"bandas\":[";
  bool first = true;
  for (const float band : style.bands)
    if (band_open(row, band)) {
      if (!first) out += ',';
      first = false;
      append_number(out, band);
    }
  out += ']';
}

void append_json_chosen_bands(std::string& out, const ReportStyle& style) {
  out += ",\"bandas_elegidas\":[";
  for (std::size_t i = 0; i < style.bands.size(); ++i) {
    if (i > 0) out += ',';
    append_number(out, style.bands[i]);
  }
  out += ']';
}

void append_csv_rows(std::string& out, const CircuitReport& r, const ReportStyle& style) {
  // The columns of the circuit, the same on its 24 rows.
  std::string circuit;
  append_csv_field(circuit, text::cp437_to_utf8(r.from.name));
  circuit += ',';
  append_csv_field(circuit, text::cp437_to_utf8(r.to.name));
  circuit += ',';
  circuit += date_text(r.date);
  circuit += r.long_path ? ",largo," : ",corto,";
  append_number(circuit, r.activity.wolf);
  circuit += ',';
  append_number(circuit, r.flux_sfu);
  circuit += ',';
  append_int(circuit, r.distance_km);
  circuit += ',';
  append_int(circuit, r.azimuth_deg);
  circuit += ',';
  append_int(circuit, r.hops);
  for (const auto* t : {&r.sun_from.rise, &r.sun_from.set, &r.sun_to.rise, &r.sun_to.set}) {
    circuit += ',';
    append_clock(circuit, *t);
  }
  circuit += '\n';
  for (const HourRow& row : r.hours) {
    append_hour(out, row.utc);
    out += ',';
    append_hour(out, row.local);
    out += ',';
    append_hour(out, row.local_dx);
    out += ',';
    append_number(out, row.muf_mhz);
    out += ',';
    append_number(out, row.fot_mhz);
    out += ',';
    append_number(out, row.luf_mhz);
    append_csv_bands(out, row, style);
    out += ',';
    out += circuit;
  }
}

void append_json(std::string& out, const CircuitReport& r, const ReportStyle& style) {
  out += "{\"esquema\":\"";
  out += prevision_schema;
  out += "\",\"desde\":";
  append_json_station(out, r.from, r.sun_from, style);
  out += ",\"hasta\":";
  append_json_station(out, r.to, r.sun_to, style);
  out += ",\"fecha\":\"" + date_text(r.date) + "\",\"camino\":\"";
  out += r.long_path ? "largo" : "corto";
  out += "\",\"wolf\":";
  append_number(out, r.activity.wolf);
  out += ",\"flujo\":";
  append_number(out, r.flux_sfu);
  out += ",\"oeste_positivo\":";
  out += style.west_positive ? "true" : "false";
  out += ",\"distancia_km\":";
  append_int(out, r.distance_km);
  out += ",\"azimut_grados\":";
  append_int(out, r.azimuth_deg);
  out += ",\"saltos\":";
  append_int(out, r.hops);
  append_json_chosen_bands(out, style);
  out += ",\"horas\":[";
  for (const HourRow& row : r.hours) {
    if (row.utc != 0) out += ',';
    out += "{\"utc\":";
    append_hour(out, row.utc);
    out += ",\"hora_local\":";
    append_hour(out, row.local);
    out += ",\"hora_local_dx\":";
    append_hour(out, row.local_dx);
    out += ",\"muf\":";
    append_number(out, row.muf_mhz);
    out += ",\"fot\":";
    append_number(out, row.fot_mhz);
    out += ",\"luf\":";
    append_number(out, row.luf_mhz);
    append_json_bands(out, row, style);
    out += '}';
  }
  out += "]}\n";
}

}  // namespace soltraza::cli
