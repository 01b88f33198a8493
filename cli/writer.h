#pragma once
// The pieces of the commands' text, CSV and JSON, each written one way for
// every command (prevision, mapa): numbers, JSON strings and CSV fields.
#include <array>
#include <cstddef>
#include <cstring>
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
// The same written at `at`, which has room for number_bytes; the end of it.
inline constexpr std::size_t number_bytes = 16;
char* put_any_number(char* at, float value);

// The texts of the tenths 0 to 99.9 ("0", "7", "12.8"), for the frequencies
// of a forecast.
struct ShortNumberText {
  char text[4];
  unsigned char length;
};
constexpr std::array<ShortNumberText, 1000> make_tenths_texts() {
  std::array<ShortNumberText, 1000> texts{};
  for (int t = 0; t < 1000; ++t) {
    ShortNumberText& n = texts[static_cast<std::size_t>(t)];
    unsigned char i = 0;
    if (t >= 100) n.text[i++] = static_cast<char>('0' + t / 100);
    n.text[i++] = static_cast<char>('0' + t / 10 % 10);
    if (t % 10 != 0) {
      n.text[i++] = '.';
      n.text[i++] = static_cast<char>('0' + t % 10);
    }
    n.length = i;
  }
  return texts;
}
inline constexpr std::array<ShortNumberText, 1000> tenths_texts = make_tenths_texts();

// The text of a number of tenths from 0 to 999 ("12.8" for 128); at has
// room for 4 bytes.
inline char* put_short_number(char* at, int tenths) {
  const ShortNumberText& n = tenths_texts[static_cast<std::size_t>(tenths)];
  std::memcpy(at, n.text, sizeof n.text);
  return at + n.length;
}

inline char* put_number(char* at, float value) {
  // The frequencies of a forecast, whole or with one decimal below 100,
  // from the table; any other value the long way. A value is its tenth
  // when it lies within half the 7th significant digit of it (the float of
  // 10.4 is 10.4000006), well clear of the half so that rounding in double
  // cannot tell otherwise. The margin of each decade is taken from a table,
  // not by branches that the values of a forecast would keep mispredicting.
  if (value >= 0.0f && value < 100.0f) {
    static constexpr double margins[] = {0.0, 4.9e-7, 4.9e-6, 4.9e-5};  // below 0.1, 0.1 to 1, 1 to 10, 10 to 100
    const double scaled = static_cast<double>(value) * 10.0;
    const auto t = static_cast<int>(scaled + 0.5);
    const double off = scaled - static_cast<double>(t);
    const double within = margins[(value >= 0.1f) + (value >= 1.0f) + (value >= 10.0f)];
    if ((off < within && off > -within && t < 1000) || value == 0.0f) return put_short_number(at, t);
  }
  return put_any_number(at, value);
}
// A whole number below 100, without leading zero (an hour).
inline char* put_hour(char* at, int value) { return put_short_number(at, value * 10); }

// A UTF-8 text quoted for JSON: quotes, backslashes and control characters
// escaped.
void append_json_text(std::string& out, std::string_view utf8);
// A code page 437 text (a station's name from the files) the same way, as UTF-8.
void append_json_cp437(std::string& out, std::string_view cp437_text);

// One CSV text field: quoted when it holds a comma, a quote or a line end,
// a quote inside doubled; one that begins with = + - or @ has an apostrophe
// in front (a spreadsheet's formulas begin so). Numbers are not written by it.
void append_csv_field(std::string& out, std::string_view utf8);

}  // namespace soltraza::cli
