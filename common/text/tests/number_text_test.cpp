#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::text {
namespace {

TEST(PlainNumber, FormsOfTheValue) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0 "},
      {10.0f, " 10 "},
      {150.0f, " 150 "},
      {-2.5f, "-2.5 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.01f, " .01 "},
      {0.001f, " 1E-03 "},
      {1.5e17f, " 1.5E+17 "},
      {9999999.0f, " 9999999 "},
      {1.0e7f, " 1E+07 "},
      {1234567.5f, " 1234568 "},
      {1234566.5f, " 1234567 "},
      {3.1415927f, " 3.141593 "},
      {0.1f, " .1 "},
      {-0.0f, " 0 "},
      {9999999.5f, " 1E+07 "},
      {28.7f, " 28.7 "},
      {1e-30f, " 1E-30 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plain_number(c.value), c.text);
  }
  EXPECT_EQ(number_text(150.0f), " 150");
}

// Seven significant digits rounded from the value's exact decimal expansion,
// an exact half away from zero, over a sweep of values: the text read back is
// the same number as the expansion rounded here.
TEST(PlainNumber, SevenDigitsRoundedFromTheExactExpansion) {
  const auto rounded_exactly = [](float value) {
    char exact[256];
    std::snprintf(exact, sizeof exact, "%.150e", std::fabs(static_cast<double>(value)));
    std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 6);
    const int exponent = std::atoi(std::strchr(exact, 'e') + 1);
    // The eighth digit decides: 5 and above goes up, away from zero.
    long whole = std::stol(digits) + (exact[8] >= '5' ? 1 : 0);
    return static_cast<double>(whole) * std::pow(10.0, exponent - 6);
  };
  std::vector<float> values;
  for (int k = 1; k <= 200000; ++k) values.push_back(static_cast<float>(k) / 10.0f);
  for (int k = 1; k <= 20000; ++k) values.push_back(static_cast<float>(k) * 0.37f + 1234560.0f);
  // Values on an exact half of the seventh digit, and just beside one.
  for (float tie : {12345665.0f, 12345675.0f, 1234566.5f, 1234565.5f, 123456.25f, 0.0078125f, 9999999.5f}) {
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0f));
    values.push_back(std::nextafter(tie, 1e30f));
  }
  // The floats a few steps either side of tenths and whole numbers of every
  // size, where a value is or is not its tenth to seven digits.
  for (float near :
       {0.1f,   0.9f,    1.0f,    1.1f,     9.9f,     10.0f,     12.8f,     99.9f, 100.0f,     150.0f,
        999.9f, 1234.5f, 9999.9f, 10000.0f, 99999.9f, 123456.7f, 999999.9f, 1e6f,  1234567.0f, 9999999.0f}) {
    float v = near;
    for (int step = 0; step < 16; ++step) v = std::nextafter(v, 0.0f);
    for (int step = 0; step < 33; ++step, v = std::nextafter(v, 1e30f)) values.push_back(v);
  }
  std::uint32_t bits = 12345u;
  for (int k = 0; k < 20000; ++k) {
    bits = bits * 1664525u + 1013904223u;
    float value;
    std::uint32_t finite_bits = bits & 0x7effffffu;
    std::memcpy(&value, &finite_bits, sizeof value);
    if (value != 0.0f) values.push_back(value);
  }
  for (float value : values) {
    const std::string text = number_text(value);
    const double read_back = std::strtod(text.c_str() + 1, nullptr);
    const double expected = rounded_exactly(value);
    if (std::fabs(read_back - expected) > std::fabs(expected) * 1e-12) {
      ADD_FAILURE() << "value " << std::hexfloat << value << " gives '" << text << "', expected " << std::defaultfloat
                    << std::setprecision(8) << expected;
      break;
    }
  }
}

// The template starts again while values are left, so "##" with 1 and 2 gives " 1 2". It stops at
// the first field without a value but keeps the literal text before it, so "a## b##" with 1 gives
// "a 1 b". A text field is as wide as its two backslashes and the blanks between them.
TEST(Template, FieldsFilledInTurn) {
  struct Case {
    const char* tmpl;
    std::vector<TemplateValue> values;
    const char* text;
  } cases[] = {
      {"###", {150.4f}, "150"},
      {"###", {2.5f}, "  3"},
      {"###", {-2.5f}, " -3"},
      {"##", {150.0f}, "%150"},
      {"##", {-15.0f}, "%-15"},
      {"###", {9999999.0f}, "%9999999"},
      {"###.#", {1e30f}, "%1E+30"},
      {"##", {-2.5e7f}, "%-2.5E+07"},
      {"###.#", {51.46f}, " 51.5"},
      {"###.#", {0.5f}, "  0.5"},
      {"###.#", {-0.04f}, "  0.0"},
      {"####.##", {-3.7f}, "  -3.70"},
      {"##:##", {7.0f, 5.0f}, " 7: 5"},
      {"##/##/##", {21.0f, 12.0f, 94.0f}, "21/12/94"},
      {"M ##", {14.0f}, "M 14"},
      {"\\\\| ##:00 |\\\\", {std::string("* "), 5.0f, std::string(" +")}, "* |  5:00 | +"},
      {"\\   \\", {std::string("10:00:00")}, "10:00"},
      {"\\   \\", {std::string("ab")}, "ab   "},
      {"w###", {7.0f}, "w  7"},
      {"##", {1.0f, 2.0f}, " 1 2"},
      {"a## b##", {1.0f}, "a 1 b"},
      {"plain", {}, "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(format_template(c.tmpl, c.values), c.text);
  }
  // A value of the wrong kind for its field is not converted: a text in a digit field and a number
  // in a text field both fail.
  EXPECT_THROW(format_template("##", {std::string("x")}), Fault);
  EXPECT_THROW(format_template("\\ \\", {1.0f}), Fault);
}

// A field rounds the value's exact binary value half away from zero: an
// exact half goes up, a float just below a decimal half (1.005 is
// 1.00499999523...) goes down, a float just above it up, and a carry runs
// through the whole part.
TEST(Template, FieldsRoundTheExactValueHalfAwayFromZero) {
  // The last case guards against rounding by adding a half in single precision: 0.49999997f + 0.5f
  // is already 1, which would print 1 in place of 0.
  struct Case {
    const char* tmpl;
    float value;
    const char* text;
  } cases[] = {
      {"#.##", 0.125f, "0.13"},
      {"##.##", -0.375f, "-0.38"},
      {"#.##", 1.005f, "1.00"},
      {"#.##", 1.015f, "1.01"},
      {"#.#", 0.25f, "0.3"},
      {"#.#", 0.05f, "0.1"},
      {"#.#", 0.95f, "0.9"},
      {"#.#", 0.45f, "0.4"},
      {"#.##", 2.675f, "2.67"},
      {"###.#", 99.95f, " 99.9"},
      {"###.#", 99.96f, "100.0"},
      {"##.###", 9.9995f, "10.000"},
      {"####.###", 1234.5675f, "1234.568"},
      {"#", 0.5f, "1"},
      {"#", 0.49999997f, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl + std::string(" ") + std::to_string(c.value));
    EXPECT_EQ(format_template(c.tmpl, {c.value}), c.text);
  }
}

TEST(Template, FieldsWiderThanAnyValueAreFilledWithZeros) {
  // A float has at most 149 decimals, so a field of 200 must go on with zeros after the value's
  // own digits end.
  const std::string decimals(200, '#');
  EXPECT_EQ(format_template("#." + decimals, {1.5f}), "1.5" + std::string(199, '0'));
  // Infinity has no digits to print, so a fixed large number takes its place, marked "%" as too
  // wide.
  EXPECT_EQ(format_template("#.#", {std::numeric_limits<float>::infinity()}), "%1.701412E+38");
}

TEST(TextToNumber, ReadsUntilTheNumberEnds) {
  struct Case {
    const char* text;
    float value;
    bool numeric;
  } cases[] = {
      {"  150", 150.0f, true}, {"-2.5", -2.5f, true}, {".5", 0.5f, true}, {"1.5E+3", 1500.0f, true},
      {"12abc", 12.0f, false}, {"abc", 0.0f, false},  {"", 0.0f, true},   {"   ", 0.0f, true},
      {"+7 ", 7.0f, true},     {"1e", 1.0f, false},   {"3.", 3.0f, true}, {"-", 0.0f, false},
      {"1 2", 1.0f, false},    {"1,5", 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_to_number(c.text), c.value);
    EXPECT_EQ(is_numeric_text(c.text), c.numeric);
  }
  EXPECT_THROW(text_to_number("1E39"), Fault);
  // Digits past what a whole number of 64 bits holds (undefined once, under the sanitizers).
  EXPECT_EQ(text_to_number("12345678901234567890123"), 1.2345679e22f);
  EXPECT_EQ(text_to_number("-99999999999999999999.5"), -1e20f);
}

TEST(TextToNumber, DecimalsAsTheCLibraryRoundsThem) {
  // Plain decimals of every length, with and without sign and point: the
  // nearest float, as the C library's strtof gives it.
  std::srand(11);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + std::rand() % 18;
    std::string text = (std::rand() % 3 == 0) ? "-" : (std::rand() % 5 == 0 ? "+" : "");
    const int point = std::rand() % (digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (d == point && std::rand() % 2) text += '.';
      text += static_cast<char>('0' + std::rand() % 10);
    }
    ASSERT_EQ(soltraza::text::text_to_number(text), std::strtof(text.c_str(), nullptr)) << text;
  }
  EXPECT_TRUE(std::signbit(soltraza::text::text_to_number("-0.0")));
  EXPECT_EQ(soltraza::text::text_to_number("74.01"), static_cast<float>(74.01));
  EXPECT_EQ(soltraza::text::text_to_number("1.5E3"), 1500.0f);
}

// Rounded to double first and then to float, a decimal next to the midpoint
// of two floats can land one float step from the nearest; the reference is
// the C library's strtof, which rounds the decimal once.
TEST(TextToNumber, TheNearestFloatOfADecimalNextToAMidpoint) {
  // Floats of every exponent, from their bits.
  std::mt19937 random(29);
  std::uniform_int_distribution<std::uint32_t> bits(0x00800000u, 0x7F000000u);
  for (const int digits : {15, 17, 25}) {
    for (int i = 0; i < 2000; ++i) {
      const float f = std::bit_cast<float>(bits(random));
      // The midpoint of f and the next float, exact in double, written with
      // so many significant digits.
      const double midpoint = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2.0;
      char text[64];
      std::snprintf(text, sizeof text, "%.*e", digits - 1, midpoint);
      SCOPED_TRACE(text);
      ASSERT_EQ(text_to_number(text), std::strtof(text, nullptr));
    }
  }
  // The largest float's shortest decimal is that float; past the midpoint
  // above it the number is beyond single precision; far below the smallest
  // float it is zero.
  EXPECT_EQ(text_to_number("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(text_to_number("340282356779733661637539395458142568447"), std::numeric_limits<float>::max());
  EXPECT_THROW(text_to_number("340282356779733661637539395458142568448"), Fault);
  EXPECT_THROW(text_to_number("-1D39"), Fault);
  EXPECT_EQ(text_to_number("1.4e-45"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(text_to_number("1e-50"), 0.0f);
  EXPECT_TRUE(std::signbit(text_to_number("-1e-50")));
  EXPECT_EQ(text_to_number("+2.5D2"), 250.0f);
}

TEST(Rounding, HalfAwayFromZeroAndTruncation) {
  EXPECT_EQ(round_whole(150.5f), 151);
  EXPECT_EQ(round_whole(-150.5f), -151);
  // This is the largest float below 2.5, so it must still go down.
  EXPECT_EQ(round_whole(2.4999998f), 2);
  EXPECT_EQ(round_whole(-0.4f), 0);
  EXPECT_THROW(round_whole(3e9f), Fault);
  EXPECT_FLOAT_EQ(truncate_one_decimal(14.37f), 14.3f);
  // The floor goes towards minus infinity: 10 times -0.01 is -0.1, its floor is -1, and a tenth of
  // that is -0.1.
  EXPECT_FLOAT_EQ(truncate_one_decimal(-0.01f), -0.1f);
}

}  // namespace
}  // namespace soltraza::text
