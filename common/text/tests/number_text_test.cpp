#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::text {
namespace {

TEST(PlainNumber, FormsOfTheValue) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0 "},        {10.0f, " 10 "},          {150.0f, " 150 "},       {-2.5f, "-2.5 "},
      {0.5f, " .5 "},       {-0.25f, "-.25 "},        {0.01f, " .01 "},        {0.001f, " 1E-03 "},
      {1.5e17f, " 1.5E+17 "}, {9999999.0f, " 9999999 "}, {1.0e7f, " 1E+07 "},  {1234567.5f, " 1234568 "},
      {1234566.5f, " 1234567 "}, {3.1415927f, " 3.141593 "}, {0.1f, " .1 "},    {-0.0f, " 0 "},
      {9999999.5f, " 1E+07 "}, {28.7f, " 28.7 "},      {1e-30f, " 1E-30 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plain_number(c.value), c.text);
  }
  EXPECT_EQ(number_text(150.0f), " 150");
}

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
  EXPECT_THROW(format_template("##", {std::string("x")}), Fault);
  EXPECT_THROW(format_template("\\ \\", {1.0f}), Fault);
}

TEST(Template, FieldsWiderThanAnyValueAreFilledWithZeros) {
  const std::string decimals(200, '#');
  EXPECT_EQ(format_template("#." + decimals, {1.5f}), "1.5" + std::string(199, '0'));
  EXPECT_EQ(format_template("#.#", {std::numeric_limits<float>::infinity()}), "%1.701412E+38");
}

TEST(TextToNumber, ReadsUntilTheNumberEnds) {
  struct Case {
    const char* text;
    float value;
    bool numeric;
  } cases[] = {
      {"  150", 150.0f, true}, {"-2.5", -2.5f, true}, {".5", 0.5f, true},   {"1.5E+3", 1500.0f, true},
      {"12abc", 12.0f, false}, {"abc", 0.0f, false},  {"", 0.0f, true},     {"   ", 0.0f, true},
      {"+7 ", 7.0f, true},     {"1e", 1.0f, false},   {"3.", 3.0f, true},   {"-", 0.0f, false},
      {"1 2", 1.0f, false},    {"1,5", 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_to_number(c.text), c.value);
    EXPECT_EQ(is_numeric_text(c.text), c.numeric);
  }
  EXPECT_THROW(text_to_number("1E39"), Fault);
}

TEST(Rounding, HalfAwayFromZeroAndTruncation) {
  EXPECT_EQ(round_whole(150.5f), 151);
  EXPECT_EQ(round_whole(-150.5f), -151);
  EXPECT_EQ(round_whole(2.4999998f), 2);
  EXPECT_EQ(round_whole(-0.4f), 0);
  EXPECT_THROW(round_whole(3e9f), Fault);
  EXPECT_FLOAT_EQ(truncate_one_decimal(14.37f), 14.3f);
  EXPECT_FLOAT_EQ(truncate_one_decimal(-0.01f), -0.1f);
}

}  // namespace
}  // namespace soltraza::text
