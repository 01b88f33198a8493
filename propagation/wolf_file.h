#pragma once
// The solar-activity file WOLF: one line through which the programs of the
// suite hand the current solar flux to each other, and the conversion
// between the 10.7 cm solar flux and the Wolf (sunspot) number that every
// reader and writer applies.
//
// The line holds two fields separated by one comma, ended by CR LF:
//   1  flux  "F" and the rounded flux in digits, no sign, no blanks ("F150")
//   2  date  the date of writing, mm-dd-yyyy ("12-21-1994")
// fluxmean writes the fields bare   (F150,12-21-1994),
// sfilog   writes them quoted       ("F150","12-21-1994").
// Both forms read back as the same two texts. A hand-made file may hold a
// plain Wolf number in field 1 ("85", "85.5") and no date at all.
//
// Every write replaces the whole file (temporary file and rename), so an
// interrupted write never leaves a broken WOLF, and is made with the
// writers' lock of the folder held, so that two writers never cross. Failures are Faults of the
// error rule (soltraza::Fault); the caller's step guard decides what follows.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/writer_lock.h"

namespace soltraza::propagation {

// The name of the file, in the current directory; read and written without case.
inline constexpr std::string_view wolf_file_name = "WOLF";

// ---- Flux and Wolf number ---------------------------------------------------

// Wolf number R of the solar flux flux_sfu (solar flux units): the positive
// root of F = 63.75 + 0.728 R + 0.00089 R², in single precision in the
// order a = 63.75 − F, b = a × 0.00356, c = 0.529984 − b, R = √c × 561.7977 −
// 408.98874. Not rounded (the caller rounds where it needs to).
// c < 0 (a flux below about −85.1) is a Fault (illegal function call).
// 64 gives 0.34, 100 gives 47.1, 150 gives 104.99..., 0 gives −99.7.
float wolf_from_flux(float flux_sfu);

// Solar flux of the Wolf number R: (0.728 R + 0.00089 R²) + 63.75 in single
// precision in that order (R² as R to the power 2), rounded to the nearest
// whole number (half away from zero). Beyond the whole-number range: Fault.
float flux_from_wolf(float wolf);

// ---- Field 1 as the readers interpret it ------------------------------------

// Field 1 (or a typed answer to a Wolf-number question) as muf and orbica
// interpret it.
struct SolarActivity {
  float wolf = 0.0f;          // R: whole when taken from a flux, else as written (fractions kept)
  bool flux_entered = false;  // the text was taken as a solar flux
  float typed_flux = 0.0f;    // the number in characters 2 to 4 (0 when the text is not F/f)
};

// The interpretation of field 1 that muf and orbica share, text T. A first
// character "F" or "f" marks a flux: typed_flux is the number in characters
// 2 to 4 (text-to-number rule: leading blanks skipped, stops at the first
// character that cannot continue a number, no digits give 0), wolf is
// wolf_from_flux(typed_flux) rounded to the nearest whole number (a flux with
// no Wolf number leaves wolf as it was) and flux_entered is set. Only a
// decimal digit 0-9 as the second character keeps the mark: any other clears
// flux_entered (a text shorter than two characters leaves it as the letter
// set it). An unmarked text is the Wolf number itself: wolf is the number
// read from the whole of T by the same rule (fractions kept).
// "F150" gives 105 (flux), "f72" 11 (flux), "85" 85, "F" −100 (flux 0),
// "Fx" 0, "F60" −5, "F1000" 47 (flux 100), "" 0. The range check (muf refuses
// R ≤ 0, orbica R < 1) is the caller's. A whole text whose number is beyond
// single precision ("1E99") is a Fault.
SolarActivity interpret_wolf_field(std::string_view text);

// The flux as sfilog takes it from field 1: the number in characters 2 to 4,
// the letter not examined ("F150" gives 150, "85" gives 5, "" gives 0).
float field_flux(std::string_view field1);

// ---- Writing ----------------------------------------------------------------

// Field 1 for a flux: the rounded flux as its number text (" 150", "-5") with
// the first character (the sign position) replaced by "F": "F150", "F5" for
// −5. A flux beyond the whole-number range is a Fault.
std::string flux_field(float flux_sfu);

// The bare line of fluxmean: field1, ",", date, CR LF.
std::string bare_wolf_line(std::string_view field1, std::string_view date);
// The quoted line of sfilog: "field1","date" and CR LF (a double quote inside
// a field is written as an apostrophe).
std::string quoted_wolf_line(std::string_view field1, std::string_view date);

// Replaces WOLF in dir (the existing spelling of its name kept) with the bare
// or the quoted line, the writers' lock of dir held. A WOLF that is no
// regular file (a folder, a FIFO, a device) is not replaced. On failure the
// old file stays as it was and a Fault is thrown.
void write_wolf_bare(const files::WriterLock& held, const std::filesystem::path& dir, std::string_view field1,
                     std::string_view date);
void write_wolf_quoted(const files::WriterLock& held, const std::filesystem::path& dir, std::string_view field1,
                       std::string_view date);

// ---- Reading ----------------------------------------------------------------

// The two fields as texts, by the field rule of the suite (a field in double
// quotes loses its quotes, any other runs to the next comma or the line end).
struct WolfFields {
  std::string field1;
  std::string date;
};

// Reads both fields of WOLF in dir (sfilog). A line without a second field
// gives an empty date. WOLF missing: Fault (file not found); WOLF empty:
// Fault (input past end).
WolfFields read_wolf_fields(const std::filesystem::path& dir);

// Reads field 1 alone (muf, orbica), with the same Faults.
std::string read_wolf_field1(const std::filesystem::path& dir);

// ---- Age ----------------------------------------------------------------------

// How old WOLF is: whole days from the day it was written to today.
struct WolfAge {
  long days = 0;
  std::string since;        // the day it is counted from, mm-dd-yyyy
  bool from_field = false;  // since is field 2 (else the day of the file's last change, UTC)
};

// The age of WOLF in dir on the day today: from field 2 when it is a date
// mm-dd-yyyy of the calendar, else from the day (UTC) the file was last
// changed. None when WOLF is missing or cannot be read.
std::optional<WolfAge> wolf_age(const std::filesystem::path& dir, std::chrono::sys_days today);

// A WOLF older than this is worth a word to whoever takes the activity from it.
inline constexpr long wolf_stale_days = 3;

}  // namespace soltraza::propagation
