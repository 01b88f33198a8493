#pragma once
// Published tables of the daily 10.7 cm solar flux, read from local copies:
//
// - the Penticton flux table: one row per measurement (date yyyymmdd, time
//   hhmmss UT, Julian day, Carrington rotation, observed, adjusted and URSI
//   flux), three measurements a day; the observed flux of the local-noon
//   measurement (20:00 UT) is taken, as the daily value;
// - the daily solar data of the space-weather centres (":Product: Daily
//   Solar Data"): one row a day, year, month, day, then the 10.7 cm flux;
// - their geophysical alert message (":Product: Geophysical Alert Message"),
//   one day: "Solar-terrestrial indices for 24 December follow." and "Solar
//   flux 153 and ...", the year that of its ":Issued:" line (the one before
//   for December indices issued in January);
// - a plain text of two columns: a date (yyyy-mm-dd, yyyymmdd, yyyy/mm/dd or
//   mm-dd-yyyy) and the flux, separated by blanks, a tab, a comma or a
//   semicolon; "#" lines, blank lines and a first line without digits (a
//   heading) are skipped.
//
// Lines end at CR LF, LF or CR; byte 1Ah ends the text; NUL bytes are
// ignored. Anything else is refused at the first line that cannot be read.
#include <compare>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace soltraza::fluxfiles {

// A day of the Gregorian calendar.
struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;

  auto operator<=>(const CalendarDay&) const = default;
  // The suite's date text: mm-dd-yyyy.
  std::string text() const;
};

// True for a day that exists (years 1 to 9999).
bool is_valid_day(const CalendarDay& day);

// The day of a date text in the suite's form mm-dd-yyyy, exactly ("12-21-1994");
// false for any other text.
bool parse_suite_date(std::string_view text, CalendarDay& day);

// The flux of one day, in solar flux units, with the number text it was
// read from in its shortest form ("132.7" for "000132.7").
struct DailyFlux {
  CalendarDay day;
  float flux_sfu = 0.0f;
  std::string flux_text;
};

enum class FluxFileKind { penticton, daily_solar_data, geophysical_alert, two_columns };

struct FluxFile {
  FluxFileKind kind = FluxFileKind::two_columns;
  // The days in the order of the file.
  std::vector<DailyFlux> days;
  // Days of the table without a value (no noon measurement, a missing-value mark).
  long days_without_value = 0;
};

// The name of the kind and of the series taken, in the suite's Spanish
// ("tabla de Penticton, flujo observado de mediodía (20:00 UT)").
std::string kind_description(FluxFileKind kind);

// A text that is none of the known tables, or a line of one that cannot be read.
class UnreadableLine : public std::runtime_error {
 public:
  UnreadableLine(long line_number, std::string line, const std::string& why)
      : std::runtime_error(why), line_number_(line_number), line_(std::move(line)) {}
  long line_number() const { return line_number_; }
  const std::string& line() const { return line_; }

 private:
  long line_number_;
  std::string line_;
};

// Reads the days of a published table held in bytes: UnreadableLine at the
// first line that cannot be read.
FluxFile parse_flux_file(std::string_view bytes);

// The bytes of a file: soltraza::Fault when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace soltraza::fluxfiles
