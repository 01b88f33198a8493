#pragma once
// `soltraza prevision --dias N`: one circuit over the days ahead, with one
// solar activity for all of them, at a chosen hour or at each day's peak;
// its three forms: the readable table, CSV rows and a JSON object (schema
// soltraza-prevision-dias/1, cli/ESQUEMA.md).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/circuit_report.h"
#include "cli/inputs.h"

namespace soltraza::cli {

inline constexpr const char* days_schema = "soltraza-prevision-dias/1";
inline constexpr int max_days = 31;

// One day: the hour of the day's report that stands for it, and the sun.
struct DayRow {
  Date date;
  HourRow hour;
  SunRiseSet sun_from;
  SunRiseSet sun_to;
};

struct DaysReport {
  CircuitReport first;          // the first day: stations, activity, path and its figures
  std::optional<int> hour_utc;  // the chosen hour, 0..23; none: each day's peak
  std::vector<DayRow> days;
};

// The date days days after date (the calendar's, leap years included).
Date add_days(const Date& date, int days);

// "--dias N": 1 to max_days.
int parse_days(std::string_view text, std::string_view option = "--dias");
// "--hora HH" (or HH:00) of the days: a whole hour UTC, 0..23.
int parse_whole_hour(std::string_view text, std::string_view option = "--hora");

// The hour that stands for a day: the chosen one, or the peak, the open hour
// of the highest MUF (the earliest of equal ones); the hour of the highest
// MUF when none is open.
const HourRow& day_hour(const CircuitReport& day, std::optional<int> hour_utc);

// The prediction of each day, from date on, as prevision gives it for that day.
DaysReport compute_days(const Station& from, const Station& to, const Date& date, int days, const Activity& activity,
                        bool long_path, std::optional<int> hour_utc);

// The readable block (UTF-8, ends with a line feed).
void append_days_table(std::string& out, const DaysReport& r, const ReportStyle& style);
// The CSV header line and the rows of one circuit, a day each.
void append_days_csv_header(std::string& out, const ReportStyle& style);
void append_days_csv_rows(std::string& out, const DaysReport& r, const ReportStyle& style);
// The JSON object of one circuit, on one line.
void append_days_json(std::string& out, const DaysReport& r, const ReportStyle& style);

}  // namespace soltraza::cli
