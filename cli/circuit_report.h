#pragma once
// What `soltraza prevision` tells of one circuit, and its three forms: the
// readable table, CSV rows and a JSON object (schema soltraza-prevision/1,
// cli/ESQUEMA.md).
#include <array>
#include <optional>
#include <string>

#include "cli/inputs.h"

namespace soltraza::cli {

inline constexpr const char* prevision_schema = "soltraza-prevision/1";

// The bands of the muf chart, MHz.
inline constexpr std::array<float, 6> chart_bands_mhz = {1.8f, 3.5f, 7.0f, 14.0f, 21.0f, 28.0f};

// A time of day, UTC, as muf shows it (whole minutes, rounded down).
struct ClockTime {
  int hour = 0;
  int minute = 0;
};

// Sunrise and sunset of one station, UTC; none where the sun does not rise
// or set that day.
struct SunRiseSet {
  std::optional<ClockTime> rise;
  std::optional<ClockTime> set;
};

// One hour of the day: the chart's values at that hour.
struct HourRow {
  int utc = 0;       // 0..23
  int local = 0;     // the operator's local hour (the chart column)
  int local_dx = 0;  // the DX station's local hour
  float muf_mhz = 0.0f;
  float fot_mhz = 0.0f;  // raised to the LUF where it was below it
  float luf_mhz = 0.0f;
};

struct CircuitReport {
  Station from;
  Station to;
  Date date;
  bool long_path = false;
  Activity activity;
  float flux_sfu = 0.0f;  // solar flux of the Wolf number, whole
  long distance_km = 0;
  long azimuth_deg = 0;
  long hops = 0;  // F hops
  SunRiseSet sun_from;
  SunRiseSet sun_to;
  std::array<HourRow, 24> hours{};  // by UTC hour
};

// Whether a band lies between the LUF and the MUF of an hour (both
// included, and the MUF above the LUF).
bool band_open(const HourRow& row, float band_mhz);

// Output options that shape a form.
struct ReportStyle {
  bool colour = false;         // the table: escape codes for a terminal
  bool west_positive = false;  // longitudes west positive in the output
};

// The readable block of one circuit (UTF-8, ends with a line feed).
void append_table(std::string& out, const CircuitReport& r, const ReportStyle& style);
// The CSV header line and the 24 rows of one circuit.
void append_csv_header(std::string& out);
void append_csv_rows(std::string& out, const CircuitReport& r, const ReportStyle& style);
// The JSON object of one circuit, on one line.
void append_json(std::string& out, const CircuitReport& r, const ReportStyle& style);

// How a station was given, as the JSON names it: "prefijo", "coordenadas",
// "localizador" or "qth".
const char* form_name(StationForm form);

}  // namespace soltraza::cli
