// fotcalc: the mean optimum working frequency of one ionospheric hop, from
// the layer, the season, day or night and the path length.
#include "fotcalc/fotcalc.h"

#include <cmath>
#include <string>

#include "common/console/console.h"
#include "common/text/checked_arithmetic.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"

namespace soltraza::fotcalc {

namespace {
using console::Console;
using text::cp;

// The answers and results of one calculation; each pass starts from a fresh one.
struct Calculation {
  std::string layer;
  std::string season;
  std::string daynight;
  float distance_km = 0.0f;
  float height_km = 0.0f;
  bool improbable = false;
  float factor_mhz = 0.0f;
  float d2 = 0.0f;
  float h2 = 0.0f;
  float q = 0.0f;
  float fot_mhz = 0.0f;
};

void ask_questions(Console& con, Calculation& calc) {
  con.print_line();
  con.locate(std::nullopt, 11);
  calc.layer = con.input_line(cp("SELECCIONA LA CAPA IONOSFERICA PARA REBOTE (E-F-F1-F2)"));
  con.print_line();
  con.locate(std::nullopt, 16);
  calc.season = con.input_line(cp("ESTACION DEL AÑO VERANO O INVIERNO  (V/I)"));
  con.print_line();
  con.locate(std::nullopt, 20);
  calc.daynight = con.input_line(cp("EN EL LUGAR ES DIA O NOCHE (D/N)"));
  con.print_line();
  con.locate(std::nullopt, 20);
  calc.distance_km = con.input_number(cp("DISTANCIA EN KILOMETROS  =>6000 "));
}

// The layer height for the answers; the rows exclude each other. F1 and F2
// do not exist at night: the calculation is improbable and has no height.
void select_height(Calculation& calc) {
  const auto& l = calc.layer;
  const auto& s = calc.season;
  const auto& d = calc.daynight;
  if (l == "E" && d == "D") calc.height_km = 150.0f;
  if (l == "E" && d == "N") calc.height_km = 125.0f;
  if (l == "F" && s == "I" && d == "D") calc.height_km = 225.0f;
  if (l == "F" && d == "N") calc.height_km = 320.0f;
  if (l == "F1" && s == "I" && d == "D") calc.height_km = 250.0f;
  if (l == "F1" && s == "V" && d == "D") calc.height_km = 275.0f;
  if (l == "F2" && s == "V" && d == "D") calc.height_km = 410.0f;
  if (l == "F2" && s == "I" && d == "D") calc.height_km = 290.0f;
  if ((l == "F1" || l == "F2") && d == "N") calc.improbable = true;
}

// The secant law on a flat layer reached at half the distance, a step at a
// time, so that a step that overflows is skipped and the next ones go on.
void compute_optimum_frequency(Console& con, Calculation& calc) {
  con.step([&] { calc.d2 = finite(calc.distance_km * calc.distance_km); });
  con.step([&] { calc.h2 = finite(calc.height_km * calc.height_km); });
  con.step([&] { calc.q = finite(calc.d2 / calc.h2 * 0.25f + 1.0f); });
  con.step([&] { calc.fot_mhz = finite(std::sqrt(calc.q) * 4.5f); });
}

// One calculation; returns false when the user asks to end.
bool calculate(Console& con) {
  // Reset.
  con.hide_key_line();
  Calculation calc;
  con.cls();

  // Title.
  con.locate(3, 12);
  con.color(15);
  con.print_line(cp("CALCULO DE LA FRECUENCIA OPTIMA MEDIA HASTA 6.000 KMS."));
  con.color(7);
  con.locate(7);

  ask_questions(con, calc);

  // Height of the layer.
  select_height(calc);
  if (calc.height_km == 0.0f) {
    con.beep();
    calc.height_km = 225.0f;
  }
  if (calc.improbable) {
    con.locate(19, 45);
    con.print_line(cp("CAPA IMPROBABLE"));
  }
  calc.factor_mhz = 4.5f;

  if (calc.improbable) {
    con.locate(20, 45);
    con.print_line(cp("REINTRODUCIR DATOS"));
    con.locate(22, 45);
    con.input_line(cp("< pulsa ENTER para continuar >"), false);
    return true;
  }

  // Result.
  compute_optimum_frequency(con, calc);
  con.print_line();
  con.color(15);
  con.locate(std::nullopt, 20);
  con.print_line(cp("FOT MEDIA =") + text::plain_number(text::truncate_one_decimal(calc.fot_mhz)) +
                 cp(" --  POR CAPA  --  ") + calc.layer);

  // Closing question.
  con.color(7);
  con.print_line();
  con.locate(21, 45);
  const auto answer = con.input_line(cp("QUIERES OTRO CALCULO  ¿(S/N)"));
  if (answer == "N" || answer == "n") {
    con.cls();
    return false;
  }
  return true;
}
}  // namespace

void run(Console& con) {
  while (calculate(con)) {
  }
}

}  // namespace soltraza::fotcalc
