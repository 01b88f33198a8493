#pragma once
// Number texts of the suite: the plain number text of a single-precision
// value, the number as text, templates, text to number and the one rounding
// rule (half away from zero). All texts are code page 437 bytes.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace soltraza::text {

// " 150 ", "-2.5 ", " .5 ", " 1.5E+17 ": sign position, up to 7 significant
// digits, no trailing zeros, no zero before the point, one trailing blank.
std::string plain_number(float value);

// The same without the trailing blank: " 150", "-2.5".
std::string number_text(float value);

// A value filling one field of a template: a number or a text.
using TemplateValue = std::variant<float, std::string>;

// Fills the "#"/"." digit fields and "\  \" text fields of a template with the
// values in turn; a number too wide for its field is printed whole after "%".
std::string format_template(std::string_view tmpl, const std::vector<TemplateValue>& values);

// Leading blanks skipped, optional sign, digits, optional point and digits,
// optional exponent; stops at the first character that cannot continue the
// number; no digits give 0. A value beyond single precision is a Fault.
float text_to_number(std::string_view text);

// True when the text is a number and nothing else (blanks around allowed):
// the test of a numeric line input.
bool is_numeric_text(std::string_view text);

// Nearest whole number, an exact half away from zero. Beyond 32-bit range is a Fault.
long round_whole(float value);

// floor(10 x) / 10 in single precision.
float truncate_one_decimal(float value);

}  // namespace soltraza::text
