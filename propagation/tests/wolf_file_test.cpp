// The WOLF file: the conversions, the interpretation of field 1, both writer
// forms byte for byte and the reading of both forms.
#include "propagation/wolf_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "common/files/writer_lock.h"
#include "common/testing/checks.h"
#include "common/testing/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::propagation {
namespace {

namespace fs = std::filesystem;

using testing::fault_of;
using testing::TempFolder;

// One case traced: flux 100 gives a = -36.25, b = -0.12905 and c = 0.659034; the root of c, about
// 0.8118, times 561.7977 less 408.98874 is about 47.08. Flux 0 lies below the 63.75 that belongs
// to R = 0, so its Wolf number is negative and still a valid result.
TEST(WolfFromFlux, SampleValuesOfTheConversion) {
  struct Case {
    float flux;
    float wolf;
    float tolerance;
  };
  // Each tolerance is half a unit of the last decimal that the expected value is good to: 0.005
  // for two decimals, 0.05 for one.
  const Case cases[] = {{64.0f, 0.34f, 0.005f}, {64.5f, 1.03f, 0.005f},  {70.0f, 8.50f, 0.005f},
                        {100.0f, 47.1f, 0.05f}, {150.0f, 105.0f, 0.05f}, {200.0f, 157.0f, 0.05f},
                        {0.0f, -99.7f, 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flux);
    EXPECT_NEAR(wolf_from_flux(c.flux), c.wolf, c.tolerance);
  }
  // 150 lands just under 105 before rounding.
  EXPECT_LT(wolf_from_flux(150.0f), 105.0f);
  // With the bound above, this pins the unrounded result between 104.99 and 105. A conversion that
  // rounded by itself would fail here; rounding is left to the caller, as interpret_wolf_field
  // does.
  EXPECT_GT(wolf_from_flux(150.0f), 104.99f);
}

TEST(WolfFromFlux, ANegativeDiscriminantIsAFault) {
  // The two fluxes straddle the point where c changes sign: -86 gives c of about -0.0031, -85
  // about +0.0004. ErrorNumber{0} is what fault_of yields when nothing was thrown.
  EXPECT_EQ(fault_of([] { wolf_from_flux(-86.0f); }), ErrorNumber::illegal_function_call);
  EXPECT_EQ(fault_of([] { wolf_from_flux(-85.0f); }), ErrorNumber{0});
}

TEST(FluxFromWolf, RoundedFluxOfTheWolfNumber) {
  // Wolf 100 gives 72.8 + 8.9 + 63.75 = 145.45, rounded to 145. Wolf -100 gives about -0.15, which
  // rounds to zero; -0.0f and 0.0f compare equal, so the sign of that zero is not checked.
  const std::pair<float, float> cases[] = {{0.0f, 64.0f},   {100.0f, 145.0f}, {105.0f, 150.0f},
                                           {85.0f, 132.0f}, {11.0f, 72.0f},   {-100.0f, -0.0f}};
  for (const auto& [wolf, flux] : cases) {
    SCOPED_TRACE(wolf);
    EXPECT_EQ(flux_from_wolf(wolf), flux);
  }
}

TEST(InterpretWolfField, FluxOrWolfNumberAsTheReadersTakeIt) {
  struct Case {
    const char* text;
    float wolf;
    bool flux_entered;
    float typed_flux;
  };
  // The second character decides. "F" has none, so the mark stays and flux 0 gives -99.7, rounded
  // to -100. "F 99" loses the mark to its blank, so wolf comes from the whole text and is 0, yet
  // typed_flux keeps the 99 already read. "F1000" is cut to "100" and gives 47.
  const Case cases[] = {
      {"F150", 105.0f, true, 150.0f},
      {"f150", 105.0f, true, 150.0f},
      {"f72", 11.0f, true, 72.0f},
      {"85", 85.0f, false, 0.0f},
      {"85.5", 85.5f, false, 0.0f},
      {"F", -100.0f, true, 0.0f},
      {"Fx", 0.0f, false, 0.0f},
      {"F60", -5.0f, true, 60.0f},
      {"F1000", 47.0f, true, 100.0f},
      {"F1500", 105.0f, true, 150.0f},
      {"F64", 0.0f, true, 64.0f},
      {"F1x", -98.0f, true, 1.0f},
      {"", 0.0f, false, 0.0f},
      {"F 99", 0.0f, false, 99.0f},
      {"x", 0.0f, false, 0.0f},
      {"5", 5.0f, false, 0.0f},
      // A flux with no Wolf number: the whole text is read instead.
      {"F-99", 0.0f, false, -99.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SolarActivity a = interpret_wolf_field(c.text);
    // Exact comparison works because a wolf taken from a flux is already rounded to a whole
    // number, and 85.5 has an exact float form.
    EXPECT_EQ(a.wolf, c.wolf);
    EXPECT_EQ(a.flux_entered, c.flux_entered);
    EXPECT_EQ(a.typed_flux, c.typed_flux);
  }
}

TEST(InterpretWolfField, ANumberBeyondSinglePrecisionIsAFault) {
  // The text carries no F, so it is read whole, outside the try block that swallows the Fault of a
  // flux without a Wolf number. This Fault therefore reaches the caller.
  EXPECT_EQ(fault_of([] { interpret_wolf_field("1E99"); }), ErrorNumber::overflow);
}

TEST(FieldFlux, CharactersTwoToFourWithoutLookingAtTheLetter) {
  // "85" gives 5 because the first character is skipped whatever it is, so a plain Wolf number
  // must not be passed here as if it were a flux.
  const std::pair<const char*, float> cases[] = {{"F150", 150.0f},  {"85", 5.0f},   {"", 0.0f},  {"F", 0.0f},
                                                 {"F1000", 100.0f}, {"X72", 72.0f}, {"F5", 5.0f}};
  for (const auto& [field, flux] : cases) {
    SCOPED_TRACE(field);
    EXPECT_EQ(field_flux(field), flux);
  }
}

TEST(FluxField, RoundedFluxWithTheSignPositionOverwritten) {
  // Rounding comes before the overwrite: 150.5 becomes 151, half away from zero. The first
  // character of the number text is a blank or a minus sign, so -5 turns into "F5" and its sign is
  // lost.
  const std::pair<float, const char*> cases[] = {{150.0f, "F150"}, {72.4f, "F72"},   {150.5f, "F151"},   {-5.0f, "F5"},
                                                 {0.0f, "F0"},     {999.0f, "F999"}, {1234.0f, "F1234"}, {-0.4f, "F0"}};
  for (const auto& [flux, field] : cases) {
    SCOPED_TRACE(flux);
    EXPECT_EQ(flux_field(flux), field);
  }
}

TEST(WolfLines, BothWriterFormsByteForByte) {
  EXPECT_EQ(bare_wolf_line("F150", "12-21-1994"), "F150,12-21-1994\r\n");
  EXPECT_EQ(quoted_wolf_line("F150", "12-21-1994"), "\"F150\",\"12-21-1994\"\r\n");
}

TEST(WolfFile, BothFormsReadBackAsTheSameTwoTexts) {
  for (const bool quoted : {false, true}) {
    SCOPED_TRACE(quoted ? "quoted" : "bare");
    TempFolder dir;
    const auto lock = files::take_writer_lock(dir.path());
    // Stops the test before the lock is dereferenced below. The lock lives to the end of the loop
    // body, so it is held during the write.
    ASSERT_TRUE(lock);
    if (quoted) {
      write_wolf_quoted(*lock, dir.path(), "F150", "12-21-1994");
      EXPECT_EQ(dir.read("WOLF"), "\"F150\",\"12-21-1994\"\r\n");
    } else {
      write_wolf_bare(*lock, dir.path(), "F150", "12-21-1994");
      EXPECT_EQ(dir.read("WOLF"), "F150,12-21-1994\r\n");
    }
    const WolfFields fields = read_wolf_fields(dir.path());
    EXPECT_EQ(fields.field1, "F150");
    EXPECT_EQ(fields.date, "12-21-1994");
    EXPECT_EQ(read_wolf_field1(dir.path()), "F150");
    // The whole path of a reader: 104.99... from the conversion is rounded to exactly 105.
    EXPECT_EQ(interpret_wolf_field(read_wolf_field1(dir.path())).wolf, 105.0f);
    EXPECT_EQ(field_flux(fields.field1), 150.0f);
    // WOLF, and the writers' lock file that stays.
    EXPECT_EQ(dir.names(), (std::set<std::string>{".soltraza.lock", "WOLF"}));
  }
}

TEST(WolfFile, HandMadeFilesAreReadByTheFieldRule) {
  struct Case {
    const char* bytes;
    const char* field1;
    const char* date;
  };
  // Blanks before a field are dropped, but the one between "F72" and the comma stays in the text.
  // Both a comma with nothing after it and a line without a comma leave the date empty.
  const Case cases[] = {
      {"85\r\n", "85", ""},
      {"85", "85", ""},
      {"  F72 , 01-02-1995\n", "F72 ", "01-02-1995"},
      {"F150,\r\n", "F150", ""},
      {"\"F150\"\r\n", "F150", ""},
      {"F150,12-21-1994\r\n\x1A", "F150", "12-21-1994"},
      {"85\r\n   ", "85", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TempFolder dir;
    dir.write("WOLF", c.bytes);
    const WolfFields fields = read_wolf_fields(dir.path());
    EXPECT_EQ(fields.field1, c.field1);
    EXPECT_EQ(fields.date, c.date);
  }
}

TEST(WolfFile, MissingOrEmptyIsAFault) {
  TempFolder dir;
  // The missing file has to be tested before the write below creates it. Only the read of the date
  // is guarded in read_wolf_fields, so a Fault from opening the file or from field 1 passes
  // through.
  EXPECT_EQ(fault_of([&] { read_wolf_fields(dir.path()); }), ErrorNumber::file_not_found);
  EXPECT_EQ(fault_of([&] { read_wolf_field1(dir.path()); }), ErrorNumber::file_not_found);
  dir.write("WOLF", "");
  EXPECT_EQ(fault_of([&] { read_wolf_fields(dir.path()); }), ErrorNumber::input_past_end);
}

TEST(WolfFile, NamesWithoutCaseAndTheExistingSpellingKept) {
  TempFolder dir;
  dir.write("wolf", "F100,01-01-1994\r\n");
  EXPECT_EQ(read_wolf_fields(dir.path()).field1, "F100");
  // The temporary that holds the lock lives until the end of the full expression, so the lock
  // covers the whole write.
  write_wolf_bare(*files::take_writer_lock(dir.path()), dir.path(), "F72", "01-02-1995");
  EXPECT_EQ(dir.read("wolf"), "F72,01-02-1995\r\n");
  // A writer that used the name "WOLF" as it stands would leave a second file beside "wolf" on a
  // file system that tells case apart; the exact set of names rules that out.
  EXPECT_EQ(dir.names(), (std::set<std::string>{".soltraza.lock", "wolf"}));
}

TEST(WolfFile, AFailedWriteLeavesTheOldFile) {
  TempFolder dir;
  const auto lock = files::take_writer_lock(dir.path());
  ASSERT_TRUE(lock);
  // A folder where the temporary file should go: nothing can be written there.
  fs::create_directory(dir.path() / "sub");
  // The writer does not look at the lock it is given, so the lock of the parent folder also serves
  // for the subfolders. Only the presence of a Fault is checked, not its number.
  EXPECT_NE(fault_of([&] { write_wolf_bare(*lock, dir.path() / "missing", "F72", "01-02-1995"); }), ErrorNumber{0});
  dir.write("WOLF", "F100,01-01-1994\r\n");
  fs::create_directory(dir.path() / "wolfdir");
  fs::create_directory(dir.path() / "wolfdir" / "WOLF");
  // Here the target name is taken by a folder, which a write must refuse to replace; the next
  // check confirms that the folder is still there.
  EXPECT_NE(fault_of([&] { write_wolf_quoted(*lock, dir.path() / "wolfdir", "F72", "01-02-1995"); }), ErrorNumber{0});
  EXPECT_TRUE(fs::is_directory(dir.path() / "wolfdir" / "WOLF"));
  EXPECT_EQ(dir.read("WOLF"), "F100,01-01-1994\r\n");
}

}  // namespace
}  // namespace soltraza::propagation
