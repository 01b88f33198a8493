#pragma once
// What `soltraza prevision` tells of one circuit, and its three forms: the
// readable table, CSV rows and a JSON object (schema soltraza-prevision/2,
// cli/ESQUEMA.md).
#include <array>
#include <optional>
#include <span>
#include <string>

#include "cli/bands.h"
#include "cli/inputs.h"

namespace soltraza::cli {

inline constexpr const char* prevision_schema = "soltraza-prevision/2";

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

// Whether the circuit is open at all in the hour: the model's MUF above its
// LUF. A closed hour's MUF and FOT are shown raised to the LUF, as the chart
// draws them, and no band is open.
bool hour_open(const HourRow& row);

// Output options that shape a form.
struct ReportStyle {
  bool colour = false;                               // the table: escape codes for a terminal
  bool west_positive = false;                        // longitudes west positive in the output
  std::span<const float> bands = amateur_bands_mhz;  // the band columns, MHz, lowest first
};

// The readable block of one circuit (UTF-8, ends with a line feed).
void append_table(std::string& out, const CircuitReport& r, const ReportStyle& style);
// The CSV header line and the 24 rows of one circuit.
void append_csv_header(std::string& out, const ReportStyle& style);
void append_csv_rows(std::string& out, const CircuitReport& r, const ReportStyle& style);
// The JSON object of one circuit, on one line.
void append_json(std::string& out, const CircuitReport& r, const ReportStyle& style);

// The line of the table that names a station: label, name and locality,
// coordinates, and its sunrise and sunset when sun is given.
std::string station_line(const char* label, const Station& st, const SunRiseSet* sun, const ReportStyle& style);

// The word of the table for an hour with no opening.
inline constexpr const char* closed_text = "cerrado";

// The band columns of the readable table: their labels, and an hour's open
// bands by their label, the others as a dot.
void append_band_heads(std::string& out, const ReportStyle& style);
void append_band_marks(std::string& out, const HourRow& row, const ReportStyle& style);

// The band columns of an hour, shared by the forms of prevision --dias:
// CSV ",b1.8,b3.5..." heads, and ",abierta,b1.8..." values of one hour
// (1 or 0); JSON ,"abierta":true,"bandas":[open bands] of one hour, and
// ,"bandas_elegidas":[the band columns].
void append_csv_band_heads(std::string& out, const ReportStyle& style);
void append_csv_bands(std::string& out, const HourRow& row, const ReportStyle& style);
void append_json_bands(std::string& out, const HourRow& row, const ReportStyle& style);
void append_json_chosen_bands(std::string& out, const ReportStyle& style);

// "HH:MM"; nothing for none.
void append_clock(std::string& out, const std::optional<ClockTime>& t);

// How a station was given, as the JSON names it: "prefijo", "coordenadas",
// "localizador" or "qth".
const char* form_name(StationForm form);

// A station as the JSON outputs give it, from "{" to its longitude (west
// positive or east positive as asked), the object left open for the fields
// of the output that follow.
void append_json_station_fields(std::string& out, const Station& st, bool west_positive);

}  // namespace soltraza::cli
