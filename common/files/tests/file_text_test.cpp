/*
 * Checks the exact bytes that FileText builds from chained calls, in two styles: records of fields
 * joined by commas, and printed lines padded with blanks up to zones. Two tests compare tables of
 * cases with literal bytes. The last one passes awkward texts through FileText and back through
 * FieldReader, so that writer and reader agree on quoting.
 */
#include "common/files/file_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/files/field_reader.h"

namespace soltraza::files {
namespace {

TEST(FileText, QuotedRecords) {
  struct Case {
    const char* label;
    FileText text;
    std::string bytes;
  };
  // Commas stand only between fields, so the first field has none before it, also after an earlier
  // end_record(). Numbers get no blanks and no zero before the point: 0.5 is written .5.
  const Case cases[] = {
      {"two texts", FileText().quoted_text("F150").quoted_text("12-21-1994").end_record(),
       "\"F150\",\"12-21-1994\"\r\n"},
      {"numbers without blanks", FileText().quoted_number(150).quoted_number(-2.5f).quoted_number(0.5f).end_record(),
       "150,-2.5,.5\r\n"},
      {"texts and numbers", FileText().quoted_text("EA4XX").quoted_number(40.5f).quoted_number(-3.75f).end_record(),
       "\"EA4XX\",40.5,-3.75\r\n"},
      {"a quote inside a text", FileText().quoted_text("say \"hi\"").end_record(), "\"say 'hi'\"\r\n"},
      {"each record starts afresh", FileText().quoted_text("a").end_record().quoted_text("b").end_record(),
       "\"a\"\r\n\"b\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text.bytes(), c.bytes);
  }
}

TEST(FileText, PrintedLinesWithZones) {
  struct Case {
    const char* label;
    FileText text;
    std::string bytes;
  };
  // A zone is 14 columns wide: " 150" takes 4, so 10 blanks follow. -1.234567E+17 with its
  // trailing blank fills all 14, and zone() then adds 14 more.
  const Case cases[] = {
      {"a log record", FileText().number(150).zone().text("12-21-1994").end_line(), " 150          12-21-1994\r\n"},
      {"a negative value", FileText().number(-2.5f).zone().text("d").end_line(), "-2.5          d\r\n"},
      {"a number of 14 characters takes the zone after", FileText().number(-1.234567e17f).zone().text("d").end_line(),
       "-1.234567E+17 " + std::string(14, ' ') + "d\r\n"},
      {"zones count from the line start", FileText().text("abc").end_line().text("x").zone().text("y").end_line(),
       "abc\r\nx" + std::string(13, ' ') + "y\r\n"},
      {"a text with a comma is quoted", FileText().number(150).zone().text("21,12,1994").end_line(),
       " 150          \"21,12,1994\"\r\n"},
      {"a quote in a text becomes an apostrophe", FileText().text("12\"21").end_line(), "12'21\r\n"},
      {"an all-blank text is quoted", FileText().number(1).zone().text("  ").end_line(), " 1            \"  \"\r\n"},
      {"literal bytes", FileText().text("F150").literal(",").text("12-21-1994").end_line(), "F150,12-21-1994\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text.bytes(), c.bytes);
  }
}

// Whatever text a record holds, it reads back as one record in its place.
TEST(FileText, PrintedRecordsReadBackOneByOne) {
  const std::string dates[] = {"12-21-1994", "21,12,1994", "\"quoted\"", "", "   ", "a\"b,c", ",", "\""};
  FileText file;
  // All records share one file, so one read too long or too short also upsets those after it.
  for (const auto& date : dates) file.number(150).zone().text(date).end_line();
  auto reader = FieldReader::from_bytes(file.bytes());
  for (const auto& date : dates) {
    SCOPED_TRACE(date);
    EXPECT_EQ(reader.read_number(), 150.0f);
    std::string expected = without_double_quotes(date);
    // Empty and blank texts must come back just as given, three blanks as three.
    if (expected.find_first_not_of(' ') == std::string::npos) expected = date;
    EXPECT_EQ(reader.read_text(), expected);
  }
  // Nothing may be left over, such as the tail of a text split at its comma.
  EXPECT_TRUE(reader.at_end());
}

}  // namespace
}  // namespace soltraza::files
