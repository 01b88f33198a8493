/*
 * Turns what the user typed, two environment variables and the files of the data folder into the
 * stations, dates, hours and solar activity that commands work with. Typed text is checked for
 * shape first, then converted, then checked for range, so the converters see only plain digits,
 * signs and points. StationFinder tries the forms of a station in a fixed order and keeps LATLONG
 * once loaded, so one finder can serve many lookups. A Fault caught here becomes a UsageError when
 * the text was typed and a Failure when it came from a file. The defaults for date and hour both
 * start from now_utc, so SOLTRAZA_CLOCK moves them together.
 */
#include "cli/inputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/command_line.h"
#include "cli/output.h"
#include "cli/writer.h"
#include "common/files/file_names.h"
#include "common/text/clock_text.h"
#include "common/text/cp437.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"
#include "propagation/wolf_file.h"
#include "stations/call_search.h"

namespace soltraza::cli {

namespace fs = std::filesystem;

namespace {

// Beyond this latitude the entries of muf refuse a station.
constexpr float max_lat_deg = 89.0f;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A decimal number: optional sign, digits, optional point and digits.
std::string_view blanks_trimmed(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Takes "5", "-3.7", ".5" and "5."; refuses "", "+", "." and "1e5", since at least one digit is
// needed and nothing may follow the number.
bool is_decimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  return digits > 0 && i == t.size();
}

// The text as the user typed it, for a message (printable, not too long).
std::string shown(std::string_view text) {
  // The cut at 60 counts bytes, and control bytes become '?' so that the message stays on one
  // line.
  std::string out(text.substr(0, 60));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

// The range test is written as a negation so that a NaN, which fails every comparison, is refused
// too.
void check_latitude(float lat_deg, std::string_view text) {
  if (!(lat_deg >= -max_lat_deg && lat_deg <= max_lat_deg))
    throw UsageError("latitud fuera de -89..89: " + shown(text));
}

float to_float(std::string_view number) { return text::text_to_number(number); }

}  // namespace

fs::path data_dir() {
  const char* dir = std::getenv("SOLTRAZA_DATA_DIR");
  // A variable that is set but empty counts as unset, here and in now_utc.
  return (dir && *dir) ? fs::path(dir) : fs::path(".");
}

std::chrono::system_clock::time_point now_utc() {
  const char* clock = std::getenv("SOLTRAZA_CLOCK");
  if (clock && *clock) {
    const auto t = text::parse_clock_text(clock);
    if (!t) throw UsageError(std::string("SOLTRAZA_CLOCK no es 'mm-dd-aaaa hh:mm:ss': ") + shown(clock));
    return *t;
  }
  return std::chrono::system_clock::now();
}

// ---- Stations ---------------------------------------------------------------

std::optional<LatLon> locator_centre(std::string_view t) {
  // Field (two letters A to R), square (two digits), subsquare (two letters
  // A to X), extended square (two digits).
  if (t.size() != 4 && t.size() != 6 && t.size() != 8) return std::nullopt;
  // Indexing t is in bounds because the length was settled first; the later groups are looked at
  // only when the length includes them.
  const auto letter_to = [&](std::size_t i, char last) { return upper(t[i]) >= 'A' && upper(t[i]) <= last; };
  if (!letter_to(0, 'R') || !letter_to(1, 'R') || !is_digit(t[2]) || !is_digit(t[3])) return std::nullopt;
  if (t.size() >= 6 && (!letter_to(4, 'X') || !letter_to(5, 'X'))) return std::nullopt;
  if (t.size() == 8 && (!is_digit(t[6]) || !is_digit(t[7]))) return std::nullopt;
  // Field 20 x 10 degrees, square 2 x 1 degrees, subsquare 5 x 2.5 minutes,
  // extended square a tenth of that; the centre of the smallest.
  double lon = (upper(t[0]) - 'A') * 20.0 - 180.0 + (t[2] - '0') * 2.0;
  double lat = (upper(t[1]) - 'A') * 10.0 - 90.0 + (t[3] - '0') * 1.0;
  // The steps hold the size of the smallest cell read so far, and lat and lon its south-west
  // corner. IN80dk: the square starts at 40 north, -4 east; d adds 3/12 and k adds 10/24, giving
  // 40.4167, -3.75; half a cell more gives the centre, 40.4375, -3.7083.
  double lon_step = 2.0, lat_step = 1.0;
  if (t.size() >= 6) {
    lon_step /= 24.0;
    lat_step /= 24.0;
    lon += (upper(t[4]) - 'A') * lon_step;
    lat += (upper(t[5]) - 'A') * lat_step;
  }
  if (t.size() == 8) {
    lon_step /= 10.0;
    lat_step /= 10.0;
    lon += (t[6] - '0') * lon_step;
    lat += (t[7] - '0') * lat_step;
  }
  return LatLon{lat + lat_step / 2.0, lon + lon_step / 2.0};
}

void require_supplied_file(const fs::path& folder, std::string_view name) {
  const auto path = files::find_file(folder, name);
  if (!path) throw Failure("no se encuentra " + std::string(name) + " en " + folder.string());
  // Read to its end, so that a file that cannot be read is not taken for
  // one that holds nothing.
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // The error is saved at once, because the close below may change errno.
  int error = fd < 0 ? errno : 0;
  char piece[65536];
  // got starts at 1 only to enter the loop; 0 is the end of the file. An interrupted read (EINTR)
  // leaves error at 0 and is tried again.
  for (ssize_t got = 1; fd >= 0 && error == 0 && got != 0;) {
    got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno != EINTR) error = errno;
  }
  if (fd >= 0) ::close(fd);
  if (error != 0)
    throw Failure("no se pudo leer " + std::string(name) + " en " + folder.string() + ": " + failure_reason(error));
}

StationFinder::StationFinder(fs::path folder) : folder_(std::move(folder)) {}

// Only a table that was found is kept: while LATLONG is missing, each call looks again. The
// pointer points into table_, so it must not outlive the finder.
const stations::StationTable* StationFinder::table_if_any() {
  if (!table_) {
    // A folder that cannot be listed may well hold LATLONG: said as such,
    // never taken for a missing file.
    std::optional<stations::StationTable> table;
    try {
      table.emplace(folder_);
    } catch (const Fault&) {
      throw Failure("no se pudo leer LATLONG en " + folder_.string() + ": no se puede ver lo que hay en la carpeta");
    }
    if (!table->file_found()) return nullptr;
    table_.emplace(std::move(*table));
  }
  return &*table_;
}

// For lookups that cannot do without LATLONG. It never returns without a table:
// require_supplied_file throws with the precise reason when it can find one.
const stations::StationTable& StationFinder::table() {
  const stations::StationTable* t = table_if_any();
  if (!t) {
    // Missing, or there and unreadable: said as such.
    require_supplied_file(folder_, "LATLONG");
    // Reached when that check found the file and read it through although the table had not found
    // it.
    throw Failure("no se encuentra LATLONG en " + folder_.string());
  }
  return *t;
}

// The order of the tests decides what a text means: "-" first, then anything with a comma, then a
// locator, and a prefix or call for the rest. Each branch fills st and returns, or falls through
// to the next.
Station StationFinder::find(std::string_view text, bool west_positive, bool calls_only) {
  Station st;
  st.input = std::string(text);
  if (text.empty()) throw UsageError("estación vacía");
  if (text == "-") {
    st.form = StationForm::stored;
    stations::StoredStation stored;
    try {
      stored = stations::read_local_station(folder_);
    } catch (const Fault&) {
      throw Failure("no se pudo leer QTH.DAT en " + folder_.string());
    }
    st.name = stored.call;
    st.locality = stored.locality;
    st.lat_deg = stored.lat_deg;
    st.lon_deg = stored.lon_deg;
    check_latitude(st.lat_deg, "QTH.DAT");
    // A Failure and not a UsageError, since the number comes from the file; the negated test also
    // catches NaN.
    if (!(std::fabs(st.lon_deg) <= 180.0f)) throw Failure("longitud de QTH.DAT fuera de -180..180");
    return st;
  }
  if (const auto comma = text.find(','); comma != std::string_view::npos) {
    // Blanks around the numbers as maps copy them ("40.4168, -3.7038").
    const std::string_view lat = blanks_trimmed(text.substr(0, comma));
    // Only the first comma splits. In "40,4,-3,7" the second half is "4,-3,7", which is_decimal
    // refuses, but "40,4" is read as latitude 40, longitude 4.
    const std::string_view lon = blanks_trimmed(text.substr(comma + 1));
    if (!is_decimal(lat) || !is_decimal(lon))
      throw UsageError("coordenadas no válidas: " + shown(text) + " (LAT,LON en grados decimales)");
    st.form = StationForm::coordinates;
    st.name.reserve(lat.size() + 1 + lon.size());
    // The name is rebuilt from the trimmed halves, so "40.4168, -3.7038" is named
    // "40.4168,-3.7038"; st.input keeps the typed text.
    st.name.append(lat).append(1, ',').append(lon);
    float lon_deg = 0.0f;
    try {
      st.lat_deg = to_float(lat);
      lon_deg = to_float(lon);
    } catch (const Fault&) {
      throw UsageError("coordenadas fuera de rango: " + shown(text));
    }
    check_latitude(st.lat_deg, text);
    if (!(std::fabs(lon_deg) <= 180.0f)) throw UsageError("longitud fuera de -180..180: " + shown(text));
    // Station holds west as positive, so "-3.7" typed with east positive is stored as 3.7.
    st.lon_deg = west_positive ? lon_deg : -lon_deg;
    return st;
  }
  const std::string call = stations::upper_case(text);
  // With calls_only the locator reading is skipped altogether.
  if (const auto centre = calls_only ? std::nullopt : locator_centre(text)) {
    // A listed call of that shape is the call.
    const stations::StationTable* listed = table_if_any();
    // table_if_any is used so that a locator still works in a folder without LATLONG.
    if (!listed || !listed->listed_call(call)) {
      st.form = StationForm::locator;
      // The field and square in capitals, the subsquare in small letters.
      for (std::size_t i = 0; i < text.size(); ++i)
        st.name +=
            (i < 4 || i >= 6) ? upper(text[i]) : static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      st.lat_deg = static_cast<float>(centre->lat_deg);
      st.lon_deg = static_cast<float>(-centre->lon_east_deg);
      // The top row of squares is refused here: AR09 has its centre at 89.5. The longitude needs
      // no check, as a centre always lies within 180 degrees.
      check_latitude(st.lat_deg, text);
      return st;
    }
  }
  const stations::StationTable& t = table();
  const stations::CallMatch match = stations::find_call(t, call);
  // A call has a digit; a text without one is a prefix of the table or a
  // listed call, never a word that happens to begin a prefix.
  const bool listed = match.way == stations::CallWay::listed && match.listed->prefix == call;
  // The search may offer a record for a mere word, so a text without digits must match the table
  // exactly, as a prefix or as a listed call.
  if (call.find_first_of("0123456789") == std::string::npos && !t.is_prefix(call) && !listed)
    throw UsageError("no es prefijo de LATLONG ni indicativo: " + shown(text));
  // Stays empty when the search found nothing or gave end_record, which stands for no record and
  // must not be passed to record().
  std::optional<stations::PrefixRecord> rec;
  if (match.way == stations::CallWay::listed)
    rec = match.listed;
  else if (match.way != stations::CallWay::none && match.record != t.end_record())
    rec = t.record(match.record);
  if (!rec) throw UsageError("prefijo no encontrado en LATLONG: " + shown(text));
  st.form = StationForm::prefix;
  st.name = rec->prefix;
  st.locality = rec->name;
  st.lat_deg = rec->lat_deg;
  st.lon_deg = rec->lon_deg;
  check_latitude(st.lat_deg, text);
  if (!(std::fabs(st.lon_deg) <= 180.0f)) throw Failure("longitud del registro " + rec->prefix + " fuera de -180..180");
  return st;
}

// ---- Date, hour, activity ---------------------------------------------------

Date parse_date(std::string_view t, std::string_view option) {
  const auto bad = [&] {
    return UsageError("fecha no válida: " + shown(t) + " (" + std::string(option) + " AAAA-MM-DD)");
  };
  // Length and dashes come first, so the fixed positions below exist.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') throw bad();
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!is_digit(t[i])) throw bad();
  // At most four characters, already known to be digits, so atoi can neither fail nor overflow.
  const auto num = [&](std::size_t at, std::size_t n) { return std::atoi(std::string(t.substr(at, n)).c_str()); };
  Date d{num(0, 4), num(5, 2), num(8, 2)};
  using namespace std::chrono;
  // The calendar check refuses days such as 2025-02-30, or 2025-02-29 outside a leap year.
  if (!year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}}.ok())
    throw bad();
  return d;
}

Date today_utc() {
  using namespace std::chrono;
  // floor, unlike a plain cast, also gives the right day for times before 1970.
  const year_month_day ymd{floor<days>(now_utc())};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string date_text(const Date& d) {
  // Written digit by digit: a batch writes it for every circuit.
  if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99) {
    // The dashes at 4 and 7 stay from this pattern; the year is filled from its last digit back,
    // so year 987 gives "0987".
    std::string out = "0000-00-00";
    for (int i = 3, y = d.year; i >= 0; --i, y /= 10)
      out[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
    out[5] = static_cast<char>('0' + d.month / 10);
    out[6] = static_cast<char>('0' + d.month % 10);
    out[8] = static_cast<char>('0' + d.day / 10);
    out[9] = static_cast<char>('0' + d.day % 10);
    return out;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

float parse_hour(std::string_view t, std::string_view option) {
  const auto bad = [&] {
    return UsageError("hora no válida: " + shown(t) + " (" + std::string(option) + " HH o HH:MM, UTC)");
  };
  std::string_view hh = t, mm;
  if (const auto colon = t.find(':'); colon != std::string_view::npos) {
    hh = t.substr(0, colon);
    mm = t.substr(colon + 1);
    // "7:30" is taken, but "7:" and "7:3" are refused: a colon asks for two digits of minutes.
    // Without a colon mm stays empty and counts as 0.
    if (mm.size() != 2) throw bad();
  }
  if (hh.empty() || hh.size() > 2) throw bad();
  for (const char c : hh)
    if (!is_digit(c)) throw bad();
  for (const char c : mm)
    if (!is_digit(c)) throw bad();
  const float hours = to_float(hh), minutes = mm.empty() ? 0.0f : to_float(mm);
  if (hours > 23.0f || minutes > 59.0f) throw bad();
  // "18:45" gives 18.75.
  return hours + minutes / 60.0f;
}

float hour_now_utc() {
  const std::string clock = text::clock_text(now_utc());  // mm-dd-yyyy hh:mm:ss
  // Positions 11 and 14 are the hour and the minutes in the clock text; the seconds are dropped,
  // so 18:45:50 is 18.75 as well.
  return to_float(clock.substr(11, 2)) + to_float(clock.substr(14, 2)) / 60.0f;
}

namespace {
// Shared by the option and the WOLF file, so both are read alike. A Fault is left to the caller,
// which knows which of the two to blame.
Activity interpret(std::string_view t) {
  Activity a;
  a.text = std::string(t);
  const propagation::SolarActivity read = propagation::interpret_wolf_field(t);
  a.wolf = read.wolf;
  a.flux_given = read.flux_entered;
  a.flux_sfu = read.typed_flux;
  return a;
}

// Both comparisons are false for NaN, so it is refused under either floor.
bool wolf_taken(float wolf, WolfFloor floor) { return floor == WolfFloor::at_least_one ? wolf >= 1.0f : wolf > 0.0f; }
std::string wolf_limit(WolfFloor floor) { return floor == WolfFloor::at_least_one ? "al menos 1" : "mayor que 0"; }
}  // namespace

Activity parse_activity(std::string_view t, WolfFloor floor, std::string_view option) {
  const auto bad = [&](const std::string& why) {
    return UsageError("actividad no válida: " + shown(t) + " (" + why + ")");
  };
  const bool flux = !t.empty() && (t[0] == 'F' || t[0] == 'f');
  if (flux) {
    // A flux takes digits only, without sign or fraction: "F145" passes, "F145.5" and "F1450" do
    // not.
    const std::string_view digits = t.substr(1);
    if (digits.empty() || digits.size() > 3) throw bad(std::string(option) + " F y el flujo en 1 a 3 cifras");
    for (const char c : digits)
      if (!is_digit(c)) throw bad(std::string(option) + " F y el flujo en 1 a 3 cifras");
  } else if (!is_decimal(t) || t[0] == '-' || t[0] == '+') {
    // An empty text ends here too: is_decimal refuses it before t[0] is looked at.
    throw bad(std::string(option) + " N (número de Wolf) o F145 (flujo solar)");
  }
  Activity a;
  try {
    a = interpret(t);
  } catch (const Fault&) {
    throw bad("número fuera de rango");
  }
  // A flux is named with the Wolf number it gives, which is what is refused.
  if (!wolf_taken(a.wolf, floor))
    throw bad((flux ? "el flujo " + std::string(t.substr(1)) + " da el número de Wolf " + number_text(a.wolf) + ", que"
                    : std::string("el número de Wolf")) +
              " ha de ser " + wolf_limit(floor));
  // Its solar flux must be a number the programs can show.
  try {
    // Called only for the Fault it may throw; the flux itself is not kept.
    propagation::flux_from_wolf(a.wolf);
  } catch (const Fault&) {
    throw bad("número fuera de rango");
  }
  return a;
}

Activity activity_from_wolf_file(const fs::path& folder, WolfFloor floor) {
  std::string field1;
  try {
    field1 = propagation::read_wolf_field1(folder);
  } catch (const Fault&) {
    throw Failure("no se pudo leer WOLF en " + folder.string() + "; indique --actividad");
  }
  Activity a;
  try {
    // field1 is declared outside the first try so that the messages below can show what WOLF held.
    a = interpret(field1);
  } catch (const Fault&) {
    throw Failure("WOLF no tiene una actividad válida: " + shown(field1) + "; indique --actividad");
  }
  if (!wolf_taken(a.wolf, floor))
    throw Failure("WOLF no tiene una actividad válida: " + shown(field1) + "; indique --actividad");
  return a;
}

Date date_option(const std::optional<std::string>& t) { return t ? parse_date(*t) : today_utc(); }

// WOLF is read only when the option is absent, so a given activity works even if the file is
// missing or bad.
Activity activity_option(const std::optional<std::string>& t, const fs::path& folder, WolfFloor floor) {
  return t ? parse_activity(*t, floor) : activity_from_wolf_file(folder, floor);
}

}  // namespace soltraza::cli
