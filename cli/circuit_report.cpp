#include "cli/circuit_report.h"

#include <algorithm>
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
  // JSON allows no leading zero in a number, so 7 is written "7" and 14 as "1" then "4".
  if (value >= 10) out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// Keeps a fixed width for the table and the clock times: 7 gives "07". Only the last two digits
// are written, so the value must lie in 0..99.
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

// Writes nothing when there is no time. In CSV that leaves the field empty; the JSON code tests
// the time itself so that it can write null.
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

void append_json_station_fields(std::string& out, const Station& st, bool west_positive) {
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
  append_number(out, west_positive ? st.lon_deg : -st.lon_deg);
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
  append_json_station_fields(out, st, style.west_positive);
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

namespace {

// A station's name as a CSV field; a name of printable ASCII (as the
// coordinates and most prefixes are) is its own UTF-8.
void append_csv_name(std::string& out, std::string_view cp437_name) {
  const bool ascii = std::all_of(cp437_name.begin(), cp437_name.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  if (ascii) {
    append_csv_field(out, cp437_name);
  } else {
    append_csv_field(out, text::cp437_to_utf8(cp437_name));
  }
}

// The columns of a circuit that stand the same on its 24 rows, from the
// comma before them to the line end.
void append_csv_circuit_columns(std::string& out, const CircuitReport& r) {
  out += ',';
  append_csv_name(out, r.from.name);
  out += ',';
  append_csv_name(out, r.to.name);
  out += ',';
  out += date_text(r.date);
  out += r.long_path ? ",largo," : ",corto,";
  append_number(out, r.activity.wolf);
  out += ',';
  append_number(out, r.flux_sfu);
  out += ',';
  append_int(out, r.distance_km);
  out += ',';
  append_int(out, r.azimuth_deg);
  out += ',';
  append_int(out, r.hops);
  for (const auto* t : {&r.sun_from.rise, &r.sun_from.set, &r.sun_to.rise, &r.sun_to.set}) {
    out += ',';
    append_clock(out, *t);
  }
  out += '\n';
}

// The most an hour's own columns take: three hours, three numbers, whether
// it is open and the band flags, with their commas.
std::size_t csv_hour_bytes(const ReportStyle& style) {
  return 3 * 3 + 3 * (1 + number_bytes) + 2 * (1 + style.bands.size());
}

// The band flags of append_csv_bands written in place, without a branch
// for each band; of a fixed count of bands (all of them, as most forecasts
// give) the compiler writes them without a loop.
template <std::size_t count>
char* put_csv_band_flags(char* at, bool open, float luf, float muf, std::span<const float, count> bands) {
  for (const float band : bands) {
    *at++ = ',';
    *at++ = static_cast<char>('0' + (open & (luf <= band) & (band <= muf)));
  }
  return at;
}

// The columns of append_csv_bands written in place.
char* put_csv_hour_columns(char* at, const HourRow& row, const ReportStyle& style) {
  // The LUF and MUF held apart from the row, which the bytes written could
  // otherwise overlap for all the compiler knows.
  const float luf = row.luf_mhz, muf = row.muf_mhz;
  const bool open = hour_open(row);
  at = put_hour(at, row.utc);
  *at++ = ',';
  at = put_hour(at, row.local);
  *at++ = ',';
  at = put_hour(at, row.local_dx);
  *at++ = ',';
  at = put_number(at, muf);
  *at++ = ',';
  at = put_number(at, row.fot_mhz);
  *at++ = ',';
  at = put_number(at, luf);
  *at++ = ',';
  *at++ = open ? '1' : '0';
  if (style.bands.size() == amateur_bands_mhz.size())
    return put_csv_band_flags(at, open, luf, muf, style.bands.first<amateur_bands_mhz.size()>());
  return put_csv_band_flags(at, open, luf, muf, style.bands);
}

}  // namespace

void append_csv_rows(std::string& out, const CircuitReport& r, const ReportStyle& style) {
  // The first row with the circuit's columns, which the other rows copy
  // from it; they are written in place into room made once for them, then
  // cut to what they took.
  const std::size_t hour_bytes = csv_hour_bytes(style);
  const std::size_t first = out.size();
  out.resize(first + hour_bytes);
  out.resize(static_cast<std::size_t>(put_csv_hour_columns(out.data() + first, r.hours[0], style) - out.data()));
  const std::size_t columns_at = out.size();
  append_csv_circuit_columns(out, r);
  const std::size_t columns_bytes = out.size() - columns_at;
  const std::size_t rest = out.size();
  out.resize(rest + (r.hours.size() - 1) * (hour_bytes + columns_bytes));
  const char* columns = out.data() + columns_at;
  char* at = out.data() + rest;
  for (std::size_t i = 1; i < r.hours.size(); ++i) {
    at = put_csv_hour_columns(at, r.hours[i], style);
    std::memcpy(at, columns, columns_bytes);
    at += columns_bytes;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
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
