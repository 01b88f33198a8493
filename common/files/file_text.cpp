/*
 * Collects the text of a file in one string through chained calls. Items go through append(),
 * which also tracks the column and whether the record has a field; zone() adds its blanks itself.
 * Commas between quoted fields depend on that record state, and zone() on the column.
 */
#include "common/files/file_text.h"

#include "common/text/number_text.h"

namespace soltraza::files {

std::string without_double_quotes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '"') c = '\'';
  }
  return out;
}

void FileText::append(std::string_view bytes) {
  bytes_.append(bytes);
  // The column after the last line end of the bytes (a plain loop: the
  // bytes are short, and this runs for every field of a long file).
  std::size_t after_end = bytes.size();
  while (after_end > 0 && bytes[after_end - 1] != '\r' && bytes[after_end - 1] != '\n') --after_end;
  // Without a line end the line goes on. Otherwise "ab", CR LF, "cd" gives 6 bytes with after_end
  // 4, so the column becomes 2.
  if (after_end == 0) {
    column_ += bytes.size();
  } else {
    column_ = bytes.size() - after_end;
    // A line end from the print form opens a new record too.
    record_has_field_ = false;
  }
}

void FileText::field_separator() {
  if (record_has_field_) append(",");
  record_has_field_ = true;
}

FileText& FileText::quoted_text(std::string_view text) {
  field_separator();
  append("\"");
  append(without_double_quotes(text));
  append("\"");
  return *this;
}

FileText& FileText::quoted_number(float value) {
  field_separator();
  std::string number = text::number_text(value);
  if (!number.empty() && number.front() == ' ') number.erase(0, 1);
  append(number);
  return *this;
}

FileText& FileText::end_record() { return end_line(); }

FileText& FileText::text(std::string_view text) {
  const std::string clean = without_double_quotes(text);
  const bool holds_comma = clean.find(',') != std::string::npos;
  const bool only_blanks = clean.find_first_not_of(' ') == std::string::npos;
  if (holds_comma || only_blanks) {
    append("\"");
    append(clean);
    append("\"");
  } else {
    append(clean);
  }
  return *this;
}

FileText& FileText::literal(std::string_view bytes) {
  append(bytes);
  return *this;
}

FileText& FileText::number(float value) {
  append(text::plain_number(value));
  return *this;
}

FileText& FileText::zone() {
  // Column 5 gives 14, so 9 blanks; column 14 gives 28, a full zone, so there is at least one
  // blank.
  const std::size_t next = (column_ / zone_width + 1) * zone_width;
  bytes_.append(next - column_, ' ');
  column_ = next;
  return *this;
}

FileText& FileText::end_line() {
  append("\r\n");
  return *this;
}

}  // namespace soltraza::files
