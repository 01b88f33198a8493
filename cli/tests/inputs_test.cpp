// The inputs of the launcher's commands: every form of a station, the date,
// the hour and the solar activity, and the errors that name the bad one.
#include "cli/inputs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cli/command_line.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli {
namespace {

using testing::TempFolder;

// Checks that the text typed for a station, date, hour or solar activity becomes the right value,
// or is refused with a message that quotes it. The station tests write the small tables below into
// a temporary folder and hand its path to a StationFinder, so the expected countries depend on
// these records alone. Dates, hours and typed activities need no files. Bad text must come out as
// a UsageError, while a file that is missing or holds an unusable value must come out as a
// Failure. Longitudes in the tables are positive to the west.
const std::string latlong =
    "EA,\"Madrid\",40.4,3.7\r\n"
    "EA6,\"Baleares\",39.5,-2.9\r\n"
    "EA8,\"Canarias\",28.1,15.4\r\n"
    "K,\"Estados Unidos\",40.7,74\r\n"
    "KH6,\"Hawaii\",21.3,157.9\r\n"
    "VK,\"Australia\",-33.9,-151.2\r\n"
    "ZZZ,\"FIN DE TABLA\",0,0\r\n";
const std::string qth_dat = "\"EA4XX\",\"ALCALA\",40.5,3.4,0\r\n";

// Turns a refusal into its message, so that a test can compare the whole text. Input that is
// accepted yields "no error", which matches none of the expected messages; an exception of another
// type passes through and fails the test.
std::string usage_error(const std::function<void()>& f) {
  try {
    f();
  } catch (const UsageError& e) {
    return e.what();
  }
  return "no error";
}

TEST(LocatorCentre, FieldSquareAndSubsquare) {
  struct Case {
    const char* text;
    double lat, lon;
  };
  const Case cases[] = {
      {"IN80", 40.5, -3.0},
      {"IN80dk", 40.4375, -3.708333},
      {"in80DK", 40.4375, -3.708333},
      {"FN20", 40.5, -75.0},
      {"QF56", -33.5, 151.0},
      {"JJ00aa", 0.0208333, 0.0416667},
      {"AA00", -89.5, -179.0},
      // Extended squares: a tenth of the subsquare each way.
      {"JN58td25", 48.14791667, 11.60416667},
      {"JJ00aa00", 0.00208333, 0.00416667},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto centre = locator_centre(c.text);
    // Has to be an ASSERT: the next lines dereference the result, which is empty for a text that
    // is no locator.
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->lat_deg, c.lat, 1e-6);
    EXPECT_NEAR(centre->lon_east_deg, c.lon, 1e-6);
  }
  // Calls, and texts of a locator's shape that no locator has (fields past
  // R, subsquares past X, 5 or 7 characters).
  for (const char* not_a_locator : {"EA4", "EA4ABC", "IN8", "40.4,3.7", "K", "SA40", "IN80yy", "IN80d", "ZS50XY",
                                    "JN58td2", "JN58td2x", "IN80dk1"}) {
    SCOPED_TRACE(not_a_locator);
    EXPECT_FALSE(locator_centre(not_a_locator));
  }
}

TEST(StationFinder, EveryForm) {
  TempFolder folder;
  folder.write("LATLONG", latlong);
  folder.write("qth.dat", qth_dat);
  StationFinder finder(folder.path());
  struct Case {
    const char* text;
    bool west_positive;
    StationForm form;
    const char* name;
    const char* locality;
    // Positive to the west whatever sign the text used. "40.4,-3.7" is read east positive and
    // gives 3.7; with west_positive set, "40.4,3.7" keeps its sign and gives 3.7 too.
    float lat, lon_west;
  };
  const Case cases[] = {
      {"EA", false, StationForm::prefix, "EA", "Madrid", 40.4f, 3.7f},
      {"ea8", false, StationForm::prefix, "EA8", "Canarias", 28.1f, 15.4f},
      // A full call finds its country: the longest record that begins it.
      {"EA4ABC", false, StationForm::prefix, "EA", "Madrid", 40.4f, 3.7f},
      {"EA6ABC", false, StationForm::prefix, "EA6", "Baleares", 39.5f, -2.9f},
      {"EA4ABC/EA8", false, StationForm::prefix, "EA8", "Canarias", 28.1f, 15.4f},
      {"KH6XYZ", false, StationForm::prefix, "KH6", "Hawaii", 21.3f, 157.9f},
      {"K1ABC", false, StationForm::prefix, "K", "Estados Unidos", 40.7f, 74.0f},
      {"VK2/EA4XX", false, StationForm::prefix, "VK", "Australia", -33.9f, -151.2f},
      {"-", false, StationForm::stored, "EA4XX", "ALCALA", 40.5f, 3.4f},
      {"40.4,-3.7", false, StationForm::coordinates, "40.4,-3.7", "", 40.4f, 3.7f},
      {"-33.9,151.2", false, StationForm::coordinates, "-33.9,151.2", "", -33.9f, -151.2f},
      // As a map copies them, with a blank after the comma.
      {"40.4168, -3.7038", false, StationForm::coordinates, "40.4168,-3.7038", "", 40.4168f, 3.7038f},
      {"40.4,3.7", true, StationForm::coordinates, "40.4,3.7", "", 40.4f, 3.7f},
      {"+21.3,-157.9", false, StationForm::coordinates, "+21.3,-157.9", "", 21.3f, 157.9f},
      {"in80dk", false, StationForm::locator, "IN80dk", "", 40.4375f, 3.7083333f},
      {"FN20", false, StationForm::locator, "FN20", "", 40.5f, 75.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Station st = finder.find(c.text, c.west_positive);
    EXPECT_EQ(st.form, c.form);
    // The input is kept exactly as typed, while the name is tidied: "40.4168, -3.7038" loses its
    // blank and "in80dk" becomes "IN80dk".
    EXPECT_EQ(st.input, c.text);
    EXPECT_EQ(st.name, c.name);
    EXPECT_EQ(st.locality, c.locality);
    EXPECT_FLOAT_EQ(st.lat_deg, c.lat);
    EXPECT_FLOAT_EQ(st.lon_deg, c.lon_west);
  }
}

TEST(StationFinder, ErrorsNameTheStation) {
  TempFolder folder;
  folder.write("LATLONG", latlong);
  StationFinder finder(folder.path());
  struct Case {
    std::string text;
    std::string message;
  };
  // The form is settled before the limits are checked. RR99 is a true locator, but its centre lies
  // at 17*10-90+9+0.5 = 89.5, past 89. JN11zz has letters past X, so it falls through to the
  // prefix search and fails there. EAX begins with the record EA, yet without a digit it is not
  // taken for a call. A 1 with 45 zeros is more than a float can hold.
  const Case cases[] = {
      {"W2", "prefijo no encontrado en LATLONG: W2"},
      {"", "estación vacía"},
      {"40.4,x", "coordenadas no válidas: 40.4,x (LAT,LON en grados decimales)"},
      {"40.4,-3.7,1", "coordenadas no válidas: 40.4,-3.7,1 (LAT,LON en grados decimales)"},
      {"89.5,0", "latitud fuera de -89..89: 89.5,0"},
      {"40,181", "longitud fuera de -180..180: 40,181"},
      {"1" + std::string(45, '0') + ",3", "coordenadas fuera de rango: 1" + std::string(45, '0') + ",3"},
      {"RR99", "latitud fuera de -89..89: RR99"},
      {"JN11zz", "prefijo no encontrado en LATLONG: JN11zz"},
      // No digit: a prefix of the table, or refused.
      {"hello", "no es prefijo de LATLONG ni indicativo: hello"},
      {"EAX", "no es prefijo de LATLONG ni indicativo: EAX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(usage_error([&] { finder.find(c.text, false); }), c.message);
  }
  // No QTH.DAT, no LATLONG: the files are what failed, not the command line.
  TempFolder empty;
  StationFinder nothing(empty.path());
  EXPECT_THROW(nothing.find("-", false), Failure);
  EXPECT_THROW(nothing.find("EA", false), Failure);
}

TEST(ParseDate, CalendarDaysOnly) {
  const Date d = parse_date("2026-12-31");
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  // 2024 is a leap year; the same day of 2026 is among the refusals below.
  EXPECT_EQ(parse_date("2024-02-29").day, 29);
  EXPECT_EQ(date_text(parse_date("2027-01-05")), "2027-01-05");
  for (const char* bad :
       {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "2026/12/15", "hoy", "", "2026-12-32"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(usage_error([&] { parse_date(bad); }), std::string("fecha no válida: ") + bad + " (--fecha AAAA-MM-DD)");
  }
}

TEST(ParseHour, HoursAndMinutesUtc) {
  EXPECT_FLOAT_EQ(parse_hour("12"), 12.0f);
  EXPECT_FLOAT_EQ(parse_hour("0"), 0.0f);
  EXPECT_FLOAT_EQ(parse_hour("18:30"), 18.5f);
  // Compared exactly, not within a tolerance: the minutes have to be divided by 60 and added in
  // single precision, as written here.
  EXPECT_EQ(parse_hour("07:05"), 7.0f + 5.0f / 60.0f);
  for (const char* bad : {"24", "12:60", "7:5", "12:", "-1", "x", "123"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(usage_error([&] { parse_hour(bad); }),
              std::string("hora no válida: ") + bad + " (--hora HH o HH:MM, UTC)");
  }
}

TEST(ParseActivity, WolfNumberOrFluxAsMufReadsIt) {
  struct Case {
    const char* text;
    float wolf;
    bool flux;
  };
  const Case cases[] = {
      {"100", 100.0f, false}, {"85.5", 85.5f, false}, {"F150", 105.0f, true},
      {"f72", 11.0f, true},   {"0.5", 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Activity a = parse_activity(c.text, WolfFloor::above_zero);
    EXPECT_FLOAT_EQ(a.wolf, c.wolf);
    EXPECT_EQ(a.flux_given, c.flux);
  }
  EXPECT_EQ(usage_error([] { parse_activity("F60", WolfFloor::above_zero); }),
            "actividad no válida: F60 (el flujo 60 da el número de Wolf -5, que ha de ser mayor que 0)");
  // The floor is the caller's choice: this same 0.5 is accepted above with above_zero.
  EXPECT_EQ(usage_error([] { parse_activity("0.5", WolfFloor::at_least_one); }),
            "actividad no válida: 0.5 (el número de Wolf ha de ser al menos 1)");
  // 1e20 would still fit in a float, so this refusal comes from a tighter limit than overflow.
  EXPECT_EQ(usage_error([] { parse_activity("100000000000000000000", WolfFloor::above_zero); }),
            "actividad no válida: 100000000000000000000 (número fuera de rango)");
  for (const char* bad : {"F", "F1500", "Fx", "-5", "abc", ""}) {
    SCOPED_TRACE(bad);
    // Only the shared opening of the message is required here, not the reason. Text wrongly
    // accepted gives "no error", which lacks it.
    EXPECT_NE(usage_error([&] { parse_activity(bad, WolfFloor::above_zero); }).find("actividad no válida: "),
              std::string::npos);
  }
}

TEST(ActivityFromWolfFile, FieldOneOrAFailure) {
  TempFolder folder;
  folder.write("WOLF", "\"F150\",\"12-21-1994\"\r\n");
  EXPECT_FLOAT_EQ(activity_from_wolf_file(folder.path(), WolfFloor::above_zero).wolf, 105.0f);
  folder.write("WOLF", "F64,12-21-1994\r\n");  // Wolf number 0: refused
  // The same flux typed as an argument would be a UsageError; read from the file it is a Failure,
  // since the command line is not at fault.
  EXPECT_THROW(activity_from_wolf_file(folder.path(), WolfFloor::above_zero), Failure);
  TempFolder empty;
  EXPECT_THROW(activity_from_wolf_file(empty.path(), WolfFloor::above_zero), Failure);
}

}  // namespace
}  // namespace soltraza::cli
