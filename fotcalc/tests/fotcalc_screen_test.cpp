// fotcalc end to end in the headless display: prompts, results, beeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "common/testing/checks.h"
#include "common/testing/headless_run.h"

namespace soltraza {
namespace {

using testing::Dump;
using testing::HeadlessSession;
using testing::trimmed;

// Exactly 54 characters, the length the tests read from row 3, column 12; a longer or shorter
// title needs those reads changed too.
const std::string title = "CALCULO DE LA FRECUENCIA OPTIMA MEDIA HASTA 6.000 KMS.";

TEST(FotcalcScreen, QuestionsAndResultStandAtTheirRowsAndColumns) {
  HeadlessSession session("fotcalc");
  // The dump stands before the N, so it captures the closing question still unanswered; after the
  // N the screen would already be cleared.
  ASSERT_EQ(session.run("E\nV\nD\n2000\n<dump result>N\n"), 0) << session.error_output();
  const Dump d = session.dump("result");
  ASSERT_TRUE(d.present());
  EXPECT_EQ(d.mode(), "text80");
  EXPECT_EQ(d.beeps(), 0);
  EXPECT_EQ(d.at(3, 12, 54), title);
  EXPECT_EQ(d.attribute(3, 12), 0x0F);
  // trimmed keeps the leading blanks, so the ten spaces pin the question to column 11, the cell
  // whose attribute is checked below. The last letter is the echoed answer.
  EXPECT_EQ(trimmed(d.row(8)), std::string(10, ' ') + "SELECCIONA LA CAPA IONOSFERICA PARA REBOTE (E-F-F1-F2)? E");
  EXPECT_EQ(trimmed(d.row(10)), std::string(15, ' ') + "ESTACION DEL AÑO VERANO O INVIERNO  (V/I)? V");
  EXPECT_EQ(trimmed(d.row(12)), std::string(19, ' ') + "EN EL LUGAR ES DIA O NOCHE (D/N)? D");
  EXPECT_EQ(trimmed(d.row(14)), std::string(19, ' ') + "DISTANCIA EN KILOMETROS  =>6000 ? 2000");
  EXPECT_EQ(trimmed(d.row(16)), std::string(19, ' ') + "FOT MEDIA = 30.3  --  POR CAPA  --  E");
  EXPECT_EQ(d.attribute(16, 20), 0x0F);
  EXPECT_EQ(d.attribute(8, 11), 0x07);
  // Thirty cells from column 45 end at column 74 with the question's trailing blank, which leaves
  // the waiting cursor at column 75.
  EXPECT_EQ(d.at(21, 45, 30), "QUIERES OTRO CALCULO  ¿(S/N)? ");
  EXPECT_EQ(d.cursor(), "21,75");

  // "N" ends the program with the screen cleared.
  const Dump end = session.final_dump();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmed(end.row(r)), "") << "row " << r;
}

TEST(FotcalcScreen, ResultsOfTheHeightTable) {
  struct Case {
    const char* answers;
    const char* result;
    int beeps;
  };
  // A beep does not stop the calculation: F in summer by day at 1000 beeps once and still gives
  // the 10.9 of winter. Distances outside the prompt's range are accepted: -6000 gives the same
  // 33.2 as 6000. The layer is shown as typed, so f2 stays in lower case.
  const Case cases[] = {
      {"E\nV\nD\n2000\n", "FOT MEDIA = 30.3  --  POR CAPA  --  E", 0},
      {"F\nI\nD\n1000\n", "FOT MEDIA = 10.9  --  POR CAPA  --  F", 0},
      {"E\nI\nN\n500\n", "FOT MEDIA = 10  --  POR CAPA  --  E", 0},
      {"F2\nV\nD\n6000\n", "FOT MEDIA = 33.2  --  POR CAPA  --  F2", 0},
      {"F1\nV\nD\n0\n", "FOT MEDIA = 4.5  --  POR CAPA  --  F1", 0},
      {"F\nV\nN\n\n", "FOT MEDIA = 4.5  --  POR CAPA  --  F", 0},
      {"F\nV\nD\n1000\n", "FOT MEDIA = 10.9  --  POR CAPA  --  F", 1},
      {"f2\nV\nD\n1000\n", "FOT MEDIA = 10.9  --  POR CAPA  --  f2", 1},
      {"F2\nV\nD\n-6000\n", "FOT MEDIA = 33.2  --  POR CAPA  --  F2", 0},
      {"E\nV\nD\n20000\n", "FOT MEDIA = 300  --  POR CAPA  --  E", 0},
      // The square of the distance overflows: that step is skipped, the rest go on.
      {"E\nV\nD\n1e20\n", "FOT MEDIA = 4.5  --  POR CAPA  --  E", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    HeadlessSession session("fotcalc");
    // The script runs out of keys at the closing question, and that still counts as a normal end,
    // 0. ASSERT_EQ leaves the whole test when it fails, so the later cases are then not tried.
    ASSERT_EQ(session.run(std::string(c.answers) + "<dump result>"), 0) << session.error_output();
    const Dump d = session.dump("result");
    EXPECT_EQ(trimmed(d.row(16)), std::string(19, ' ') + c.result);
    EXPECT_EQ(d.beeps(), c.beeps);
  }
}

TEST(FotcalcScreen, ImprobableLayerPausesAndStartsAgainCleared) {
  HeadlessSession session("fotcalc");
  // The line end between the two dumps is the ENTER that leaves the pause.
  ASSERT_EQ(session.run("F2\nI\nN\n100\n<dump pause>\n<dump again>"), 0);
  const Dump pause = session.dump("pause");
  EXPECT_EQ(pause.beeps(), 1);
  EXPECT_EQ(pause.at(19, 45, 15), "CAPA IMPROBABLE");
  EXPECT_EQ(pause.at(20, 45, 18), "REINTRODUCIR DATOS");
  EXPECT_EQ(pause.at(22, 45, 31), "< pulsa ENTER para continuar > ");
  EXPECT_EQ(pause.cursor(), "22,75");
  EXPECT_EQ(trimmed(pause.row(16)), "");

  const Dump again = session.dump("again");
  EXPECT_EQ(again.at(3, 12, 54), title);
  EXPECT_EQ(trimmed(again.row(8)), std::string(10, ' ') + "SELECCIONA LA CAPA IONOSFERICA PARA REBOTE (E-F-F1-F2)?");
  // Rows 10 to 14 held the old answers and rows 19, 20 and 22 the pause message; a new round that
  // only printed over them would leave remains here.
  for (int r : {10, 12, 14, 16, 19, 20, 22}) EXPECT_EQ(trimmed(again.row(r)), "") << "row " << r;
}

TEST(FotcalcScreen, OnlyNEndsAtTheClosingQuestion) {
  // "no" is in the list because the whole answer counts, not its first letter; an empty answer
  // goes round again like S.
  for (const char* answer : {"S", "", "no", "N", "n"}) {
    SCOPED_TRACE(answer);
    HeadlessSession session("fotcalc");
    ASSERT_EQ(session.run(std::string("E\nV\nD\n2000\n") + answer + "\n<dump next>"), 0);
    const bool ends = std::string(answer) == "N" || std::string(answer) == "n";
    const Dump next = session.dump("next");
    // Once the program has ended, the script's dump is not taken, so its absence is the sign of
    // the end.
    EXPECT_EQ(next.present(), !ends);
    if (!ends) {
      EXPECT_EQ(next.at(3, 12, 54), title);
      EXPECT_EQ(trimmed(next.row(16)), "");
    }
  }
}

TEST(FotcalcScreen, NonNumericDistanceIsAskedAgainInPlace) {
  HeadlessSession session("fotcalc");
  ASSERT_EQ(session.run("E\nV\nD\nlejos\n<dump refused>2000\n<dump result>"), 0);
  const Dump refused = session.dump("refused");
  EXPECT_EQ(trimmed(refused.row(14)), std::string(19, ' ') + "DISTANCIA EN KILOMETROS  =>6000 ?");
  EXPECT_EQ(refused.at(15, 1, 15), "?Repita el dato");
  // The question fills columns 20 to 52 and a blank follows at 53, so 54 is where the first
  // character of the new answer goes.
  EXPECT_EQ(refused.cursor(), "14,54");
  EXPECT_EQ(refused.beeps(), 0);
  const Dump result = session.dump("result");
  EXPECT_EQ(trimmed(result.row(16)), std::string(19, ' ') + "FOT MEDIA = 30.3  --  POR CAPA  --  E");
}

TEST(FotcalcScreen, ResultScreenMatchesGolden) {
  HeadlessSession session("fotcalc");
  ASSERT_EQ(session.run("E\nV\nD\n2000\n<dump result>"), 0);
  EXPECT_EQ(testing::compare_golden(session.dump_file("result.txt"),
                                    std::string(SOLTRAZA_SOURCE_DIR) + "/fotcalc/tests/golden/e_day_2000.txt"),
            "");
}

TEST(FotcalcScreen, MalformedScriptStopsBeforeTheProgramStarts) {
  HeadlessSession session("fotcalc");
  EXPECT_EQ(session.run("E\nV<F99>\n"), 2);
  // V is column 1 of the script's second line, so the unknown key begins at column 2.
  EXPECT_NE(session.error_output().find("línea 2, columna 2"), std::string::npos) << session.error_output();
  EXPECT_FALSE(session.final_dump().present());
}

TEST(FotcalcScreen, MalformedSettingStopsWithOneLine) {
  const std::map<std::string, std::string> settings[] = {
      {{"SOLTRAZA_DISPLAY", "teletype"}},
      // A value with a line end in it is still told on one line.
      {{"SOLTRAZA_DISPLAY", "tele\ntype"}},
      {{"SOLTRAZA_CLOCK", "yesterday"}},
      {{"SOLTRAZA_CLOCK", "13-01-1994 10:00:00"}},
      // Years the clock cannot hold (9999 would come out as 1816).
      {{"SOLTRAZA_CLOCK", "12-21-9999 10:00:00"}},
      {{"SOLTRAZA_CLOCK", "12-31-1677 23:59:59"}},
      {{"SOLTRAZA_CLOCK", "01-01-2262 00:00:00"}},
      {{"SOLTRAZA_DUMP", "/proc/no-such-folder/dumps"}},
      // The working folder itself as the key script.
      {{"SOLTRAZA_KEYS", "."}},
  };
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.begin()->second);
    HeadlessSession session("fotcalc");
    // The clock argument is valid, so only the setting can cause the 2; in the SOLTRAZA_CLOCK
    // cases the setting has to win over the argument.
    EXPECT_EQ(session.run("E\n", "12-21-1994 10:00:00", setting), 2);
    const std::string& message = session.error_output();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find(setting.begin()->first), std::string::npos) << message;
  }
}

TEST(FotcalcScreen, TheClockTakesTheFirstAndLastYearsItCanHold) {
  // Each time is one second inside a case refused above, 12-31-1677 23:59:59 and 01-01-2262
  // 00:00:00, so together they fix both edges of the range.
  for (const char* clock : {"01-01-1678 00:00:00", "12-31-2261 23:59:59"}) {
    SCOPED_TRACE(clock);
    HeadlessSession session("fotcalc");
    EXPECT_EQ(session.run("E\n", clock), 0) << session.error_output();
  }
}

}  // namespace
}  // namespace soltraza
