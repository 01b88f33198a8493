#pragma once
// Building the text of a file before it is written in one step.
//
// Two forms, which may share a line:
// - the quoted form (one record of fields): texts in double quotes, numbers
//   in their number text without blanks, commas between the fields, CR LF;
// - the print form: items joined directly, the next 14-column zone, numbers
//   in the plain number text (" 150 "), CR LF.
// A double quote inside a data text is written as an apostrophe, so that it
// cannot end the field when the file is read. In the print form a data text
// holding a comma is written in double quotes, so that it stays one field,
// and so is an empty or all-blank text, so that the reader does not take the
// next line for it.
#include <cstddef>
#include <string>
#include <string_view>

namespace soltraza::files {

class FileText {
 public:
  static constexpr std::size_t zone_width = 14;

  // ---- Quoted form --------------------------------------------------------
  // A text field in double quotes, after a comma unless it opens the record.
  FileText& quoted_text(std::string_view text);
  // A number field (" 150" written as 150, "-2.5" as -2.5), after a comma
  // unless it opens the record.
  FileText& quoted_number(float value);
  // Ends the record with CR LF.
  FileText& end_record();

  // ---- Print form ---------------------------------------------------------
  // A data text as it is (in double quotes when it holds a comma or is
  // nothing but blanks).
  FileText& text(std::string_view text);
  // Bytes copied unchanged, such as a "," between two fields.
  FileText& literal(std::string_view bytes);
  // The plain number text of the value (" 150 ").
  FileText& number(float value);
  // Blanks up to the next 14-column zone (columns 1, 15, 29, ...).
  FileText& zone();
  // Ends the line with CR LF.
  FileText& end_line();

  const std::string& bytes() const { return bytes_; }
  // The bytes, moved out (the text is then empty).
  std::string take_bytes() { return std::move(bytes_); }
  // Room for that many bytes, so that a long text is built without moving.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  void append(std::string_view bytes);
  void field_separator();

  std::string bytes_;
  std::size_t column_ = 0;  // bytes since the start of the line
  bool record_has_field_ = false;
};

// A data text with each double quote turned into an apostrophe.
std::string without_double_quotes(std::string_view text);

}  // namespace soltraza::files
