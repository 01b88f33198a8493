#pragma once
// The arguments the launcher's commands share: a station in any of its forms,
// the date, the hour, the solar activity, and the folder of the suite's files.
// Each parser throws UsageError with a one-line Spanish message naming the
// bad argument; a file of the suite that cannot be read is a Failure.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stations/station_files.h"
#include "stations/station_table.h"

namespace soltraza::cli {

// The folder of QTH.DAT, WOLF and LATLONG: $SOLTRAZA_DATA_DIR (the launcher
// sets it to the user's data folder), else the current directory.
std::filesystem::path data_dir();

// "Now" for the defaults, UTC: $SOLTRAZA_CLOCK ("mm-dd-yyyy hh:mm:ss", as
// for the programs) when set, else the machine clock. A malformed value is a
// UsageError.
std::chrono::system_clock::time_point now_utc();

// ---- Stations ---------------------------------------------------------------

// How a station was given.
enum class StationForm { prefix, coordinates, locator, stored };

// A station as the programs take it. Texts are code page 437 bytes (as the
// files hold them); coordinates in degrees, latitude north positive,
// longitude WEST positive (the suite's own convention).
struct Station {
  StationForm form = StationForm::prefix;
  std::string input;     // the argument as given
  std::string name;      // the record's prefix, QTH.DAT's call sign, the coordinates or the locator
  std::string locality;  // the record's name or QTH.DAT's locality; empty otherwise
  float lat_deg = 0.0f;
  float lon_deg = 0.0f;  // west positive
};

// Finds stations for the forms a user types:
//   "-"             the operator's station of QTH.DAT
//   "40.4,-3.7"     decimal degrees, north and east positive (west positive
//                   when west_positive is set)
//   "IN80", "IN80dk", "JN58td25"
//                   a Maidenhead locator of 4, 6 or 8 characters: its centre;
//                   unless it is a call listed in LATLONG
//   anything else   a prefix or a call, found in LATLONG by the DX search of
//                   muf (stations/call_search.h): the first record it offers
//                   for the upper-cased text, or the listed call
// With calls_only (--indicativo) every text but "-" and coordinates is a
// prefix or a call (DL50DA, a locator's shape, is the call). A text with no
// digit must be a prefix of LATLONG itself (HELLO, TEST are refused).
// Latitudes beyond 89 degrees north or south are refused, as muf's entries
// refuse them (the model is not defined at the poles). LATLONG and QTH.DAT
// are read from the folder once, when first needed.
// A Failure naming a supplied file of folder (LATLONG, mapab.pic) that is
// missing or cannot be read to its end, with the reason.
void require_supplied_file(const std::filesystem::path& folder, std::string_view name);

class StationFinder {
 public:
  explicit StationFinder(std::filesystem::path folder);
  Station find(std::string_view text, bool west_positive, bool calls_only = false);

 private:
  // LATLONG, read the first time; a Failure when the folder has none.
  const stations::StationTable& table();
  // The table when the folder has one (no Failure).
  const stations::StationTable* table_if_any();

  std::filesystem::path folder_;
  std::optional<stations::StationTable> table_;
};

// The centre of a Maidenhead locator of 4, 6 or 8 characters (letters in
// either case; fields A to R, subsquares A to X), degrees north and east
// positive; nullopt for any other text.
struct LatLon {
  double lat_deg = 0.0;
  double lon_east_deg = 0.0;
};
std::optional<LatLon> locator_centre(std::string_view text);

// ---- Date, hour, activity ---------------------------------------------------

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// "AAAA-MM-DD", a day of the calendar; option names the option in the message.
Date parse_date(std::string_view text, std::string_view option = "--fecha");
Date today_utc();
// "2026-12-15".
std::string date_text(const Date& date);

// "HH" or "HH:MM", UTC, 0..23 and 0..59: hours + minutes / 60 in single
// precision, as the map program takes the clock.
float parse_hour(std::string_view text, std::string_view option = "--hora");
float hour_now_utc();

// The solar activity as the programs take it.
struct Activity {
  float wolf = 0.0f;        // R
  bool flux_given = false;  // given as a flux
  float flux_sfu = 0.0f;    // the flux as given (when flux_given)
  std::string text;         // as given, or field 1 of WOLF
};

// The Wolf numbers a program takes: muf refuses R <= 0, orbica R < 1.
enum class WolfFloor { above_zero, at_least_one };

// "--actividad N" (a Wolf number, fractions kept) or "--actividad F145" (a
// solar flux, 1 to 3 digits: R is the rounded Wolf number of the flux), the
// way muf reads its Wolf question.
Activity parse_activity(std::string_view text, WolfFloor floor, std::string_view option = "--actividad");
// Field 1 of WOLF in the folder, read the same way; a missing or unusable
// file is a Failure that asks for --actividad.
Activity activity_from_wolf_file(const std::filesystem::path& folder, WolfFloor floor);

// The date given by --fecha, or today; the activity of --actividad, or WOLF.
Date date_option(const std::optional<std::string>& text);
Activity activity_option(const std::optional<std::string>& text, const std::filesystem::path& folder, WolfFloor floor);

}  // namespace soltraza::cli
