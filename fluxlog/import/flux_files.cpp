/*
 * Turns the bytes of a flux table into the days it holds, each with a measured flux. The text is
 * cut into lines and the first line that is not blank picks one of four parsers, which share the
 * word, date and number helpers. Those work on views into the text, so the text has to outlive the
 * parsing. A line that breaks its format ends the whole parse with an UnreadableLine carrying its
 * 1-based number; in two of the formats a well-formed mark for a missing value is only counted.
 * Reading a file from disk is a separate step, whose failures are Faults.
 */
#include "fluxlog/import/flux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::fluxfiles {

// ---- Days -------------------------------------------------------------------

namespace {
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Month has to be 1 to 12 already, since it indexes the table unchecked; is_valid_day tests it
// first.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Empty text is not all digits, so a true result also promises at least one digit to convert.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks nothing: callers test the characters first and pass at most four digits, so the int
// cannot overflow.
int digits_value(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Writes the last two decimal digits, with a leading zero: 7 gives "07".
void two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}
}  // namespace

std::string CalendarDay::text() const {
  std::string out;
  out.reserve(10);
  two_digits(out, month);
  out += '-';
  two_digits(out, day);
  out += '-';
  // The year goes out in two halves to keep its zeros: 2024 gives 20 and 24, 987 gives 09 and 87.
  two_digits(out, year / 100);
  two_digits(out, year % 100);
  return out;
}

// The month is tested before days_in_month is called, because && stops at the first failure and
// the table index stays in range.
bool is_valid_day(const CalendarDay& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= days_in_month(d.year, d.month);
}

// Reads mm-dd-yyyy, the form CalendarDay::text writes. The result is assigned only once everything
// has passed, so day keeps its old value on false.
bool parse_suite_date(std::string_view text, CalendarDay& day) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  const auto mm = text.substr(0, 2), dd = text.substr(3, 2), yyyy = text.substr(6, 4);
  if (!all_digits(mm) || !all_digits(dd) || !all_digits(yyyy)) return false;
  const CalendarDay parsed{digits_value(yyyy), digits_value(mm), digits_value(dd)};
  if (!is_valid_day(parsed)) return false;
  day = parsed;
  return true;
}

std::string kind_description(FluxFileKind kind) {
  switch (kind) {
    case FluxFileKind::penticton: return "tabla de Penticton, flujo observado de mediodía (20:00 UT)";
    case FluxFileKind::daily_solar_data: return "datos solares diarios (Daily Solar Data), flujo de 10,7 cm";
    case FluxFileKind::geophysical_alert:
      return "mensaje de alerta geofísica (Geophysical Alert Message), flujo solar del día";
    case FluxFileKind::two_columns: return "texto de dos columnas, fecha y flujo";
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

// ---- Lines and words --------------------------------------------------------

namespace {

// The lines of a text: CR LF, LF and CR end a line, 1Ah ends the text, NUL
// bytes are dropped.
std::vector<std::string_view> split_lines(std::string_view bytes, std::string& storage) {
  // The cut comes before the NUL bytes are dropped, so whatever follows the 1Ah counts for
  // nothing.
  if (const auto eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  if (bytes.find('\0') != std::string_view::npos) {
    // Only a text with NUL bytes is copied. The views returned then point into storage, otherwise
    // into the caller's bytes, so both must live as long as the lines.
    storage.assign(bytes);
    std::erase(storage, '\0');
    bytes = storage;
  }
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t stop = start;
    while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
    // Empty lines are kept, so that index + 1 is the line number shown in a refusal. "a\r\n\nb"
    // gives "a", "" and "b"; a line end at the very end adds no further line.
    lines.push_back(bytes.substr(start, stop - start));
    start = stop + 1;
    if (stop < bytes.size() && bytes[stop] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

bool is_separator(char c, std::string_view separators) {
  for (char separator : separators) {
    if (c == separator) return true;
  }
  return false;
}

// The words of a line between the separators, into words (kept from line to
// line, so that reading a long table allocates once).
void split_words(std::string_view line, std::string_view separators, std::vector<std::string_view>& words) {
  // A run of separators counts as one, and those at either end give nothing, so no word is ever
  // empty: "a,, b" split at blanks and commas gives "a" and "b".
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i], separators)) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_separator(line[i], separators)) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

std::vector<std::string_view> words_of(std::string_view line, std::string_view separators = " \t") {
  std::vector<std::string_view> words;
  split_words(line, separators, words);
  return words;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A decimal number as the tables write it: an optional sign, digits, an
// optional point and digits. Gives its shortest text ("000132.70" gives
// "132.7", "-999" stays "-999").
std::optional<std::string> decimal_text(std::string_view word) {
  std::string sign;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    if (word[0] == '-') sign = "-";
    word.remove_prefix(1);
  }
  // Without a point the position is npos, and substr(0, npos) takes the whole word.
  const auto point = word.find('.');
  std::string_view whole = word.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view{} : word.substr(point + 1);
  // A lone sign or point is no number, but one side of the point may be empty: "5." and ".5" both
  // pass.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if ((!whole.empty() && !all_digits(whole)) || (!fraction.empty() && !all_digits(fraction))) return std::nullopt;
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // Gives ".5" the text "0.5". The zeros dropped above always leave one digit of a whole part, so
  // "000" has become "0".
  if (whole.empty()) whole = "0";
  std::string text = sign + std::string(whole);
  if (!fraction.empty()) text += "." + std::string(fraction);
  return text;
}

// The value of a decimal text; none beyond single precision.
std::optional<float> value_of(const std::string& text) {
  try {
    // The name before "::" is looked up among namespaces and types only, so the parameter called
    // text does not hide the namespace.
    return text::text_to_number(text);
  } catch (const Fault&) {
    return std::nullopt;
  }
}

// A flux word that holds a measurement: a positive decimal within single
// precision. Missing-value marks (-999, -1, 0) give nothing.
std::optional<DailyFlux> measured_flux(const CalendarDay& day, std::string_view word) {
  // A malformed word and a missing-value mark both come back as nothing. A caller that must tell
  // them apart tests decimal_text first, as the Penticton and daily solar data parsers do.
  auto text = decimal_text(word);
  if (!text || (*text)[0] == '-') return std::nullopt;
  const auto value = value_of(*text);
  if (!value || *value <= 0.0f) return std::nullopt;
  return DailyFlux{day, *value, std::move(*text)};
}

// A date of eight digits, yyyymmdd.
std::optional<CalendarDay> compact_date(std::string_view word) {
  if (word.size() != 8 || !all_digits(word)) return std::nullopt;
  CalendarDay day{digits_value(word.substr(0, 4)), digits_value(word.substr(4, 2)), digits_value(word.substr(6, 2))};
  if (!is_valid_day(day)) return std::nullopt;
  return day;
}

// A date of the plain text: yyyy-mm-dd, yyyy/mm/dd, yyyymmdd or mm-dd-yyyy.
std::optional<CalendarDay> plain_date(std::string_view word) {
  // The forms cannot be confused: eight characters mean yyyymmdd, and of the ten-character ones
  // mm-dd-yyyy has its hyphens at positions 2 and 5, where a date with the year first has digits.
  if (auto day = compact_date(word)) return day;
  CalendarDay day;
  if (parse_suite_date(word, day)) return day;
  // Both separators must be the same, so "2024-01/02" is refused.
  if (word.size() != 10 || word[4] != word[7] || (word[4] != '-' && word[4] != '/')) return std::nullopt;
  const auto yyyy = word.substr(0, 4), mm = word.substr(5, 2), dd = word.substr(8, 2);
  if (!all_digits(yyyy) || !all_digits(mm) || !all_digits(dd)) return std::nullopt;
  day = CalendarDay{digits_value(yyyy), digits_value(mm), digits_value(dd)};
  if (!is_valid_day(day)) return std::nullopt;
  return day;
}

[[noreturn]] void refuse(long number, std::string_view line, const std::string& why) {
  throw UnreadableLine(number, std::string(line), why);
}

// ---- The Penticton table ----------------------------------------------------

// Its heading names the columns: fluxdate fluxtime ... fluxobsflux ...
bool is_penticton_heading(std::string_view line) {
  const auto words = words_of(line);
  return !words.empty() && words[0] == "fluxdate";
}

// The noon measurement at Penticton is made at 20:00 UT; one within an hour
// of it stands for it (the other two of the day are morning and evening).
constexpr int penticton_noon_s = 20 * 3600;
// The limit itself counts: measurements from 19:00:00 to 21:00:00 UT can stand for noon.
constexpr int noon_tolerance_s = 3600;

FluxFile parse_penticton(const std::vector<std::string_view>& lines, std::size_t heading) {
  const auto names = words_of(lines[heading]);
  // Columns are found by name, so their order and any others between them do not matter. A missing
  // one is refused at the heading's own line; refuse never returns, so found is valid after it.
  const auto column = [&](std::string_view name) -> std::size_t {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
      refuse(static_cast<long>(heading) + 1, lines[heading], "falta la columna " + std::string(name));
    return static_cast<std::size_t>(found - names.begin());
  };
  const std::size_t date_col = column("fluxdate"), time_col = column("fluxtime"), obs_col = column("fluxobsflux");
  // The least number of words a row must have for the three lookups: columns 0, 1 and 4 need 5.
  // Longer rows are accepted.
  const std::size_t needed = std::max({date_col, time_col, obs_col}) + 1;

  struct Measurement {
    int distance_s;  // from noon
    CalendarDay day;
    std::string_view flux_word;
  };
  std::vector<Measurement> measurements;
  measurements.reserve(lines.size());
  std::vector<std::string_view> words;
  for (std::size_t i = heading + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The rule of hyphens under the heading, and blank lines.
    if (line.find_first_not_of("- \t") == std::string_view::npos) continue;
    split_words(line, " \t", words);
    const long number = static_cast<long>(i) + 1;
    if (words.size() < needed) refuse(number, line, "faltan columnas");
    const auto day = compact_date(words[date_col]);
    if (!day) refuse(number, line, "fecha no válida");
    const auto time = words[time_col];
    if (time.size() != 6 || !all_digits(time)) refuse(number, line, "hora no válida");
    // Seconds since midnight from hhmmss: "200000" gives 72000, a distance of 0 from noon, and
    // "170000" gives 61200, a distance of 10800.
    const int seconds =
        digits_value(time.substr(0, 2)) * 3600 + digits_value(time.substr(2, 2)) * 60 + digits_value(time.substr(4, 2));
    // Only a word that is no decimal stops the table. Marks such as -999 pass here and are left
    // out when the day's value is chosen.
    if (!decimal_text(words[obs_col])) refuse(number, line, "flujo no válido");
    measurements.push_back({std::abs(seconds - penticton_noon_s), *day, words[obs_col]});
  }

  // Each day takes its measurement nearest noon, when one lies within the hour.
  std::stable_sort(measurements.begin(), measurements.end(),
                   [](const Measurement& a, const Measurement& b) { return a.day < b.day; });
  FluxFile file;
  file.kind = FluxFileKind::penticton;
  // The sort has put the measurements of one day next to each other, so each pass takes one day
  // whole, and the days come out ascending and without duplicates.
  for (std::size_t i = 0; i < measurements.size();) {
    std::size_t end = i;
    std::optional<DailyFlux> noon;
    // Starts one second past the tolerance, so the >= test below lets 3600 through and stops 3601.
    // Once a value is held, an equal distance no longer replaces it, and the stable sort makes
    // that the earlier line of the file.
    int noon_distance_s = noon_tolerance_s + 1;
    for (; end < measurements.size() && measurements[end].day == measurements[i].day; ++end) {
      const Measurement& m = measurements[end];
      if (m.distance_s >= noon_distance_s) continue;
      // The distance shrinks only for a real measurement. With -999 at 20:00 and 150 at 20:30, the
      // day still takes 150.
      if (auto flux = measured_flux(m.day, m.flux_word)) {
        noon = std::move(flux);
        noon_distance_s = m.distance_s;
      }
    }
    if (noon) {
      file.days.push_back(std::move(*noon));
    } else {
      // Counted once a day, not once a measurement, so this and the size of days add up to the
      // different days in the table.
      ++file.days_without_value;
    }
    i = end;
  }
  return file;
}

// ---- The daily solar data of the space-weather centres ----------------------

// Its first line names the product: ":Product: Daily Solar Data  DSD.txt".
constexpr std::string_view product_mark = ":Product:";

// Unlike the Penticton table, the rows are kept in file order, one day for each row with a value,
// without sorting or merging.
FluxFile parse_daily_solar_data(const std::vector<std::string_view>& lines, std::size_t first) {
  FluxFile file;
  file.kind = FluxFileKind::daily_solar_data;
  std::vector<std::string_view> words;
  for (std::size_t i = first + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The heading: product, issue time, comments and the column names.
    if (is_blank(line) || starts_with(line, ":") || starts_with(line, "#")) continue;
    split_words(line, " \t", words);
    const long number = static_cast<long>(i) + 1;
    // Year, month, day and flux are the first four words; the columns after them are not looked
    // at.
    if (words.size() < 4) refuse(number, line, "faltan columnas");
    const bool date_words = words[0].size() == 4 && all_digits(words[0]) && words[1].size() <= 2 &&
                            all_digits(words[1]) && words[2].size() <= 2 && all_digits(words[2]);
    // Words that are not digits never reach digits_value: they give the day 0-0-0, which
    // is_valid_day refuses, so one test covers both a malformed and an impossible date.
    const CalendarDay day{date_words ? digits_value(words[0]) : 0, date_words ? digits_value(words[1]) : 0,
                          date_words ? digits_value(words[2]) : 0};
    if (!is_valid_day(day)) refuse(number, line, "fecha no válida");
    // A missing value is written -999 (or *).
    if (words[3] == "*") {
      ++file.days_without_value;
      continue;
    }
    // The "*" had to be handled before this, being no decimal. A -999 or 0 passes and is counted
    // as missing below.
    if (!decimal_text(words[3])) refuse(number, line, "flujo no válido");
    if (auto flux = measured_flux(day, words[3])) {
      file.days.push_back(std::move(*flux));
    } else {
      ++file.days_without_value;
    }
  }
  return file;
}

// ---- The geophysical alert message ------------------------------------------

// The month of an English month name or its first three letters; 0 for none.
int month_of(std::string_view name) {
  static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr std::string_view full[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
  for (int m = 0; m < 12; ++m) {
    // Case and spelling must match exactly: "Sep" and "September" give 9, "Sept" and "SEP" give 0.
    if (name == months[m] || name == full[m]) return m + 1;
  }
  return 0;
}

// Gives exactly one day or refuses. Three lines are needed in this order: the issue date, which
// supplies the year, the day of the indices, then the flux, where reading stops. Other lines are
// passed over.
FluxFile parse_geophysical_alert(const std::vector<std::string_view>& lines, std::size_t first) {
  FluxFile file;
  file.kind = FluxFileKind::geophysical_alert;
  std::vector<std::string_view> words;
  // A year of 0 means that no issue line has been seen yet.
  int issued_year = 0, issued_month = 0;
  std::optional<CalendarDay> day;
  long day_line = 0;
  for (std::size_t i = first + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const long number = static_cast<long>(i) + 1;
    // The full stop is a separator here, so a word at the end of a sentence is matched without it.
    split_words(line, " \t.", words);
    // ":Issued: 2024 Jan 02 0010 UTC"
    if (words.size() >= 3 && words[0] == ":Issued:") {
      if (words[1].size() != 4 || !all_digits(words[1]) || month_of(words[2]) == 0) {
        refuse(number, line, "fecha de emisión no válida");
      }
      issued_year = digits_value(words[1]);
      issued_month = month_of(words[2]);
      continue;
    }
    // "Solar-terrestrial indices for 01 January follow."
    if (words.size() >= 5 && words[0] == "Solar-terrestrial" && words[1] == "indices" && words[2] == "for") {
      const int month = month_of(words[4]);
      if (issued_year == 0 || words[3].size() > 2 || !all_digits(words[3]) || month == 0) {
        refuse(number, line, "fecha no válida");
      }
      // The day is written without a year. A month later than the month of issue belongs to the
      // year before: 31 December in a message issued in January 2024 is 2023, while 01 January
      // stays in 2024.
      day = CalendarDay{month > issued_month ? issued_year - 1 : issued_year, month, digits_value(words[3])};
      if (!is_valid_day(*day)) refuse(number, line, "fecha no válida");
      day_line = number;
      continue;
    }
    // "Solar flux 150 and estimated planetary A-index 6."
    if (words.size() >= 3 && words[0] == "Solar" && words[1] == "flux") {
      if (!day) refuse(number, line, "flujo sin fecha");
      // Split again without the full stop as separator, which would cut a value such as "150.5"
      // into "150" and "5".
      split_words(line, " \t", words);
      auto flux = measured_flux(*day, words[2]);
      // A missing-value mark is refused here rather than counted, as the message has no other day
      // to give.
      if (!flux) refuse(number, line, "flujo no válido");
      file.days.push_back(std::move(*flux));
      return file;
    }
  }
  // The refusal names the line that announced the day; day_line counts from 1, the lines from 0.
  if (day_line != 0) refuse(day_line, lines[static_cast<std::size_t>(day_line - 1)], "falta el flujo del día");
  refuse(static_cast<long>(first) + 1, lines[first], "mensaje sin índices del día");
}

// Other products of the same centres hold no daily flux.
std::string other_product(std::string_view line) {
  // Only words the reason for a refusal; the products that do hold a flux have been picked out
  // before.
  if (contains(line, "Particle")) return "datos diarios de partículas, sin flujo solar";
  if (contains(line, "Geomagnetic")) return "datos geomagnéticos diarios, sin flujo solar";
  return "producto sin flujo solar diario";
}

// ---- Two columns ------------------------------------------------------------

bool has_digit(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr float largest_flux_sfu = 9999.9f;

// The strictest of the parsers: apart from blank lines, "#" lines and one heading, each line must
// hold a date and a positive flux. Missing-value marks are refused too, and days stay in file
// order.
FluxFile parse_two_columns(const std::vector<std::string_view>& lines, std::size_t first) {
  FluxFile file;
  file.kind = FluxFileKind::two_columns;
  bool first_line = true;
  std::vector<std::string_view> words;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The blank test has to come first: on a blank line find_first_not_of gives npos, which is no
    // index.
    if (is_blank(line) || line[line.find_first_not_of(" \t")] == '#') continue;
    // A heading over the columns ("fecha flujo").
    const bool heading = first_line && !has_digit(line);
    // Skipped lines do not use this up, so a heading may follow "#" lines. A second line without
    // digits is refused.
    first_line = false;
    if (heading) continue;
    const long number = static_cast<long>(i) + 1;
    split_words(line, " \t,;", words);
    // A decimal comma is not understood, since the comma separates words: "2024-01-02;150,5" gives
    // three and is refused.
    if (words.size() != 2) refuse(number, line, "se esperaba una fecha y un flujo");
    const auto day = plain_date(words[0]);
    if (!day) refuse(number, line, "fecha no válida");
    auto flux = measured_flux(*day, words[1]);
    if (!flux || flux->flux_sfu > largest_flux_sfu) refuse(number, line, "flujo no válido");
    file.days.push_back(std::move(*flux));
  }
  return file;
}

}  // namespace

FluxFile parse_flux_file(std::string_view bytes) {
  // Declared here because the lines may point into it until the chosen parser returns.
  std::string storage;
  const auto lines = split_lines(bytes, storage);
  std::size_t first = 0;
  while (first < lines.size() && is_blank(lines[first])) ++first;
  if (first == lines.size()) refuse(1, "", "fichero vacío");

  const std::string_view opening = lines[first];
  if (is_penticton_heading(opening)) return parse_penticton(lines, first);
  if (starts_with(opening, product_mark)) {
    if (contains(opening, "Daily Solar Data") || contains(opening, "DSD")) return parse_daily_solar_data(lines, first);
    if (contains(opening, "Geophysical Alert")) return parse_geophysical_alert(lines, first);
    refuse(static_cast<long>(first) + 1, opening, other_product(opening));
  }
  // Text with no known opening ends up here, so a foreign file is refused at its first line that
  // does not fit two columns.
  return parse_two_columns(lines, first);
}

std::string read_whole_file(const std::filesystem::path& path) {
  // Not waiting for a writer, should the name be a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Any failure to open other than a missing file is reported as permission_denied.
    const ErrorNumber number = errno == ENOENT ? ErrorNumber::file_not_found : ErrorNumber::permission_denied;
    throw Fault(number, path.string());
  }
  struct stat info {};
  // Asked of the open descriptor, not the path, so the answer is about the very file that is read.
  // A directory or a FIFO can be opened for reading and is turned away here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Fault(ErrorNumber::file_not_found, path.string());
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    // A read may give fewer bytes than asked for, so only 0 means the end. One interrupted by a
    // signal is tried again; after any other error the bytes gathered so far are dropped.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      throw Fault(ErrorNumber::device_io_error, path.string());
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace soltraza::fluxfiles
