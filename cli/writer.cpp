#include "cli/writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text/cp437.h"

namespace soltraza::cli {

void append_int(std::string& out, long value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

void append_number(std::string& out, float value) {
  // The values of a forecast are whole numbers or have a decimal or two;
  // they are written directly. Any other goes through to_chars, which is
  // exact but slow.
  // Whole MHz first, the commonest.
  if (value == std::floor(value) && std::fabs(value) < 1e6f && !(value == 0.0f && std::signbit(value))) {
    append_int(out, static_cast<long>(value));
    return;
  }
  const double v = static_cast<double>(value);
  const double magnitude = std::fabs(v);
  if (magnitude < 1e6) {
    // Whole numbers (the MUF and FOT), and one decimal (the LUF, 0.8 MHz
    // steps) where the float lies closer to it than half the 7th digit.
    const double tenths = std::nearbyint(v * 10.0);
    if (std::fabs(v * 10.0 - tenths) < 5e-6) {
      const auto t = static_cast<long long>(tenths);
      if (t < 0 && t > -10) out += '-';  // -0.5: the whole part has no sign of its own
      append_int(out, static_cast<long>(t / 10));
      if (t % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + (t < 0 ? -(t % 10) : t % 10));
      }
      return;
    }
  }
  if (magnitude >= 1.0 && magnitude < 1e6) {
    const auto whole = static_cast<long long>(magnitude);
    int digits = 1;
    for (long long w = whole; w >= 10; w /= 10) ++digits;
    long long scale = 1;
    for (int i = digits; i < 7; ++i) scale *= 10;
    const double scaled = magnitude * static_cast<double>(scale);
    const double rounded = std::floor(scaled + 0.5);
    // Away from a half in the 7th digit the rounding of the double is the
    // rounding of the exact value.
    if (std::fabs(scaled - std::floor(scaled) - 0.5) > 1e-3 && rounded < 1e7) {
      auto fraction = static_cast<long long>(rounded) - whole * scale;
      if (fraction >= 0 && fraction < scale) {
        if (v < 0) out += '-';
        append_int(out, whole);
        if (fraction != 0) {
          int decimals = 7 - digits;
          while (fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
          }
          char buf[8];
          for (int i = decimals - 1; i >= 0; --i, fraction /= 10) buf[i] = static_cast<char>('0' + fraction % 10);
          out += '.';
          out.append(buf, static_cast<std::size_t>(decimals));
        }
        return;
      }
    }
  }
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7).ptr;
  out.append(buf, end);
}

std::string number_text(float value) {
  std::string s;
  append_number(s, value);
  return s;
}

void append_json_text(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_json_cp437(std::string& out, std::string_view cp437_text) {
  append_json_text(out, text::cp437_to_utf8(cp437_text));
}

void append_csv_field(std::string& out, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace soltraza::cli
