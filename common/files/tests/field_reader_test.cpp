/*
 * Checks FieldReader on bytes in memory and on real files. Most cases are rows of a table: a Read
 * pairs the call to make with the value or fault it must give, and check_reads plays a row's reads
 * in order on one reader, so each also checks where the one before it stopped. The other tests
 * cover an overlong line, mixed byte values, a file of a million records, paths that cannot be
 * opened as files, and names that differ in case.
 */
#include "common/files/field_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "common/testing/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace {

using testing::TempFolder;
using namespace std::string_literals;

// One read and what it gives: a number, a text, a line, or the fault it throws.
struct Read {
  enum Kind { number, text, line, at_end } kind;
  // An ErrorNumber here means that the read must throw. Otherwise the type held must be the one
  // that kind asks for, since std::get throws on any other.
  std::variant<float, std::string, bool, ErrorNumber> expected;
};

// These helpers keep kind and value in step: the parameter type picks the alternative, so
// number(150) holds a float and text("x") a std::string.
Read number(float v) { return {Read::number, v}; }
Read text(std::string v) { return {Read::text, std::move(v)}; }
Read line(std::string v) { return {Read::line, std::move(v)}; }
Read ends(bool v) { return {Read::at_end, v}; }
// Faults can be expected of number and text reads only: check_reads calls read_text for any kind
// but number when a fault is due.
Read number_fault(ErrorNumber n) { return {Read::number, n}; }
Read text_fault(ErrorNumber n) { return {Read::text, n}; }

struct ReadCase {
  const char* label;
  std::string bytes;
  std::vector<Read> reads;
};

void check_reads(FieldReader& reader, const std::vector<Read>& reads) {
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE("read " + std::to_string(i + 1));
    const Read& r = reads[i];
    if (const auto* fault = std::get_if<ErrorNumber>(&r.expected)) {
      try {
        if (r.kind == Read::number) {
          (void)reader.read_number();
        } else {
          (void)reader.read_text();
        }
        ADD_FAILURE() << "no fault";
      } catch (const Fault& f) {
        EXPECT_EQ(f.number(), *fault);
      }
      // The reader goes on after a fault, so a row can check what the failed read consumed: in
      // "1E39,5" the overflow takes its field and the next read gives 5.
      continue;
    }
    switch (r.kind) {
      case Read::number: EXPECT_EQ(reader.read_number(), std::get<float>(r.expected)); break;
      case Read::text: EXPECT_EQ(reader.read_text(), std::get<std::string>(r.expected)); break;
      case Read::line: EXPECT_EQ(reader.read_line(), std::get<std::string>(r.expected)); break;
      case Read::at_end: EXPECT_EQ(reader.at_end(), std::get<bool>(r.expected)); break;
    }
  }
}

TEST(FieldReader, ReadsFieldsByTheFieldRule) {
  // Some literals are split because an escape would swallow the character after it: "\x1A"
  // directly before "c" would read as a longer hex number, and "\0" before "2" as the octal \02.
  // The s suffix keeps the NUL bytes, at which a plain C string would end. In the row "12-21-1994
  // abc" the first number stops at the dash and gives 12, the rest of that field is dropped, and
  // "abc", having no digits, gives 0.
  const std::vector<ReadCase> cases = {
      {"a log record", " 150          12-21-1994\r\n", {number(150), text("12-21-1994"), ends(true)}},
      {"two log records",
       " 150          12-21-1994\r\n-2.5          12-22-1994\r\n",
       {number(150), text("12-21-1994"), number(-2.5f), text("12-22-1994"), ends(true)}},
      {"bare WOLF", "F150,12-21-1994\r\n", {text("F150"), text("12-21-1994"), ends(true)}},
      {"quoted WOLF", "\"F150\",\"12-21-1994\"\r\n", {text("F150"), text("12-21-1994"), ends(true)}},
      {"blanks around quoted fields", "  \"F150\"  ,  \"a b\"  \r\n", {text("F150"), text("a b"), ends(true)}},
      {"a quoted comma stays in the text",
       " 150 \"21,12,1994\"\r\n 151 x\r\n",
       {number(150), text("21,12,1994"), number(151), text("x")}},
      {"a stray quote ends at the line end",
       "\"abc,def\r\nF1,d\r\n",
       {text("abc,def"), text("F1"), text("d"), ends(true)}},
      {"a text keeps inner and trailing blanks", "  a b  ,c\r\n", {text("a b  "), text("c")}},
      {"numbers end at a blank or a comma", "1 2,3\r\n4\r\n", {number(1), number(2), number(3), number(4)}},
      {"blank lines before a number are skipped", "\r\n\r\n  7\r\n", {number(7), ends(true)}},
      {"an empty line is an empty text", "\r\nx\r\n", {text(""), text("x")}},
      {"a number reads as far as it goes", "12-21-1994 abc\r\n", {number(12), number(0)}},
      {"exponent form", " 1.5E+17 \r\n", {number(1.5e17f)}},
      {"lone LF and lone CR end lines", "a\nb\rc\r\n", {text("a"), text("b"), text("c"), ends(true)}},
      {"no last line end", "F150,12-21-1994", {text("F150"), text("12-21-1994"), ends(true)}},
      {"NUL bytes are ignored",
       "F1\0\0"s
       "50,1\0"
       "2\r\0\n3"s,
       {text("F150"), text("12"), text("3")}},
      {"byte 1Ah ends the file",
       "a,b\r\n\x1A"
       "c,d\r\n",
       {text("a"), text("b"), ends(true)}},
      {"code page 437 bytes pass", "A\xA5O \xB0\xFF\r\n", {text("A\xA5O \xB0\xFF")}},
      {"one hand-made field", "85\r\n", {text("85"), text_fault(ErrorNumber::input_past_end)}},
      {"past the end", "  \r\n  ", {number_fault(ErrorNumber::input_past_end)}},
      {"an empty file", "", {ends(true), text_fault(ErrorNumber::input_past_end)}},
      {"a number beyond single precision is taken, then refused",
       "1E39,5\r\n",
       {number_fault(ErrorNumber::overflow), number(5)}},
      {"lines as they stand", "  a, \"b\"\r\n\r\nc", {line("  a, \"b\""), line(""), line("c"), ends(true)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new reader for each row, so that no position carries over from the row before.
    auto reader = FieldReader::from_bytes(c.bytes);
    check_reads(reader, c.reads);
  }
}

TEST(FieldReader, ALineOfMegabytesIsCutAndTheNextLineReadAsUsual) {
  // 3,145,728 bytes before the comma. The test needs max_line_bytes to be smaller than this, or
  // the first text would not be cut at the limit.
  std::string bytes(3 * 1024 * 1024, 'x');
  bytes += ",tail\r\nnext,1\r\n";
  auto reader = FieldReader::from_bytes(bytes);
  EXPECT_EQ(reader.read_text(), std::string(FieldReader::max_line_bytes, 'x'));
  // The rest of the long line, its comma and tail included, is skipped.
  EXPECT_EQ(reader.read_text(), "next");
  EXPECT_EQ(reader.read_number(), 1.0f);
  EXPECT_TRUE(reader.at_end());
}

TEST(FieldReader, ReadsEveryByteWithoutFaultingOtherThanPastTheEnd) {
  std::string bytes;
  for (int round = 0; round < 4; ++round) {
    // 37 is odd, so its multiples modulo 256 run through the 256 byte values once in each round,
    // in the order 0, 37, 74 and so on. The round moves the starting value: 0, 11, 22, 33.
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>((b * 37 + round * 11) % 256));
  }
  for (const bool as_numbers : {false, true}) {
    SCOPED_TRACE(as_numbers ? "numbers" : "texts");
    auto reader = FieldReader::from_bytes(bytes);
    int fields = 0;
    // The limit turns a reader that stops advancing into a failure instead of an endless loop;
    // 1024 bytes cannot hold that many fields.
    while (!reader.at_end() && fields < 100000) {
      try {
        if (as_numbers) {
          (void)reader.read_number();
        } else {
          (void)reader.read_text();
        }
      } catch (const Fault& f) {
        EXPECT_TRUE(f.number() == ErrorNumber::input_past_end || f.number() == ErrorNumber::overflow);
      }
      // Counted after a fault too, so that a reader throwing forever at one place also reaches the
      // limit.
      ++fields;
    }
    EXPECT_LT(fields, 100000);
  }
}

TEST(FieldReader, ReadsAFileOfAMillionRecordsInPieces) {
  TempFolder dir;
  const auto path = dir.path() / "VAL.FS";
  {
    // The inner block closes the stream, which writes out its buffer before the reader opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 1000000; ++i) out << ' ' << i % 300 << "          12-21-1994\r\n";
  }
  FieldReader reader(path);
  long records = 0;
  double sum = 0.0;
  while (!reader.at_end()) {
    sum += reader.read_number();
    // ASSERT and not EXPECT: one wrong date ends the test instead of being reported up to a
    // million times.
    ASSERT_EQ(reader.read_text(), "12-21-1994");
    ++records;
  }
  EXPECT_EQ(records, 1000000);
  // The numbers 0 to 299 add up to 44,850. A million records are 3333 full rounds (149,485,050)
  // and then 0 to 99 (4950), together 149,490,000, which a double holds exactly.
  EXPECT_EQ(sum, 149490000.0);
}

// A name that is not there is file not found; one that is there but is no
// file (a folder, a FIFO) is never taken for that.
TEST(FieldReader, OpeningWhatIsNotAFileIsNeverFileNotFound) {
  TempFolder dir;
  std::filesystem::create_directory(dir.path() / "WOLF");
  // Nobody writes to this FIFO. A plain blocking open for reading would wait for a writer, so a
  // reader that tried one would hang here.
  ASSERT_EQ(::mkfifo((dir.path() / "VAL.FS").c_str(), 0600), 0);
  // A missing parent folder ("none/x") must give the same fault as a missing file.
  const std::pair<std::filesystem::path, ErrorNumber> cases[] = {
      {dir.path() / "none", ErrorNumber::file_not_found},
      {dir.path() / "none" / "x", ErrorNumber::file_not_found},
      {dir.path() / "WOLF", ErrorNumber::path_file_access_error},
      {dir.path() / "VAL.FS", ErrorNumber::path_file_access_error},
  };
  for (const auto& [path, number] : cases) {
    SCOPED_TRACE(path.string());
    try {
      FieldReader reader(path);
      ADD_FAILURE() << "opened";
    } catch (const Fault& f) {
      EXPECT_EQ(f.number(), number);
    }
  }
}

TEST(FieldReader, OpensANameWithoutCase) {
  TempFolder dir;
  // Stored in lower case and asked for in capitals. The last check asks the same folder for a name
  // it lacks in any case.
  dir.write("wolf", "\"F72\",\"01-02-1995\"\r\n");
  auto reader = open_field_reader(dir.path(), "WOLF");
  EXPECT_EQ(reader.read_text(), "F72");
  EXPECT_EQ(reader.read_text(), "01-02-1995");
  EXPECT_THROW(open_field_reader(dir.path(), "VAL.FS"), Fault);
}

}  // namespace
}  // namespace soltraza::files
