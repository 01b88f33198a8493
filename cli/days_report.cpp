/*
 * Forecasts one circuit over consecutive days with one activity and writes the result as a table,
 * CSV or JSON. compute_days runs the full report of each day, keeps one hour of it chosen by
 * day_hour along with the sun times, and holds on to the first day's whole report. The writers
 * take what is shown once for the circuit, such as stations and distance, from that first report,
 * and the rest from the day rows. The table and the JSON need at least one day.
 */
#include "cli/days_report.h"

#include <chrono>
#include <cmath>

#include "cli/command_line.h"
#include "cli/compute.h"
#include "cli/writer.h"
#include "common/text/cp437.h"

namespace soltraza::cli {

namespace {

constexpr const char* bold = "\x1b[1m";
constexpr const char* reset = "\x1b[0m";

// The weekday of a date, two letters as a Spanish calendar heads its columns.
const char* weekday_text(const Date& d) {
  using namespace std::chrono;
  static const char* const names[] = {"do", "lu", "ma", "mi", "ju", "vi", "s\xc3\xa1"};
  // sys_days counts days, from which the weekday follows; c_encoding gives 0 for Sunday, hence the
  // order of names.
  const weekday w{sys_days{year{d.year} / month{static_cast<unsigned>(d.month)} / day{static_cast<unsigned>(d.day)}}};
  return names[w.c_encoding()];
}

std::string number_string(float value) {
  std::string s;
  append_number(s, value);
  return s;
}

// The width is counted in bytes, which equals columns for ASCII text such as numbers. Longer text
// is returned uncut.
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

// The text as given, for a message (printable, not too long).
std::string shown(std::string_view text) {
  std::string out(text.substr(0, 60));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

void append_json_station(std::string& out, const Station& st, const ReportStyle& style) {
  append_json_station_fields(out, st, style.west_positive);
  out += '}';
}

// Writes its own leading comma, so it must follow another field of the object. A missing time
// becomes null, keeping the key.
void append_json_clock(std::string& out, const char* name, const std::optional<ClockTime>& t) {
  out += ",\"";
  out += name;
  out += "\":";
  if (!t) {
    out += "null";
    return;
  }
  out += '"';
  append_clock(out, t);
  out += '"';
}

}  // namespace

Date add_days(const Date& date, int days) {
  using namespace std::chrono;
  // The sum is made on a count of days, so month ends and leap years carry: 2024-02-28 plus 2 is
  // 2024-03-01. std::chrono::days is written in full because the parameter days hides the name.
  const year_month_day ymd{
      sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} / day{static_cast<unsigned>(date.day)}} +
      std::chrono::days{days}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int parse_days(std::string_view text, std::string_view option) {
  int n = 0;
  // At most two digits are read, so a long text never overflows the count.
  bool digits = !text.empty() && text.size() <= 2;
  // A character that is not a digit ends the loop; what it added to n is discarded, because the
  // test below throws. "07" is read as 7.
  for (std::size_t i = 0; digits && i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') digits = false;
    n = n * 10 + (text[i] - '0');
  }
  if (!digits || n < 1 || n > max_days)
    throw UsageError("número de días no válido: " + shown(text) + " (" + std::string(option) + " N, de 1 a " +
                     std::to_string(max_days) + ")");
  return n;
}

int parse_whole_hour(std::string_view text, std::string_view option) {
  const float hour = parse_hour(text, option);
  // 12 passes and 12.5 is refused, so the cast below loses nothing.
  if (hour != std::floor(hour))
    throw UsageError("hora no válida: " + shown(text) + " (" + std::string(option) +
                     " HH, una hora entera UTC: la previsión es hora a hora)");
  return static_cast<int>(hour);
}

const HourRow& day_hour(const CircuitReport& day, std::optional<int> hour_utc) {
  // The hour is an index here and must be 0..23.
  if (hour_utc) return day.hours[static_cast<std::size_t>(*hour_utc)];
  const HourRow* peak = nullptr;
  // Open hours are preferred, because a closed hour shows its MUF raised to the LUF: a closed hour
  // at 9 MHz must not beat an open one at 8. The strict > keeps the earliest UTC hour on a tie.
  for (const HourRow& row : day.hours)
    if (hour_open(row) && (!peak || row.muf_mhz > peak->muf_mhz)) peak = &row;
  if (peak) return *peak;
  // With every hour closed, the highest shown MUF decides.
  peak = &day.hours[0];
  for (const HourRow& row : day.hours)
    if (row.muf_mhz > peak->muf_mhz) peak = &row;
  return *peak;
}

DaysReport compute_days(const Station& from, const Station& to, const Date& date, int days, const Activity& activity,
                        bool long_path, std::optional<int> hour_utc) {
  DaysReport r;
  r.hour_utc = hour_utc;
  r.days.reserve(static_cast<std::size_t>(days));
  for (int i = 0; i < days; ++i) {
    const Date d = add_days(date, i);
    CircuitReport day = compute_report(from, to, d, activity, long_path);
    r.days.push_back({d, day_hour(day, hour_utc), day.sun_from, day.sun_to});
    // Moved only after day_hour's reference into day has been used. The writers take the circuit's
    // common values from this report.
    if (i == 0) r.first = std::move(day);
  }
  return r;
}

void append_days_table(std::string& out, const DaysReport& r, const ReportStyle& style) {
  const CircuitReport& c = r.first;
  const auto strong = [&](const std::string& s) { return style.colour ? bold + s + reset : s; };
  // No sun times are passed, since they change from day to day; the CSV and JSON forms give them
  // per day.
  out += station_line("Desde  ", c.from, nullptr, style);
  out += station_line("Hasta  ", c.to, nullptr, style);
  out += "Días   " + date_text(r.days.front().date) + " a " + date_text(r.days.back().date) + "  camino " +
         (c.long_path ? "largo" : "corto") + "  Wolf " + number_string(c.activity.wolf) + "  flujo " +
         number_string(c.flux_sfu) + "\n";
  out += "Distancia " + std::to_string(c.distance_km) + " km  azimut " + std::to_string(c.azimuth_deg) +
         "\xc2\xb0  saltos F " + std::to_string(c.hops) + "\n";
  out += r.hour_utc ? "Hora   las " + two_digits(*r.hour_utc) + " UTC de cada día\n\n"
                    : std::string("Hora   la de la MUF más alta de cada día (UTC)\n\n");
  std::string head = "Fecha           UTC   MUF   FOT   LUF ";
  append_band_heads(head, style);
  out += strong(head) + "\n";
  bool any_closed = false;
  for (const DayRow& day : r.days) {
    const HourRow& row = day.hour;
    std::string line = std::string(weekday_text(day.date)) + " " + date_text(day.date) + "   " + two_digits(row.utc);
    if (hour_open(row)) {
      line += pad_left(number_string(row.muf_mhz), 6);
      // Padded before the escape codes go on, since pad_left would count their bytes as width.
      const std::string fot = pad_left(number_string(row.fot_mhz), 6);
      line += style.colour ? bold + fot + reset : fot;
    } else {
      // 12 spans the MUF and FOT columns of 6 each, so the LUF stays in its place.
      line += pad_left(closed_text, 12);
      any_closed = true;
    }
    line += pad_left(number_string(row.luf_mhz), 6) + " ";
    append_band_marks(line, row, style);
    out += line + "\n";
  }
  out += "MHz; la misma actividad para todos los días.\n";
  if (any_closed) out += std::string(closed_text) + ": la MUF del modelo no pasa de la LUF; ninguna banda abierta.\n";
}

void append_days_csv_header(std::string& out, const ReportStyle& style) {
  // "abierta" is named here because append_csv_band_heads starts at the bands, while
  // append_csv_bands writes the value of abierta too.
  out += "fecha,utc,hora_local,hora_local_dx,muf,fot,luf,abierta";
  append_csv_band_heads(out, style);
  out +=
      ",desde,hasta,camino,wolf,flujo,distancia_km,azimut,saltos,orto_desde,ocaso_desde,orto_hasta,"
      "ocaso_hasta\n";
}

void append_days_csv_rows(std::string& out, const DaysReport& r, const ReportStyle& style) {
  const CircuitReport& c = r.first;
  // These columns are the same in each row, so they are built once. The text starts with a comma
  // because it follows the bands, and its order must match the header.
  std::string circuit = ",";
  append_csv_field(circuit, text::cp437_to_utf8(c.from.name));
  circuit += ',';
  append_csv_field(circuit, text::cp437_to_utf8(c.to.name));
  circuit += c.long_path ? ",largo," : ",corto,";
  append_number(circuit, c.activity.wolf);
  circuit += ',';
  append_number(circuit, c.flux_sfu);
  circuit += "," + std::to_string(c.distance_km) + "," + std::to_string(c.azimuth_deg) + "," + std::to_string(c.hops);
  for (const DayRow& day : r.days) {
    const HourRow& row = day.hour;
    out += date_text(day.date) + "," + std::to_string(row.utc) + "," + std::to_string(row.local) + "," +
           std::to_string(row.local_dx) + ",";
    append_number(out, row.muf_mhz);
    out += ',';
    append_number(out, row.fot_mhz);
    out += ',';
    append_number(out, row.luf_mhz);
    append_csv_bands(out, row, style);
    out += circuit;
    // The order matches the last four names of the header. A missing time leaves an empty field,
    // so the later columns do not shift.
    for (const auto* t : {&day.sun_from.rise, &day.sun_from.set, &day.sun_to.rise, &day.sun_to.set}) {
      out += ',';
      append_clock(out, *t);
    }
    out += '\n';
  }
}

void append_days_json(std::string& out, const DaysReport& r, const ReportStyle& style) {
  const CircuitReport& c = r.first;
  out += "{\"esquema\":\"";
  out += days_schema;
  out += "\",\"desde\":";
  append_json_station(out, c.from, style);
  out += ",\"hasta\":";
  append_json_station(out, c.to, style);
  out += ",\"fecha\":\"" + date_text(r.days.front().date) + "\",\"camino\":\"";
  out += c.long_path ? "largo" : "corto";
  out += "\",\"wolf\":";
  append_number(out, c.activity.wolf);
  out += ",\"flujo\":";
  append_number(out, c.flux_sfu);
  out += ",\"oeste_positivo\":";
  out += style.west_positive ? "true" : "false";
  out += ",\"hora_utc\":";
  // null tells the reader that no fixed hour was asked for, and each day's utc is then the one
  // day_hour chose.
  out += r.hour_utc ? std::to_string(*r.hour_utc) : "null";
  out += ",\"distancia_km\":" + std::to_string(c.distance_km) + ",\"azimut_grados\":" + std::to_string(c.azimuth_deg) +
         ",\"saltos\":" + std::to_string(c.hops);
  // Brings its own leading comma, as append_json_bands does below.
  append_json_chosen_bands(out, style);
  out += ",\"dias\":[";
  bool first = true;
  for (const DayRow& day : r.days) {
    const HourRow& row = day.hour;
    if (!first) out += ',';
    first = false;
    out += "{\"fecha\":\"" + date_text(day.date) + "\",\"utc\":" + std::to_string(row.utc) +
           ",\"hora_local\":" + std::to_string(row.local) + ",\"hora_local_dx\":" + std::to_string(row.local_dx) +
           ",\"muf\":";
    append_number(out, row.muf_mhz);
    out += ",\"fot\":";
    append_number(out, row.fot_mhz);
    out += ",\"luf\":";
    append_number(out, row.luf_mhz);
    append_json_bands(out, row, style);
    append_json_clock(out, "orto_desde", day.sun_from.rise);
    append_json_clock(out, "ocaso_desde", day.sun_from.set);
    append_json_clock(out, "orto_hasta", day.sun_to.rise);
    append_json_clock(out, "ocaso_hasta", day.sun_to.set);
    out += '}';
  }
  out += "]}\n";
}

}  // namespace soltraza::cli
