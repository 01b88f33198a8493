#include "common/text/number_text.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/text/fault.h"

namespace soltraza::text {
namespace {

// The decimal digits of a magnitude rounded to `significant` digits, half
// away from zero, with the decimal exponent of the first digit. A float's
// decimal expansion is exact in 150 digits, so the rounding sees the true value.
struct Significant {
  std::string digits;  // exactly `significant` digits, first one non-zero
  int exponent = 0;    // value = 0.d1d2d3... * 10^(exponent + 1)
};

// The exact rounding: every digit of the value's decimal expansion.
Significant round_significant_exactly(double magnitude, int significant) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.150e", magnitude);
  const std::string text(buffer);
  const auto e_pos = text.find('e');
  std::string all = text.substr(0, 1) + text.substr(2, e_pos - 2);
  int exponent = std::atoi(text.c_str() + e_pos + 1);
  std::string digits = all.substr(0, static_cast<std::size_t>(significant));
  if (all[static_cast<std::size_t>(significant)] >= '5') {
    int i = significant - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  return {digits, exponent};
}

// The same from two more digits than asked for, correctly rounded by
// std::to_chars, which is many times quicker than the whole expansion. Those
// two digits decide the rounding unless they are 49 or 50: only then can the
// value lie on (or next to) an exact half, and the whole expansion decides.
Significant round_significant(double magnitude, int significant) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significant + 1);
  if (error != std::errc()) return round_significant_exactly(magnitude, significant);
  // d.ddddddddde+XX: the first digit, the point, the others, the exponent.
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const auto e_pos = text.find('e');
  std::string all;
  all.reserve(static_cast<std::size_t>(significant) + 2);
  all += text[0];
  all.append(text.substr(2, e_pos - 2));
  const std::string_view next = std::string_view(all).substr(static_cast<std::size_t>(significant), 2);
  if (next == "49" || next == "50") return round_significant_exactly(magnitude, significant);
  int exponent = 0;
  std::from_chars(text.data() + e_pos + (text[e_pos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  all.resize(static_cast<std::size_t>(significant + 1));
  Significant rounded{std::move(all), exponent};
  const bool up = rounded.digits.back() >= '5';
  rounded.digits.pop_back();
  if (up) {
    int i = significant - 1;
    while (i >= 0 && rounded.digits[static_cast<std::size_t>(i)] == '9')
      rounded.digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      rounded.digits.insert(rounded.digits.begin(), '1');
      rounded.digits.pop_back();
      ++rounded.exponent;
    } else {
      ++rounded.digits[static_cast<std::size_t>(i)];
    }
  }
  return rounded;
}

std::string strip_trailing_zeros(std::string digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// The digits of a magnitude rounded to `decimals` places, half away from
// zero: integer part (no leading zeros, "" for zero) and fraction.
struct Fixed {
  std::string whole;
  std::string fraction;
};

// The magnitude in fixed notation with at least decimals + 1 places, the
// digits beyond those places deciding the rounding half away from zero as
// the whole expansion would. 160 places hold every digit of a single-precision
// value exactly (the places of a wider field are zeros); two places more than
// asked for, correctly rounded by std::to_chars, are many times quicker and
// decide the same unless they are 49 or 50, next to an exact half.
std::string fixed_places(double magnitude, int decimals) {
  char buffer[512];
  if (decimals + 2 <= 160) {
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals + 2);
    if (error == std::errc()) {
      const std::string_view beyond(end - 2, 2);
      if (beyond != "49" && beyond != "50") return std::string(buffer, end);
    }
  }
  std::snprintf(buffer, sizeof buffer, "%.160f", magnitude);
  return buffer;
}

Fixed round_fixed(double magnitude, int decimals) {
  // A value that is not finite cannot come out of a step; shown as the
  // largest single-precision value (infinity) or zero (not a number).
  if (std::isnan(magnitude)) magnitude = 0.0;
  if (std::isinf(magnitude)) magnitude = static_cast<double>(std::numeric_limits<float>::max());
  const std::string text = fixed_places(magnitude, decimals);
  const auto point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);
  if (fraction.size() <= static_cast<std::size_t>(decimals)) {
    fraction.resize(static_cast<std::size_t>(decimals) + 1, '0');
  }
  std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
  if (fraction[static_cast<std::size_t>(decimals)] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  Fixed fixed;
  fixed.whole = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  fixed.fraction = kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  const auto first = fixed.whole.find_first_not_of('0');
  fixed.whole = first == std::string::npos ? "" : fixed.whole.substr(first);
  return fixed;
}

// Whole numbers below 10^7, and values within a hair of a tenth from .1 to
// 10^6 (the contents of the suite's files), written directly: their seven
// digits rounded are the tenth itself. "Within a hair" is 0.98 of half the
// seventh digit, so far from the half that the double's own rounding cannot
// matter. False for any other value.
bool short_magnitude_text(double magnitude, std::string& out) {
  if (!(magnitude >= 0.1 && magnitude < 1e7)) return false;
  char digits[16];
  char* end = digits;
  if (magnitude == std::floor(magnitude)) {
    end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(magnitude)).ptr;
  } else {
    if (magnitude >= 1e6) return false;
    const double scaled = magnitude * 10.0;
    const auto tenths = static_cast<long>(scaled + 0.5);
    // Half the seventh significant digit, in tenths.
    const double half = magnitude >= 1e5   ? 5e-1
                        : magnitude >= 1e4 ? 5e-2
                        : magnitude >= 1e3 ? 5e-3
                        : magnitude >= 1e2 ? 5e-4
                        : magnitude >= 1e1 ? 5e-5
                        : magnitude >= 1e0 ? 5e-6
                                           : 5e-7;
    if (!(std::fabs(scaled - static_cast<double>(tenths)) < 0.98 * half)) return false;
    if (tenths >= 10) end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
    if (tenths % 10 != 0) {
      *end++ = '.';
      *end++ = static_cast<char>('0' + tenths % 10);
    }
  }
  out.assign(digits, end);
  return true;
}

std::string magnitude_text(float value) {
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) return "0";
  if (std::string text; short_magnitude_text(magnitude, text)) return text;
  if (std::isinf(magnitude)) return "1.701412E+38";
  if (std::isnan(magnitude)) return "0";
  const Significant rounded = round_significant(magnitude, 7);
  const std::string digits = strip_trailing_zeros(rounded.digits);
  const int e = rounded.exponent;
  if (e >= 7 || e < -2) {
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return out + exponent_text;
  }
  if (e < 0) return "." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
  const auto whole_count = static_cast<std::size_t>(e + 1);
  if (digits.size() <= whole_count) return digits + std::string(whole_count - digits.size(), '0');
  return digits.substr(0, whole_count) + "." + digits.substr(whole_count);
}

// One numeric field of a template: digit positions before and after the point.
struct NumberField {
  int whole_positions = 0;
  int decimal_positions = 0;
  bool has_point = false;
  std::size_t width() const {
    return static_cast<std::size_t>(whole_positions + decimal_positions + (has_point ? 1 : 0));
  }
};

std::string format_number_field(const NumberField& field, float value) {
  const bool negative = std::signbit(value) && value != 0.0f;
  const Fixed fixed = round_fixed(std::fabs(static_cast<double>(value)), field.decimal_positions);
  std::string body = fixed.whole;
  const bool rounds_to_zero = body.empty() && fixed.fraction.find_first_not_of('0') == std::string::npos;
  // A zero before the point where the field has room for it.
  if (body.empty() && field.whole_positions > (negative ? 1 : 0)) body = "0";
  if (field.has_point) body += "." + fixed.fraction;
  if (negative && !rounds_to_zero) body = "-" + body;
  if (body.size() > field.width()) {
    // Printed whole: from 10^7 on, whole means the exponent form of the number text.
    const std::string number = magnitude_text(value);
    if (number.find('E') != std::string::npos) return "%" + std::string(negative ? "-" : "") + number;
    return "%" + body;
  }
  return std::string(field.width() - body.size(), ' ') + body;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of text (after blanks), 0 when none.
std::size_t number_length(std::string_view text, std::size_t start, bool& has_digits) {
  std::size_t i = start;
  has_digits = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && is_digit(text[i])) ++i, has_digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, has_digits = true;
  }
  if (has_digits && i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  return i - start;
}

std::size_t skip_blanks(std::string_view text, std::size_t i = 0) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

std::string number_text(float value) {
  return (std::signbit(value) && value != 0.0f ? "-" : " ") + magnitude_text(value);
}

std::string plain_number(float value) { return number_text(value) + " "; }

std::string format_template(std::string_view tmpl, const std::vector<TemplateValue>& values) {
  std::string out;
  std::size_t next_value = 0;
  bool any_field = false;
  for (;;) {
    for (std::size_t i = 0; i < tmpl.size();) {
      const char c = tmpl[i];
      const bool starts_number = c == '#' || (c == '.' && i + 1 < tmpl.size() && tmpl[i + 1] == '#');
      const auto text_end = c == '\\' ? tmpl.find('\\', i + 1) : std::string_view::npos;
      const bool starts_text = text_end != std::string_view::npos &&
                               tmpl.substr(i + 1, text_end - i - 1).find_first_not_of(' ') == std::string_view::npos;
      if (!starts_number && !starts_text) {
        out += c;
        ++i;
        continue;
      }
      any_field = true;
      if (next_value == values.size()) return out;  // the values are used up
      const TemplateValue& value = values[next_value++];
      if (starts_text) {
        const auto width = text_end - i + 1;
        const auto* text = std::get_if<std::string>(&value);
        if (text == nullptr) throw Fault(ErrorNumber::type_mismatch, "number in a text field");
        std::string field = text->substr(0, std::min(width, text->size()));
        out += field + std::string(width - field.size(), ' ');
        i = text_end + 1;
        continue;
      }
      NumberField field;
      while (i < tmpl.size() && tmpl[i] == '#') ++field.whole_positions, ++i;
      if (i < tmpl.size() && tmpl[i] == '.') {
        field.has_point = true;
        ++i;
        while (i < tmpl.size() && tmpl[i] == '#') ++field.decimal_positions, ++i;
      }
      const auto* number = std::get_if<float>(&value);
      if (number == nullptr) throw Fault(ErrorNumber::type_mismatch, "text in a number field");
      out += format_number_field(field, *number);
    }
    if (!any_field || next_value == values.size()) return out;
  }
}

float text_to_number(std::string_view text) {
  const std::size_t start = skip_blanks(text);
  bool has_digits = false;
  const std::size_t length = number_length(text, start, has_digits);
  if (!has_digits) return 0.0f;
  // The nearest float of the decimal, in one rounding (through double it
  // would be rounded twice, one float step off next to a midpoint).
  std::string_view number = text.substr(start, length);
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
  // Most numbers of the files are short plain decimals: up to 7 digits, a
  // whole number exact in single precision, over a power of ten up to 10^10,
  // also exact; their one division rounds to the nearest float.
  {
    const bool negative = number.front() == '-';
    long digits = 0;
    int count = 0, decimals = 0;
    bool point = false, plain = true;
    for (const char c : number.substr(negative ? 1 : 0)) {
      if (c == '.') {
        point = true;
      } else if (is_digit(c) && count < 7) {
        digits = digits * 10 + (c - '0');
        count += digits > 0 ? 1 : 0;
        decimals += point ? 1 : 0;
      } else {
        plain = false;  // more digits, or an exponent
        break;
      }
    }
    if (plain && decimals <= 10) {
      static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
      const float value = static_cast<float>(digits) / powers[decimals];
      return negative ? -value : value;
    }
  }
  // A D exponent (1.5D3) is an E one; only then is the number copied.
  std::string with_e;
  if (number.find_first_of("Dd") != std::string_view::npos) {
    with_e = number;
    for (char& c : with_e)
      if (c == 'D' || c == 'd') c = 'E';
    number = with_e;
  }
  float value = 0.0f;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Beyond the largest float, or so small that it rounds to zero.
    const std::string copy(number);
    if (std::fabs(std::strtod(copy.c_str(), nullptr)) > 1.0)
      throw Fault(ErrorNumber::overflow, "number beyond single precision");
    return number.front() == '-' ? -0.0f : 0.0f;
  }
  return error == std::errc() ? value : 0.0f;
}

bool is_numeric_text(std::string_view text) {
  const std::size_t start = skip_blanks(text);
  if (start == text.size()) return true;  // an empty answer is 0
  bool has_digits = false;
  const std::size_t length = number_length(text, start, has_digits);
  if (!has_digits) return false;
  return skip_blanks(text, start + length) == text.size();
}

long round_whole(float value) {
  const double rounded = std::round(static_cast<double>(value));
  if (!(std::fabs(rounded) <= 2147483647.0)) throw Fault(ErrorNumber::overflow, "round beyond range");
  return static_cast<long>(rounded);
}

float truncate_one_decimal(float value) {
  const float tenfold = 10.0f * value;
  return std::floor(tenfold) / 10.0f;
}

}  // namespace soltraza::text
