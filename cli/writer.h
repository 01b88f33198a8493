#pragma once
// The pieces of the commands' text, CSV and JSON, each written one way for
// every command (prevision, mapa): numbers, JSON strings and CSV fields.
#include <string>
#include <string_view>

namespace soltraza::cli {

// A whole number.
void append_int(std::string& out, long value);

// A number with at most 7 significant digits, as the standard library
// writes them (%.7g: "7.2", "-2", "23", "0.5", "1e-05"); zero is "0"
// whatever its sign.
void append_number(std::string& out, float value);
std::string number_text(float value);

// A UTF-8 text quoted for JSON: quotes, backslashes and control characters
// escaped.
void append_json_text(std::string& out, std::string_view utf8);
// A code page 437 text (a station's name from the files) the same way, as UTF-8.
void append_json_cp437(std::string& out, std::string_view cp437_text);

// One CSV field: quoted when it holds a comma, a quote or a line end, a
// quote inside doubled.
void append_csv_field(std::string& out, std::string_view utf8);

}  // namespace soltraza::cli
