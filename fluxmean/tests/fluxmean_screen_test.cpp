// fluxmean end to end in the headless display: the day prompts, the refusal
// of a low flux, the results block, the closing prompt and the file WOLF.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/testing/checks.h"
#include "common/testing/headless_run.h"
#include "common/testing/tmux_pane.h"
#include "propagation/wolf_file.h"

namespace soltraza {
namespace {

using testing::Dump;
using testing::HeadlessSession;
using testing::trimmed;

// The prompt line of day n with its answer, as it stands on the screen.
std::string day_line(int day, const std::string& answer) {
  return trimmed(std::string(10, ' ') + "DIA   " + std::to_string(day) + " :   ? " + answer);
}

const std::string closing_prompt = "<M> REINICIALIZA <RET> GRABAR Y SALIR? ";

TEST(FluxmeanScreen, EntryScreenWithItsDayCounterAndTheRefusedLowFlux) {
  HeadlessSession session("fluxmean");
  ASSERT_EQ(session.run("150\n63.9\n<dump refused>151\n<dump entry>\n"), 0) << session.error_output();
  const Dump refused = session.dump("refused");
  ASSERT_TRUE(refused.present());
  EXPECT_EQ(refused.mode(), "text40");
  EXPECT_EQ(refused.beeps(), 1);
  EXPECT_EQ(refused.row(1), "       FLUJO SOLAR y Nº DE WOLF         ");
  EXPECT_EQ(trimmed(refused.row(2)), "  INTRODUCE EL FLUJO SOLAR ( =>64 )");
  EXPECT_EQ(trimmed(refused.row(3)), "");
  EXPECT_EQ(trimmed(refused.row(4)), day_line(1, "150"));
  // The refused line stays; the same day is asked again on the next line.
  EXPECT_EQ(trimmed(refused.row(5)), day_line(2, "63.9"));
  EXPECT_EQ(refused.row(6), std::string(10, ' ') + "DIA   2 :   ? " + std::string(16, ' '));
  EXPECT_EQ(refused.cursor(), "6,25");

  const Dump entry = session.dump("entry");
  EXPECT_EQ(trimmed(entry.row(6)), day_line(2, "151"));
  EXPECT_EQ(trimmed(entry.row(7)), trimmed(day_line(3, "")));
  EXPECT_EQ(entry.beeps(), 1);
}

TEST(FluxmeanScreen, ResultsBlockAtItsRowsAndWolfWrittenBare) {
  HeadlessSession session("fluxmean");
  ASSERT_EQ(session.run("150\n151\n\n<dump results>\n"), 0) << session.error_output();
  const Dump d = session.dump("results");
  const std::pair<int, std::string> rows[] = {
      {8, std::string(15, ' ') + "FLUJO SOLAR"},
      {9, std::string(11, ' ') + "MEDIA       150.5"},
      {10, std::string(11, ' ') + "DESVIACION  .5"},
      {11, ""},
      {12, ""},
      {13, std::string(15, ' ') + "Nº DE WOLF"},
      {14, std::string(11, ' ') + "MEDIA       105.5"},
      {15, std::string(11, ' ') + "DESVIACION  .5"},
      {16, ""},
      {22, trimmed(closing_prompt)},
  };
  for (const auto& [r, text] : rows) {
    SCOPED_TRACE(r);
    EXPECT_EQ(trimmed(d.row(r)), text);
  }
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(trimmed(d.row(r)), "") << "row " << r;
  EXPECT_EQ(d.at(22, 1, 39), closing_prompt);
  EXPECT_EQ(d.cursor(), "22,40");
  EXPECT_EQ(d.beeps(), 0);
  // A mean of 150.5 rounds half away from zero.
  EXPECT_EQ(session.file("WOLF"), "F151,12-21-1994\r\n");
  EXPECT_EQ(session.final_dump().beeps(), 0);
}

TEST(FluxmeanScreen, MeansDeviationsAndWhetherWolfIsWritten) {
  struct Case {
    const char* keys;
    const char* flux_mean;
    const char* flux_dev;
    const char* wolf_mean;  // nullptr: free mode, no Wolf block
    const char* wolf_dev;
    const char* wolf_file;  // nullptr: not written
    int beeps;
  };
  const Case cases[] = {
      {"100\n100\n100\n\n", "MEDIA       100", "DESVIACION  0", "MEDIA       47", "DESVIACION  0",
       "F100,01-02-1995\r\n", 0},
      {"64\n\n", "MEDIA       64", "DESVIACION  0", "MEDIA       .3", "DESVIACION  0", nullptr, 1},
      {"<F1>10\n20\n\n", "MEDIA       15", "DESVIACION  5", nullptr, nullptr, nullptr, 1},
      {"\n", "MEDIA       0", "DESVIACION  0", "MEDIA       0", "DESVIACION  0", nullptr, 1},
      // A Wolf mean of exactly one half is written, just under is not.
      {"64.11422\n\n", "MEDIA       64.1", "DESVIACION  0", "MEDIA       .5", "DESVIACION  0", "F64,01-02-1995\r\n", 0},
      {"64.11\n\n", "MEDIA       64.1", "DESVIACION  0", "MEDIA       .4", "DESVIACION  0", nullptr, 1},
      // Free mode refuses nothing and reads a text that is no number as 0.
      {"<F1>abc\n300\n\n", "MEDIA       150", "DESVIACION  150", nullptr, nullptr, "F150,01-02-1995\r\n", 0},
      // Below about -85.1 a value has no Wolf number: the previous one is counted again.
      {"<F1>150\n-100\n\n", "MEDIA       25", "DESVIACION  125", nullptr, nullptr, "F25,01-02-1995\r\n", 0},
      // A number beyond single precision is refused in either mode, never counted as the day before.
      {"100\n1e99\n200\n\n", "MEDIA       150", "DESVIACION  50", "MEDIA       102", "DESVIACION  54.9",
       "F150,01-02-1995\r\n", 1},
      {"<F1>100\n1e99\n200\n\n", "MEDIA       150", "DESVIACION  50", nullptr, nullptr, "F150,01-02-1995\r\n", 1},
      // A mean too large to show leaves its label alone, the rows in their places.
      {"<F1>-1e38\n\n", "MEDIA", "DESVIACION  0", nullptr, nullptr, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessSession session("fluxmean");
    ASSERT_EQ(session.run(std::string(c.keys) + "<dump results>\n", "01-02-1995 08:00:00"), 0)
        << session.error_output();
    const Dump d = session.dump("results");
    const bool flux_mode = c.wolf_mean != nullptr;
    const int first = flux_mode ? 9 : 8;
    EXPECT_EQ(trimmed(d.row(8)), flux_mode ? std::string(15, ' ') + "FLUJO SOLAR" : trimmed(d.row(8)));
    EXPECT_EQ(trimmed(d.row(first)), std::string(11, ' ') + c.flux_mean);
    EXPECT_EQ(trimmed(d.row(first + 1)), std::string(11, ' ') + c.flux_dev);
    if (flux_mode) {
      EXPECT_EQ(trimmed(d.row(14)), std::string(11, ' ') + c.wolf_mean);
      EXPECT_EQ(trimmed(d.row(15)), std::string(11, ' ') + c.wolf_dev);
    } else {
      for (int r = 10; r <= 21; ++r) EXPECT_EQ(trimmed(d.row(r)), "") << "row " << r;
    }
    EXPECT_EQ(session.has_file("WOLF"), c.wolf_file != nullptr);
    if (c.wolf_file) {
      EXPECT_EQ(session.file("WOLF"), c.wolf_file);
    }
    EXPECT_EQ(session.final_dump().beeps(), c.beeps);
  }
}

TEST(FluxmeanScreen, F1AndF2SwitchTheModeDuringEntry) {
  // F1 while the day is asked: 30 is accepted; F2 brings the refusal back.
  HeadlessSession session("fluxmean");
  ASSERT_EQ(session.run("<F1>30\n<dump free>40\n<dump refused><F2>50\n<dump flux>\n"), 0) << session.error_output();
  const Dump free = session.dump("free");
  EXPECT_EQ(free.beeps(), 0);
  EXPECT_EQ(trimmed(free.row(5)), trimmed(day_line(2, "")));
  const Dump refused = session.dump("refused");
  EXPECT_EQ(refused.beeps(), 0);
  EXPECT_EQ(trimmed(refused.row(6)), trimmed(day_line(3, "")));
  const Dump flux = session.dump("flux");
  EXPECT_EQ(flux.beeps(), 1);
  EXPECT_EQ(trimmed(flux.row(6)), day_line(3, "50"));
  EXPECT_EQ(trimmed(flux.row(7)), trimmed(day_line(3, "")));
  // The heading does not change with the mode.
  EXPECT_EQ(trimmed(flux.row(2)), "  INTRODUCE EL FLUJO SOLAR ( =>64 )");
}

TEST(FluxmeanScreen, MRestartsInFluxModeWithDayOne) {
  for (const char* restart : {"M", "m"}) {
    SCOPED_TRACE(restart);
    HeadlessSession session("fluxmean");
    ASSERT_EQ(session.run(std::string("<F1>10\n\n") + restart + "\n<dump again>30\n<dump refused>"), 0)
        << session.error_output();
    const Dump again = session.dump("again");
    EXPECT_EQ(again.mode(), "text40");
    EXPECT_EQ(trimmed(again.row(2)), "  INTRODUCE EL FLUJO SOLAR ( =>64 )");
    EXPECT_EQ(trimmed(again.row(4)), trimmed(day_line(1, "")));
    for (int r = 5; r <= 22; ++r) EXPECT_EQ(trimmed(again.row(r)), "") << "row " << r;
    // Flux mode again: 30 is refused.
    EXPECT_EQ(session.dump("refused").beeps(), 1);
    EXPECT_FALSE(session.has_file("WOLF"));
  }
}

TEST(FluxmeanScreen, AnyOtherClosingAnswerWritesAndEnds) {
  for (const char* answer : {"", "S", "MM", "x"}) {
    SCOPED_TRACE(answer);
    HeadlessSession session("fluxmean");
    session.put_file("wolf", "\"F70\",\"01-01-1994\"\r\n");
    ASSERT_EQ(session.run(std::string("120\n\n") + answer + "\n<dump after>"), 0) << session.error_output();
    EXPECT_FALSE(session.dump("after").present());
    // The existing spelling of the file is kept; the whole line replaced.
    EXPECT_EQ(session.file("wolf"), "F120,12-21-1994\r\n");
    EXPECT_FALSE(session.has_file("WOLF"));
    // What every reader makes of it.
    const auto fields = propagation::read_wolf_fields(session.work_dir());
    EXPECT_EQ(fields.field1, "F120");
    EXPECT_EQ(fields.date, "12-21-1994");
  }
}

TEST(FluxmeanScreen, AFailedWriteOfWolfIsReportedOnTheLastRow) {
  struct Case {
    const char* why;
    const char* keys;
    const char* mean_row;
  };
  const Case cases[] = {
      // A folder of that name: the file cannot be replaced.
      {"folder", "150\n\n\n", "MEDIA       150"},
      // A mean flux beyond whole numbers has no field 1 to write.
      {"no field 1", "1e10\n\n\n", "MEDIA       1E+10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    HeadlessSession session("fluxmean");
    const bool folder = std::string(c.why) == "folder";
    if (folder) {
      std::filesystem::create_directory(session.work_dir() / "WOLF");
    } else {
      session.put_file("WOLF", "F150,12-20-1994\r\n");
    }
    ASSERT_EQ(session.run(c.keys), 0) << session.error_output();
    const Dump end = session.final_dump();
    EXPECT_EQ(end.beeps(), 1);
    EXPECT_EQ(trimmed(end.row(25)), "ERROR: NO SE PUDO GRABAR WOLF");
    EXPECT_EQ(trimmed(end.row(9)), std::string(11, ' ') + c.mean_row);
    // The old WOLF stays as it was; nothing else is left behind but the
    // writers' lock file, when the lock was taken for the write.
    if (folder) {
      EXPECT_TRUE(std::filesystem::is_directory(session.work_dir() / "WOLF"));
    } else {
      EXPECT_EQ(session.file("WOLF"), "F150,12-20-1994\r\n");
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(session.work_dir()))
      names.insert(entry.path().filename().string());
    const std::set<std::string> expected =
        folder ? std::set<std::string>{".soltraza.lock", "WOLF"} : std::set<std::string>{"WOLF"};
    EXPECT_EQ(names, expected);
  }
}

TEST(FluxmeanScreen, ManyDaysScrollTheEntryAndAllCount) {
  std::string keys;
  for (int day = 1; day <= 40; ++day) keys += std::to_string(100 + day % 2) + "\n";
  HeadlessSession session("fluxmean");
  ASSERT_EQ(session.run(keys + "<dump entry>\n<dump results>\n"), 0) << session.error_output();
  const Dump entry = session.dump("entry");
  EXPECT_EQ(trimmed(entry.row(24)), trimmed(day_line(41, "")));
  EXPECT_EQ(trimmed(entry.row(23)), day_line(40, "100"));
  const Dump results = session.dump("results");
  EXPECT_EQ(trimmed(results.row(9)), std::string(11, ' ') + "MEDIA       100.5");
  EXPECT_EQ(trimmed(results.row(10)), std::string(11, ' ') + "DESVIACION  .5");
  EXPECT_EQ(session.file("WOLF"), "F101,12-21-1994\r\n");
}

TEST(FluxmeanTerminal, TheSameScreensInARealTerminal) {
  if (!testing::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  HeadlessSession headless("fluxmean");
  ASSERT_EQ(headless.run("150\n63\n<dump refused><F1>30\n\n<dump results>\n"), 0) << headless.error_output();

  HeadlessSession folder("fluxmean");
  testing::TmuxPane pane(folder.work_dir(), std::string(SOLTRAZA_BIN_DIR) + "/fluxmean",
                         "SOLTRAZA_DISPLAY=terminal SOLTRAZA_CLOCK='12-21-1994 10:00:00'");
  ASSERT_TRUE(pane.wait_for_text("DIA   1 :   ?"));
  pane.keys("150 Enter 63 Enter");
  ASSERT_TRUE(pane.wait_for_text("DIA   2 :   ? 63"));
  // The 40 columns in the middle of the terminal's 80.
  const auto centred = [](const std::string& row) { return row.empty() ? row : std::string(20, ' ') + row; };
  ASSERT_TRUE(pane.wait_for_text(day_line(2, "63") + "\n" + centred(trimmed(day_line(2, "")))));
  const auto entry = pane.rows();
  const Dump refused = headless.dump("refused");
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(entry[static_cast<std::size_t>(r - 1)], centred(trimmed(refused.row(r)))) << "row " << r;

  pane.keys("F1 30 Enter Enter");
  ASSERT_TRUE(pane.wait_for_text("GRABAR Y SALIR?"));
  const auto results = pane.rows();
  const Dump expected = headless.dump("results");
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(results[static_cast<std::size_t>(r - 1)], centred(trimmed(expected.row(r)))) << "row " << r;

  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("pane-done"));
  EXPECT_NE(pane.capture().find("status=0"), std::string::npos);
  EXPECT_EQ(folder.file("WOLF"), headless.file("WOLF"));
  EXPECT_EQ(folder.file("WOLF"), "F90,12-21-1994\r\n");
}

}  // namespace
}  // namespace soltraza
