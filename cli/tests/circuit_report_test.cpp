// The numbers of the commands as text: at most 7 significant digits, the
// way the standard library writes them (%.7g), on the fast path too.
#include "cli/writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace soltraza::cli {
namespace {

std::string general7(float value) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::general, 7).ptr;
  return std::string(buf, end);
}

std::string written(float value) {
  std::string out;
  append_number(out, value);
  return out;
}

TEST(AppendNumber, SevenSignificantDigitsLikeTheStandardLibrary) {
  EXPECT_EQ(written(9.0f * 0.8f), "7.2");  // 7.2000003 as a float
  EXPECT_EQ(written(1.8f), "1.8");
  EXPECT_EQ(written(-2.0f), "-2");
  EXPECT_EQ(written(23.0f), "23");
  EXPECT_EQ(written(17.76f), "17.76");
  EXPECT_EQ(written(0.5f), "0.5");
  EXPECT_EQ(written(-89.99f), "-89.99");
  // LUF steps, whole MHz, and any float of the range the forecasts use.
  for (int k = -100; k <= 1000; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(written(static_cast<float>(k) * 0.8f), general7(static_cast<float>(k) * 0.8f));
    EXPECT_EQ(written(static_cast<float>(k)), general7(static_cast<float>(k)));
  }
  // The floats a few steps either side of every tenth below 100, where a
  // value is or is not written as its tenth.
  for (int t = 1; t < 1000; ++t) {
    float v = static_cast<float>(t) / 10.0f;
    for (int step = 0; step < 8; ++step) v = std::nextafter(v, 0.0f);
    for (int step = 0; step < 17; ++step, v = std::nextafter(v, 1000.0f)) ASSERT_EQ(written(v), general7(v)) << v;
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-200.0f, 2000.0f);
  for (int i = 0; i < 200000; ++i) {
    const float v = any(random);
    ASSERT_EQ(written(v), general7(v)) << v;
  }
}

}  // namespace
}  // namespace soltraza::cli
