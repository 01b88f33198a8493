#include "fluxlog/flux_log.h"

#include "common/files/file_text.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::sfilog {

void FluxLog::add(float value, std::string_view text) {
  if (text.size() > UINT32_MAX - dates_.size()) throw Fault(ErrorNumber::overflow, "flux log too long");
  flux.push_back(value);
  dates_.append(text);
  date_ends_.push_back(static_cast<std::uint32_t>(dates_.size()));
}

namespace {
// The number field at the start of a record's bytes: line ends, blanks and
// NUL bytes before it skipped, NUL bytes in it left out.
std::string number_field(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\0')) ++i;
  std::string field;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == ' ' || c == ',' || c == '\r' || c == '\n') break;
    if (c != '\0') field.push_back(c);
  }
  return field;
}
}  // namespace

namespace {
// A record on a line of its own in the form the log is written in: the sign
// position (a blank or "-"), digits with at most one point (a number the
// log can hold), blanks, then a date that starts with no blank or quote and
// holds no comma or quote. The field rule reads it as it reads any record;
// here its two fields are taken at once.
bool read_plain_line(std::string_view line, LogRecord& record) {
  if (line.size() < 4 || (line[0] != ' ' && line[0] != '-')) return false;
  std::size_t i = 1, digits = 0, points = 0;
  for (; i < line.size() && line[i] != ' '; ++i) {
    if (line[i] == '.') {
      ++points;
    } else if (line[i] >= '0' && line[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15 || points > 1) return false;
  const std::string_view number = line.substr(line[0] == '-' ? 0 : 1, i - (line[0] == '-' ? 0 : 1));
  while (i < line.size() && line[i] == ' ') ++i;
  const std::string_view date = line.substr(i);
  if (date.empty()) return false;
  for (const char c : date)
    if (c == ',' || c == '"') return false;
  record.flux = text::text_to_number(number);
  record.date.assign(date);
  return true;
}
}  // namespace

bool read_log_record(files::FieldReader& reader, LogRecord& record) {
  record.date.clear();
  record.bytes_as_read.clear();
  if (const auto line = reader.whole_line(); line && read_plain_line(*line, record)) {
    reader.take_whole_line(*line);
    return true;
  }
  record = LogRecord{};
  if (reader.at_end()) return false;
  const std::size_t cut_before = reader.cut_bytes();
  reader.start_recording();
  bool faithful = true;
  try {
    record.flux = reader.read_number();
  } catch (const Fault& fault) {
    // An oversized number has been taken and counts as 0; nothing but blanks
    // and line ends left ends the log; a file that cannot be read is a Fault.
    if (fault.number() == ErrorNumber::input_past_end) return false;
    if (fault.number() != ErrorNumber::overflow) throw;
    faithful = false;
  }
  try {
    record.date = reader.read_text();
  } catch (const Fault& fault) {
    // The last record may have no date.
    if (fault.number() != ErrorNumber::input_past_end) throw;
  }
  const std::string& bytes = reader.take_recording();
  // A value that is no number, or a line cut, would not be written back as it was.
  if (const std::string field = number_field(bytes);
      field.empty() || !text::is_numeric_text(field) || reader.cut_bytes() != cut_before)
    faithful = false;
  if (!faithful) {
    const char last = bytes.empty() ? '\0' : bytes.back();
    record.bytes_as_read = bytes;
    if (last != '\n' && last != '\r' && last != ',') record.bytes_as_read += "\r\n";
  }
  return true;
}

namespace {
// A record's line appended to out, as FileText writes the value, the zone
// and the date (a date holding a comma, or nothing but blanks, in double
// quotes; a double quote in it as an apostrophe), CR LF; a long log is
// written a line after another into one text.
void append_log_line(std::string& out, float flux, std::string_view date) {
  const std::string number = text::plain_number(flux);
  out += number;
  const std::size_t zone = files::FileText::zone_width;
  out.append((number.size() / zone + 1) * zone - number.size(), ' ');
  bool quoted = true;
  bool plain = true;
  for (const char c : date) {
    if (c != ' ') quoted = false;
    if (c == ',' || c == '"') plain = false;
  }
  if (plain && !quoted) {
    out += date;
  } else {
    const std::string clean = files::without_double_quotes(date);
    if (quoted || clean.find(',') != std::string::npos) {
      out += '"';
      out += clean;
      out += '"';
    } else {
      out += clean;
    }
  }
  out += "\r\n";
}
}  // namespace

void reserve_for(FluxLog& log, const files::FieldReader& reader) {
  // The usual line: the value's zone, a date of ten characters, CR LF.
  constexpr std::size_t usual_line_bytes = 26;
  const std::size_t bytes = reader.size_when_opened();
  log.reserve(bytes / usual_line_bytes + 1, bytes / usual_line_bytes * 10);
}

std::string log_line(float flux, std::string_view date) {
  std::string line;
  append_log_line(line, flux, date);
  return line;
}

std::string log_text(const FluxLog& log) {
  // Most lines are the 14 columns of the value, the date and CR LF; room for
  // quotes around each date too, so that the text is built without moving.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(log.count()) * (14 + 2 + 2) + log.date_bytes());
  for (long i = 1; i <= log.count(); ++i) {
    if (const auto kept = log.kept_as_read.find(i); kept != log.kept_as_read.end()) {
      bytes += kept->second;
      continue;
    }
    append_log_line(bytes, log.flux[static_cast<std::size_t>(i)], log.date(i));
  }
  return bytes;
}

float eight_day_mean(const FluxLog& log) {
  float sum = 0.0f;
  long records = 0;
  for (long i = log.count() - 7; i <= log.count(); ++i) {
    if (i < 1) continue;
    sum += log.flux[static_cast<std::size_t>(i)];
    ++records;
  }
  // A log of eight or more: the sum times 0.125. A shorter one is the mean of
  // the records there are, not of eight with the missing ones as 0.
  if (records == 8) return sum * 0.125f;
  return records == 0 ? 0.0f : sum / static_cast<float>(records);
}

std::string bulletin_line(float newest_flux) {
  static constexpr std::string_view bulletin_template =
      "01-xxx-1994  18   ###  15   3                                        <QQ0QQQ>";
  return text::format_template(bulletin_template, {newest_flux}) + "\r\n";
}

std::string bulletin_text(float newest_flux) {
  const std::string line = bulletin_line(newest_flux);
  std::string text;
  for (int i = 0; i < 5; ++i) text += line;
  return text;
}

}  // namespace soltraza::sfilog
