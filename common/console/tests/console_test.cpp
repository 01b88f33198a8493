// The console's behaviours at the edges, driven by a key script in the
// headless display in this process.
#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/testing/in_process_console.h"
#include "common/text/cp437.h"

namespace soltraza::console {
namespace {

// Plays key scripts into a console on the headless display and checks the cells, values and Faults
// that come out at the edges of wrapping, scrolling, line input, event traps and the clock. Each
// test hands its script to start before it uses console_. Printed output goes in through the
// console and is read back from screen_, with row_text turning a stretch of a row into a string.
class ConsoleTest : public ::soltraza::testing::InProcessConsole {
 protected:
  // A negative count reads to the end of the row: from 71 on an 80-column screen gives 80 - 71 + 1
  // = 10 cells.
  std::string row_text(int row, int from = 1, int count = -1) {
    if (count < 0) count = screen_.columns() - from + 1;
    std::string out;
    for (int c = from; c < from + count; ++c) out += static_cast<char>(screen_.char_at(row, c));
    return out;
  }
};

TEST_F(ConsoleTest, LastColumnLeavesAPendingWrap) {
  start("");
  Console& con = *console_;
  con.locate(3, 71);
  // The wrap after column 80 is held back, so the line end moves down one row, to row 4, and not
  // two.
  con.print_line("0123456789");  // ends exactly in column 80
  con.print("next");
  EXPECT_EQ(row_text(3, 71, 10), "0123456789");
  EXPECT_EQ(row_text(4, 1, 4), "next");
  con.locate(5, 78);
  con.print("abcde");  // wraps to the next row
  EXPECT_EQ(row_text(6, 1, 2), "de");
}

TEST_F(ConsoleTest, TextWindowScrollsRowsOneToTwentyFour) {
  start("");
  Console& con = *console_;
  con.locate(25, 1);
  con.print("key line");
  con.locate(1, 1);
  for (int i = 1; i <= 25; ++i) con.print_line("line " + std::to_string(i));
  EXPECT_EQ(row_text(1, 1, 6), "line 3");
  EXPECT_EQ(row_text(23, 1, 7), "line 25");
  EXPECT_EQ(row_text(25, 1, 8), "key line");
  EXPECT_THROW(con.locate(26, 1), Fault);
  EXPECT_THROW(con.locate(1, 81), Fault);
}

TEST_F(ConsoleTest, ColoursAndFortyColumns) {
  start("");
  Console& con = *console_;
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  } cases[] = {{15, 0, 0x0F}, {0, 7, 0x70}, {14, 15, 0x7E}, {7, 10, 0x27}, {20, 1, 0x94}};
  int column = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.foreground * 100 + c.background);
    // Background 10 keeps its low three bits, 2, giving 0x27; foreground 20 is 16 + 4, so blink
    // sets the top bit: 0x80 + 0x10 + 4 = 0x94.
    con.color(c.foreground, c.background);
    con.locate(2, column);
    con.print("x");
    EXPECT_EQ(screen_.attribute_at(2, column), c.attribute);
    ++column;
  }
  con.text_mode(40);
  EXPECT_EQ(screen_.columns(), 40);
  con.locate(1, 38);
  con.print("abcd");
  EXPECT_EQ(row_text(2, 1, 1), "d");
  EXPECT_THROW(con.locate(1, 41), Fault);
}

TEST_F(ConsoleTest, LineInputKeepsAtMost255AndIgnoresControlKeys) {
  start(std::string(300, 'a') + "\nab<BS>c<Tab>d\n");
  Console& con = *console_;
  // The 45 characters over the limit are dropped, not left for the next read, which starts at
  // "ab".
  EXPECT_EQ(con.input_line("", false).size(), 255u);
  EXPECT_EQ(con.input_line("", false), "acd");
}

TEST_F(ConsoleTest, RefusedNumberAskedAgainInPlace) {
  start("12x\n-3.5\n");
  Console& con = *console_;
  for (int row : {10, 11}) {  // a frame beside the question
    con.locate(row, 40);
    con.print("|");
  }
  con.locate(10, 20);
  EXPECT_EQ(con.input_number("VALOR"), -3.5f);
  EXPECT_EQ(row_text(10, 20, 12), "VALOR? -3.5 ");
  EXPECT_EQ(row_text(11, 1, 15), "               ");  // the message is gone once answered
  EXPECT_EQ(row_text(10, 40, 1), "|");                // and the frame stays whole
  EXPECT_EQ(row_text(11, 40, 1), "|");
}

TEST_F(ConsoleTest, RefusedNumberOnTheLastRowIsAskedAgainWhereTheScrollMovedIt) {
  start("abc\n7\n");
  Console& con = *console_;
  con.locate(24, 1);
  EXPECT_EQ(con.input_number("FLUJO SOLAR: "), 7.0f);
  // The two blanks after the 7 show that the rest of the refused "abc" was erased.
  EXPECT_EQ(row_text(23, 1, 18), "FLUJO SOLAR: ? 7  ");
  EXPECT_EQ(row_text(24, 1, 15), "               ");
}

TEST_F(ConsoleTest, EventsWaitForAStepBoundaryOutsideLineInput) {
  start("<F1>ab\n<F1><F2>");
  Console& con = *console_;
  int f1 = 0, f2 = 0;
  con.on_key(EventKey::f1, [&] { ++f1; });
  con.on_key(EventKey::f2, [&] { ++f2; });
  con.key_trap(EventKey::f1, TrapState::on);
  con.key_trap(EventKey::f2, TrapState::stopped);
  EXPECT_EQ(con.input_line("", false), "ab");  // F1 inside the input is held
  EXPECT_EQ(f1, 1);                            // and taken once it ends
  while (f1 < 2) con.inkey();
  // Takes one more key, because the loop above ends as soon as the second F1 has been handled.
  con.inkey();       // F2 comes in while its trap is stopped
  EXPECT_EQ(f2, 0);  // stopped: remembered
  con.key_trap(EventKey::f2, TrapState::on);
  con.boundary();
  EXPECT_EQ(f2, 1);
}

TEST_F(ConsoleTest, ProgramClockMovesOnlyForAcceptedTimes) {
  start("");
  Console& con = *console_;
  struct Case {
    const char* text;
    bool accepted;
    const char* time;
  } cases[] = {{"14", true, "14:00:00"},  {"08:30", true, "08:30:00"},  {"23:59:59", true, "23:59:59"},
               {"24", false, "23:59:59"}, {"12:60", false, "23:59:59"}, {"", false, "23:59:59"},
               {"abc", false, "23:59:59"}};
  // The order of the cases matters: each refused text must leave the 23:59:59 set by the last
  // accepted one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(con.set_time(c.text), c.accepted);
    EXPECT_EQ(con.time_text(), c.time);
  }
  EXPECT_EQ(con.date_text(), "12-21-1994");
  // The display's clock still reads its starting time, so set_time moved only the console's
  // offset.
  EXPECT_EQ(display_->now(), *display::parse_clock_text("12-21-1994 10:00:00"));
}

TEST_F(ConsoleTest, ShellCannotStartHeadlessAndIsAFault) {
  start("");
  EXPECT_THROW(console_->run_command(""), Fault);
}

}  // namespace
}  // namespace soltraza::console
