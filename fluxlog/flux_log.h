#pragma once
// The flux log VAL.FS of sfilog and the bulletin WWV.DAT built from it.
//
// VAL.FS holds one record a line, oldest first: the flux value in the plain
// number text (" 150 "), blanks up to the next 14-column zone (column 15),
// the date text, CR LF. It is read field by field, so a blank line, a text
// where a number should be or a line without a date are read as the field
// rule reads them and never stop the reading. A date holding a comma is
// written in double quotes and a double quote in it as an apostrophe, so a
// typed date never splits or swallows records. A record whose value is no
// number the log can hold, or whose line was too long to be read whole, is
// written back exactly as it was read. The log keeps any number of records.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/field_reader.h"

namespace soltraza::sfilog {

inline constexpr std::string_view log_file_name = "VAL.FS";
inline constexpr std::string_view bulletin_path = "C:\\JQ\\WWV.DAT";
inline constexpr std::string_view bulletin_file_name = "WWV.DAT";

// The logged values and their dates, oldest first, from index 1; element 0
// exists and stays 0 (and an empty date).
struct FluxLog {
  std::vector<float> flux{0.0f};
  std::vector<std::string> date{std::string()};
  // The records that could not be read faithfully, by number: their bytes as
  // the file held them, written back unchanged.
  std::map<long, std::string> kept_as_read;

  long count() const { return static_cast<long>(flux.size()) - 1; }
  void add(float value, std::string text) {
    flux.push_back(value);
    date.push_back(std::move(text));
  }
  void add(float value, std::string text, std::string bytes_as_read) {
    add(value, std::move(text));
    if (!bytes_as_read.empty()) kept_as_read.emplace(count(), std::move(bytes_as_read));
  }
  void drop_last() {
    kept_as_read.erase(count());
    flux.pop_back();
    date.pop_back();
  }
};

// One record of the log as the field rule reads it.
struct LogRecord {
  float flux = 0.0f;
  std::string date;
  // Empty when the record reads faithfully; else its bytes as the file holds
  // them (ending with a line end or a comma).
  std::string bytes_as_read;
};

// Reads the next record: a number, then a text. False at the end of the file
// (nothing but blanks and line ends left). A number beyond single precision
// or a text that is no number reads as 0, and a line too long to be read
// whole reads cut; such a record keeps its bytes. A record without a date at
// the end of the file has an empty date. A file that cannot be read is a Fault.
bool read_log_record(files::FieldReader& reader, LogRecord& record);

// The line of one record, CR LF included: " 150          12-21-1994".
std::string log_line(float flux, std::string_view date);

// The whole file for records 1 to count.
std::string log_text(const FluxLog& log);

// The sum of the last eight values times 0.125; records that do not exist
// count as 0.
float eight_day_mean(const FluxLog& log);

// One line of the bulletin with the newest value in its three positions
// (columns 19 to 21, rounded; wider values printed whole after "%"), CR LF
// included.
std::string bulletin_line(float newest_flux);
// The five identical lines of the bulletin.
std::string bulletin_text(float newest_flux);

}  // namespace soltraza::sfilog
