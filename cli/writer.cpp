#include "cli/writer.h"

#include <algorithm>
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

namespace {
// A whole number of the forecast: below a million, so eight bytes at most.
char* put_int(char* at, long value) { return std::to_chars(at, at + 12, value).ptr; }
}  // namespace

char* put_any_number(char* at, float value) {
  // Whole numbers and tenths are written directly, others with seven
  // significant digits where the double shows them plainly; only the rest
  // go through to_chars, which is exact but slow.
  const double v = static_cast<double>(value);
  const double magnitude = std::fabs(v);
  if (value == 0.0f) {
    *at++ = '0';
    return at;
  }
  if (magnitude >= 0.1 && magnitude < 1e6) {
    // Whole numbers (the MUF and FOT), and one decimal (the LUF, 0.8 MHz
    // steps) where the float lies closer to it than half the 7th
    // significant digit (and clear of that half), the way below 1 too.
    // Tenths rounded by truncation: an exact half is never that close.
    const double scaled = v * 10.0;
    const auto t = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (std::fabs(scaled - static_cast<double>(t)) < (magnitude >= 1.0 ? 4.9e-6 : 4.9e-7)) {
      if (t < 0 && t > -10) *at++ = '-';  // -0.5: the whole part has no sign of its own
      at = put_int(at, static_cast<long>(t / 10));
      if (t % 10 != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + (t < 0 ? -(t % 10) : t % 10));
      }
      return at;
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
        if (v < 0) *at++ = '-';
        at = put_int(at, static_cast<long>(whole));
        if (fraction != 0) {
          int decimals = 7 - digits;
          while (fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
          }
          *at++ = '.';
          for (int i = decimals - 1; i >= 0; --i, fraction /= 10) at[i] = static_cast<char>('0' + fraction % 10);
          at += decimals;
        }
        return at;
      }
    }
  }
  return std::to_chars(at, at + number_bytes, v, std::chars_format::general, 7).ptr;
}

void append_number(std::string& out, float value) {
  char buf[number_bytes];
  out.append(buf, put_number(buf, value));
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
  // A text that begins with = + - or @ gets an apostrophe in front, so that
  // a spreadsheet takes it as text and never runs it as a formula.
  const bool formula_like = !utf8.empty() && std::string_view("=+-@").find(utf8.front()) != std::string_view::npos;
  const bool quoted =
      std::any_of(utf8.begin(), utf8.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (quoted) out += '"';
  if (formula_like) out += '\'';
  if (!quoted) {
    out += utf8;
    return;
  }
  std::string_view rest = utf8;
  for (std::size_t quote; (quote = rest.find('"')) != std::string_view::npos; rest.remove_prefix(quote + 1)) {
    out += rest.substr(0, quote + 1);
    out += '"';
  }
  out += rest;
  out += '"';
}

}  // namespace soltraza::cli
