// The listing of sfilog with its pager, run in this process on a headless
// display. F1 turns the pager on while the program reads and lists the log;
// the headless key script reaches the program only when it asks for a key,
// the first time after the listing, so here the pager is set directly (the
// terminal test types F1 during the listing).
#include <gtest/gtest.h>

#include <string>

#include "common/console/console.h"
#include "common/testing/in_process_console.h"
#include "common/text/cp437.h"
#include "fluxlog/sfilog.h"

namespace soltraza::sfilog {
namespace {

class SfilogListing : public ::soltraza::testing::InProcessConsole {
 protected:
  std::string row(int r) {
    std::string out;
    for (int c = 1; c <= screen_.columns(); ++c) out += static_cast<char>(screen_.char_at(r, c));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return text::cp437_to_utf8(out);
  }
};

const std::string pause_line = "                  Pulsa < RETURN > para continuar ..........";
const std::string heading = std::string(20, ' ') + "AÑADIR NUEVOS VALORES DE FLUJO SOLAR";

TEST_F(SfilogListing, WithThePagerOnOnePauseComesAfterTheListBeforeTheHeading) {
  for (const long records : {3L, 20L, 25L}) {
    SCOPED_TRACE(records);
    start("\n");
    LogSession s;
    for (long i = 1; i <= records; ++i) s.log.add(100.0f + static_cast<float>(i), "12-21-1994");
    s.pager = true;
    console::Console& con = *console_;
    con.cls();
    list_log(con, s);
    const int listed = static_cast<int>(std::min(records, 20L));
    // The pause stands on the row after the list and waited for its line;
    // with a full list the window has scrolled by one row.
    const int shift = listed == 20 ? 1 : 0;
    EXPECT_EQ(row(listed + 1 - shift), pause_line);
    EXPECT_EQ(row(listed + 2 - shift), "");
    EXPECT_EQ(row(listed + 3 - shift), heading);
    EXPECT_EQ(s.pager_lines, 0);
  }
}

TEST_F(SfilogListing, WithThePagerOffTheHeadingFollowsTheList) {
  start("");
  LogSession s;
  for (long i = 1; i <= 3; ++i) s.log.add(100.0f, "d");
  list_log(*console_, s);
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), heading);
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(console_->cursor_row(), 7);
}

TEST_F(SfilogListing, F1AndF2TurnThePagerOnAndOff) {
  start("<F1>x\n<F2>y\n");
  LogSession s;
  start_up(*console_, s);
  EXPECT_FALSE(s.pager);
  console_->input_line();
  EXPECT_TRUE(s.pager);
  console_->input_line();
  EXPECT_FALSE(s.pager);
  console_->clear_traps();
}

}  // namespace
}  // namespace soltraza::sfilog
