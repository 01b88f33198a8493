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
#include <cstdint>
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
// exists and stays 0 (and an empty date). The dates are kept one after the
// other in one text, so a log of a million records takes a few bytes a record.
class FluxLog {
 public:
  std::vector<float> flux{0.0f};
  // The records that could not be read faithfully, by number: their bytes as
  // the file held them, written back unchanged.
  std::map<long, std::string> kept_as_read;

  long count() const { return static_cast<long>(flux.size()) - 1; }
  // The date text of record i (0 to count).
  std::string_view date(long i) const {
    const auto k = static_cast<std::size_t>(i);
    const std::size_t start = k == 0 ? 0 : date_ends_[k - 1];
    return std::string_view(dates_).substr(start, date_ends_[k] - start);
  }
  // A log whose dates pass 4 GiB is a Fault (overflow).
  void add(float value, std::string_view text);
  void add(float value, std::string_view text, std::string bytes_as_read) {
    add(value, text);
    if (!bytes_as_read.empty()) kept_as_read.emplace(count(), std::move(bytes_as_read));
  }
  void drop_last() {
    kept_as_read.erase(count());
    flux.pop_back();
    date_ends_.pop_back();
    dates_.resize(date_ends_.back());
  }
  // All the date texts together, in bytes.
  std::size_t date_bytes() const { return dates_.size(); }
  // Room for that many more records with date_bytes bytes of dates between them.
  void reserve(std::size_t records, std::size_t date_bytes) {
    flux.reserve(flux.size() + records);
    date_ends_.reserve(date_ends_.size() + records);
    dates_.reserve(dates_.size() + date_bytes);
  }

 private:
  std::string dates_;
  // Where the date of each record ends in dates_; element 0 is the empty date.
  std::vector<std::uint32_t> date_ends_{0};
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

// Room in the log for the records of the reader's file, as many as its
// usual lines would be.
void reserve_for(FluxLog& log, const files::FieldReader& reader);

// The line of one record, CR LF included: " 150          12-21-1994".
std::string log_line(float flux, std::string_view date);

// The whole file for records 1 to count.
std::string log_text(const FluxLog& log);

// The mean of the last eight values (their sum times 0.125); of a log of
// fewer than eight, the mean of the records there are; 0 for no record.
float eight_day_mean(const FluxLog& log);

// One line of the bulletin with the newest value in its three positions
// (columns 19 to 21, rounded; wider values printed whole after "%"), CR LF
// included.
std::string bulletin_line(float newest_flux);
// The five identical lines of the bulletin.
std::string bulletin_text(float newest_flux);

}  // namespace soltraza::sfilog
