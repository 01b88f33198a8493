// sfilog: the log of daily 10.7 cm solar flux values in VAL.FS. Lists the
// latest records, takes new values with their dates, compares the averages
// with the previous ones and hands the eight-day mean on in WOLF and in the
// bulletin C:\JQ\WWV.DAT.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "fluxlog/sfilog.h"

#include "common/console/console.h"
#include "common/files/field_reader.h"
#include "common/files/file_names.h"
#include "common/files/file_ops.h"
#include "common/text/checked_arithmetic.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "fluxlog/flux_log.h"
#include "propagation/wolf_file.h"

namespace soltraza::sfilog {

using console::Console;
using console::EventKey;
using console::TrapState;
using text::cp;

namespace {

float rounded(float value) { return static_cast<float>(text::round_whole(value)); }

// A record number as it prints: a blank, the digits, a blank.
std::string counter_text(long n) {
  std::string text(1, n < 0 ? '-' : ' ');
  text += std::to_string(std::labs(n));
  text += ' ';
  return text;
}

}  // namespace

// ---- Start-up -------------------------------------------------------------

void start_up(Console& con, LogSession& s) {
  con.cls();
  con.hide_key_line();
  con.on_key(EventKey::f1, [&s] { s.pager = true; });
  con.on_key(EventKey::f2, [&s] { s.pager = false; });
  con.key_trap(EventKey::f1, TrapState::on);
  con.key_trap(EventKey::f2, TrapState::on);
}

// The previous value, as the last run left it in WOLF.
void read_previous(Console& con, LogSession& s) {
  con.step([&] {
    auto fields = propagation::read_wolf_fields(".");
    s.prev_field1 = std::move(fields.field1);
    s.prev_date = std::move(fields.date);
  });
  con.step([&] { s.prev_flux = propagation::field_flux(s.prev_field1); });
  con.step([&] { s.prev_wolf = rounded(propagation::wolf_from_flux(s.prev_flux)); });
}

// Reads every record of VAL.FS; false when there is no log yet. A log that
// exists but cannot be read to its end is said so at once, and on leaving
// neither it nor a mean of the part that was read is written.
bool read_log(Console& con, LogSession& s) {
  std::optional<files::FieldReader> reader;
  try {
    reader.emplace(files::open_field_reader(".", log_file_name));
  } catch (const Fault& fault) {
    if (fault.number() == ErrorNumber::file_not_found) return false;
    s.log_unreadable = true;
  }
  LogRecord record;
  try {
    while (reader && read_log_record(*reader, record)) {
      s.log.add(record.flux, std::move(record.date), std::move(record.bytes_as_read));
      con.step([&] { s.sum_all = finite(s.sum_all + s.log.flux.back()); });
      con.step([&] { s.mean_old = rounded(divide(s.sum_all, static_cast<float>(s.log.count()))); });
    }
  } catch (const Fault&) {
    s.log_unreadable = true;
  }
  con.cls();
  return true;
}

// ---- Listing --------------------------------------------------------------

namespace {
void pause_page(Console& con) { con.input_line("                  Pulsa < RETURN > para continuar ..........", false); }

void count_pager_line(Console& con, LogSession& s) {
  if (!s.pager) return;
  if (++s.pager_lines > pager_page_lines) {
    s.pager_lines = 0;
    pause_page(con);
  }
}

void list_record(Console& con, const LogSession& s, long i) {
  const auto k = static_cast<std::size_t>(i);
  con.color(i >= s.log.count() - 7 ? 15 : 7);
  con.print(std::string("Reg.") + counter_text(i));
  con.next_zone();
  con.next_zone();
  con.print("Flujo Solar:" + text::plain_number(s.log.flux[k]));
  con.next_zone();
  con.print_line("Fecha: " + std::string(s.log.date(i)));
}

}  // namespace

void list_log(Console& con, LogSession& s) {
  const long count = s.log.count();
  for (long i = std::max(1L, count - 19); i <= count; ++i) {
    list_record(con, s, i);
    count_pager_line(con, s);
  }
  con.color(7);
  if (s.pager) {
    s.pager_lines = pager_page_lines;
    count_pager_line(con, s);
  }
  // A log not read to its end is said so under what was read of it.
  if (s.log_unreadable) {
    con.beep();
    con.color(15);
    con.print_line("ERROR: NO SE PUDO LEER " + std::string(log_file_name));
    con.color(7);
  }
  con.print_line();
  con.next_zone();
  con.print_line(cp("      AÑADIR NUEVOS VALORES DE FLUJO SOLAR"));
  con.print_line();
}

// ---- Adding values --------------------------------------------------------

void add_values(Console& con, LogSession& s) {
  for (;;) {
    ++s.prompts;
    const int row = con.cursor_row();
    float value = 0.0f;
    con.locate(row, 15);
    con.step([&] { value = con.input_number("FLUJO SOLAR: "); });
    if (value == 0.0f) return;
    con.step([&] { s.sum_all = finite(s.sum_all + value); });
    // The date prompt stands on the row above; on the first row there is
    // none, and it stays where the flux answer left the cursor.
    con.step([&] { con.locate(row - 1, 50); });
    std::string date = con.input_line("FECHA: ");
    if (date.empty()) date = con.date_text();
    s.log.add(value, std::move(date));
  }
}

// ---- Results --------------------------------------------------------------

void compute_means(Console& con, LogSession& s) {
  con.step([&] { s.mean_all = divide(s.sum_all, static_cast<float>(s.log.count())); });
  s.mean8 = eight_day_mean(s.log);
  con.step([&] { s.wolf8 = rounded(propagation::wolf_from_flux(s.mean8)); });
}

namespace {
// A rounded mean in the plain number text.
std::string mean_text(float mean) {
  try {
    return text::plain_number(rounded(mean));
  } catch (const Fault&) {
    return text::plain_number(mean);
  }
}

}  // namespace

void show_results(Console& con, LogSession& s) {
  con.cls();
  con.locate(8, 23);
  con.print("ACTUAL");
  con.locate(8, 66);
  con.print("ANTERIOR");
  con.locate(9, 1);
  con.print_line("-----------------------------------------------------        -----------------");

  con.color(7);
  con.print("MEDIA DEL FLUJO SOLAR CALCULADO (Total de datos) " + mean_text(s.mean_all));
  con.tab(62);
  con.print_line(text::format_template("w###", {s.mean_old}) + " = " + s.prev_date);

  con.print_line();
  con.color(15);
  con.print("MEDIA DEL FLUJO SOLAR CALCULADO (Ultimos 8 dias) " + mean_text(s.mean8));
  con.tab(62);
  con.print_line(s.prev_field1 + " = " + s.prev_date);

  con.color(7);
  con.print_line();
  con.color(1, 1);
  con.print("MEDIA APROXIMADA DE NUMERO-WOLF (Ultimos 8 dias) ");
  con.color(9, 10);
  con.print(text::plain_number(s.wolf8));
  con.tab(62);
  con.print_line(text::format_template("f###", {s.prev_wolf}) + " = " + s.prev_date);
  con.color(7, 0);
}

// ---- Leaving --------------------------------------------------------------

namespace {
// A file that could not be replaced keeps its old contents; the user is told
// on the last row, all such files on one line.
void report_failed_write(Console& con, std::string& failed, std::string_view file_name) {
  con.beep();
  failed += failed.empty() ? "ERROR: NO SE PUDO GRABAR " : ", ";
  failed += file_name;
  con.locate(25, 1);
  con.print(failed);
}

}  // namespace

void leave(Console& con, LogSession& s) {
  if (s.prompts <= 1) {
    con.beep();
    return;
  }
  std::string failed;
  std::string wolf_field;
  // An eight-day mean beyond whole numbers has no field 1, and one of a log
  // read in part is no mean of the log: the old file stays.
  if (s.log_unreadable || !con.step([&] { wolf_field = propagation::flux_field(s.mean8); }) ||
      !con.step([&] { propagation::write_wolf_quoted(".", wolf_field, con.date_text()); }, "WOLF"))
    report_failed_write(con, failed, propagation::wolf_file_name);

  con.color(7);
  // A log that was not read whole is never replaced by a shorter one.
  if (s.log_unreadable ||
      !con.step([&] { files::replace_file(files::resolve_for_write(".", log_file_name), log_text(s.log)); }, "VAL.FS"))
    report_failed_write(con, failed, log_file_name);

  // A machine without the bulletin's folder gets no bulletin, silently; any
  // other failure is told as the others are.
  bool bulletin_failed = false;
  con.step([&] {
    const auto bulletin = files::map_drive_path(bulletin_path);
    if (!bulletin) return;
    try {
      files::replace_file(*bulletin, bulletin_text(s.log.flux.back()));
    } catch (const Fault& fault) {
      bulletin_failed = fault.number() != ErrorNumber::path_not_found;
      throw;
    }
  });
  if (bulletin_failed) report_failed_write(con, failed, bulletin_file_name);
  // The message stays long enough to read before the program ends.
  if (!failed.empty()) con.pause_ms(Console::message_pause_ms);
}

void run(Console& con) {
  LogSession s;
  start_up(con, s);
  read_previous(con, s);
  if (read_log(con, s)) list_log(con, s);
  add_values(con, s);
  compute_means(con, s);
  show_results(con, s);
  leave(con, s);
  con.clear_traps();
}

}  // namespace soltraza::sfilog
