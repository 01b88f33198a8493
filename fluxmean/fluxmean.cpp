// fluxmean: the mean and the standard deviation of a series of daily solar
// flux values and of their Wolf numbers, handed on to the other programs in
// the file WOLF; with F1 a plain mean-and-deviation calculator.
#include <cmath>
#include <optional>
#include <string>

#include "fluxmean/fluxmean.h"

#include "common/console/console.h"
#include "common/files/writer_lock.h"
#include "common/text/checked_arithmetic.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "propagation/wolf_file.h"

namespace soltraza::fluxmean {

namespace {
using console::Console;
using console::EventKey;
using console::TrapState;
using text::cp;

// Flux mode refuses values below the quiet-sun flux and shows the Wolf
// numbers; free mode takes any series of numbers.
enum class Mode { flux, free };

// The values of one run; the restart key starts again from a fresh one.
struct Run {
  Mode mode = Mode::flux;
  long count = 0;  // the day being asked, then the number of accepted values
  std::string answer;
  float value = 0.0f;
  float wolf = 0.0f;
  float sum_flux = 0.0f, sum_wolf = 0.0f;
  float squares_flux = 0.0f, squares_wolf = 0.0f;
  float mean_flux = 0.0f, mean_wolf = 0.0f;
  float dev_flux = 0.0f, dev_wolf = 0.0f;
  std::string flux_text;
  std::string choice;
};

// The day counter as it prints: a blank, the digits, a blank.
std::string counter_text(long count) {
  std::string text(1, count < 0 ? '-' : ' ');
  text += std::to_string(std::labs(count));
  text += ' ';
  return text;
}

// Mean and deviation lines show the value truncated to one decimal.
std::string one_decimal(float value) { return text::plain_number(finite(text::truncate_one_decimal(value))); }

void start(Console& con, Run& run) {
  con.text_mode(40);
  con.hide_key_line();
  con.on_key(EventKey::f1, [&run] { run.mode = Mode::free; });
  con.on_key(EventKey::f2, [&run] { run.mode = Mode::flux; });
  con.key_trap(EventKey::f1, TrapState::on);
  con.key_trap(EventKey::f2, TrapState::on);
}

void draw_heading(Console& con) {
  con.cls();
  con.locate(1, 8);
  con.print_line(cp("FLUJO SOLAR y Nº DE WOLF"));
  con.print_line(cp("  INTRODUCE EL FLUJO SOLAR ( =>64 )"));
  con.print_line();
}

// Asks for the day's value until one is accepted; false on an empty answer.
bool ask_value(Console& con, Run& run) {
  for (;;) {
    con.locate(std::nullopt, 11);
    con.print("DIA  " + counter_text(run.count) + ":   ");
    run.answer = con.input_line();
    if (run.answer.empty()) return false;
    // A number beyond single precision is no value of the day, in either mode.
    const bool readable = con.step([&] { run.value = text::text_to_number(run.answer); });
    // The quiet sun gives 64: a lower flux is a typing error.
    if (!readable || (run.mode == Mode::flux && run.value < 64.0f)) {
      con.beep();
      continue;
    }
    return true;
  }
}

void enter_values(Console& con, Run& run) {
  for (;;) {
    ++run.count;
    if (!ask_value(con, run)) {
      --run.count;
      return;
    }
    // Below about -85.1 there is no Wolf number: the previous one stays.
    con.step([&] { run.wolf = propagation::wolf_from_flux(run.value); });
    con.step([&] { run.sum_flux = finite(run.sum_flux + run.value); });
    con.step([&] { run.sum_wolf = finite(run.sum_wolf + run.wolf); });
    con.step([&] { run.squares_flux = finite(run.squares_flux + finite(run.value * run.value)); });
    con.step([&] { run.squares_wolf = finite(run.squares_wolf + finite(run.wolf * run.wolf)); });
  }
}

// Population deviation of values with this sum of squares and mean.
float deviation(float squares, float mean, float count) {
  const float spread = finite(finite(mean * mean) * count);
  return square_root(divide(squares - spread, count));
}

void compute_results(Console& con, Run& run) {
  const auto count = static_cast<float>(run.count);
  con.step([&] { run.mean_flux = divide(run.sum_flux, count); });
  con.step([&] { run.mean_wolf = divide(run.sum_wolf, count); });
  con.step([&] { run.dev_flux = deviation(run.squares_flux, run.mean_flux, count); });
  con.step([&] { run.dev_wolf = deviation(run.squares_wolf, run.mean_wolf, count); });
}

// One line of the results at column 12; a value that cannot be shown leaves
// its label alone on the line.
void print_result_line(Console& con, std::string_view label, float value) {
  con.locate(std::nullopt, 12);
  con.print(label);
  con.step([&] { con.print(one_decimal(value)); });
  con.new_line();
}

void print_mean_and_deviation(Console& con, float mean, float dev) {
  print_result_line(con, "MEDIA      ", mean);
  print_result_line(con, "DESVIACION ", dev);
}

void show_results(Console& con, Run& run) {
  con.cls();
  con.locate(8);
  if (run.mode == Mode::flux) {
    con.locate(std::nullopt, 16);
    con.print_line("FLUJO SOLAR");
  }
  print_mean_and_deviation(con, run.mean_flux, run.dev_flux);
  con.print_line();
  con.step([&] { run.flux_text = propagation::flux_field(run.mean_flux); });
  con.print_line();
  if (run.mode == Mode::flux) {
    con.locate(std::nullopt, 16);
    con.print_line(cp("Nº DE WOLF "));
    print_mean_and_deviation(con, run.mean_wolf, run.dev_wolf);
  }
}

// A write that failed leaves the old file; the user is told on the last row,
// long enough to read it before the program ends.
void report_failed_write(Console& con, std::string_view file_name) {
  con.beep();
  con.locate(25, 1);
  con.print("ERROR: NO SE PUDO GRABAR " + std::string(file_name));
  con.pause_ms(Console::message_pause_ms);
}

// WOLF is written with the writers' lock of its folder held, waiting up to
// 10 s (on the console's clock) for another writer to finish. Another still
// at it: nothing is written, the user is told and the run ends with status 1.
void write_wolf(Console& con, const Run& run) {
  std::optional<files::WriterLock> lock;
  const bool locked = con.step(
      [&] { lock = files::take_writer_lock(".", files::writer_lock_wait_ms, [&](int ms) { con.pause_ms(ms); }); });
  if (locked && !lock) {
    con.beep();
    con.locate(25, 1);
    con.print("ERROR: WOLF EN USO POR OTRO PROGRAMA");
    con.pause_ms(Console::message_pause_ms);
    throw console::ProgramEnd{1};
  }
  const bool written =
      locked && con.step([&] { propagation::write_wolf_bare(*lock, ".", run.flux_text, con.date_text()); }, "WOLF");
  if (!written) report_failed_write(con, propagation::wolf_file_name);
}

void leave(Console& con, Run& run) {
  // Half a sunspot is the least activity worth handing on.
  if (run.mean_wolf >= 0.5f) {
    // A mean flux beyond whole numbers has no field 1: the old file stays.
    if (run.flux_text.empty()) {
      report_failed_write(con, propagation::wolf_file_name);
    } else {
      write_wolf(con, run);
    }
  } else {
    con.beep();
  }
}

// One run from the empty screen to the closing prompt; true to start again.
bool run_once(Console& con, Run& run) {
  run = Run{};
  start(con, run);
  draw_heading(con);
  enter_values(con, run);
  compute_results(con, run);
  show_results(con, run);
  con.locate(22, 1);
  run.choice = con.input_line("<M> REINICIALIZA <RET> GRABAR Y SALIR");
  if (run.choice == "M" || run.choice == "m") {
    con.clear_traps();
    return true;
  }
  leave(con, run);
  return false;
}
}  // namespace

void run(Console& con) {
  Run run;
  while (run_once(con, run)) {
  }
  con.clear_traps();
}

}  // namespace soltraza::fluxmean
