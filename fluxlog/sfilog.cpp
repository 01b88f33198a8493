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
#include "common/files/writer_lock.h"
#include "common/text/checked_arithmetic.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "fluxlog/flux_log.h"
#include "fluxlog/log_files.h"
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
  if (reader) {
    reserve_for(s.log, *reader);
    s.log_bytes.emplace();
    s.log_bytes->reserve(reader->size_when_opened());
    reader->keep_bytes_read(*s.log_bytes);
  }
  try {
    while (reader && read_log_record(*reader, record)) {
      s.log.add(record.flux, std::move(record.date), std::move(record.bytes_as_read));
      con.step([&] { s.sum_all = finite(s.sum_all + s.log.flux.back()); });
      con.step([&] { s.mean_old = rounded(divide(s.sum_all, static_cast<float>(s.log.count()))); });
    }
  } catch (const Fault&) {
    s.log_unreadable = true;
  }
  s.records_read = s.log.count();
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
    con.print_line(std::string(unreadable_log_message));
    con.color(7);
    con.pause_ms(Console::message_pause_ms);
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
// What could not be done is told on the last row, all of it on one line.
class LastRow {
 public:
  explicit LastRow(Console& con) : con_(con) {}
  // A log that could not be read: neither it nor WOLF is written.
  void unreadable_log() { say(std::string(unreadable_log_message)); }
  // A file that could not be replaced keeps its old contents.
  void failed_write(std::string_view file_name) {
    if (writes_.empty()) {
      writes_ = "ERROR: NO SE PUDO GRABAR ";
    } else {
      writes_ += ", ";
    }
    writes_ += file_name;
    say({});
  }
  bool empty() const { return read_.empty() && writes_.empty(); }

 private:
  void say(std::string read) {
    con_.beep();
    if (!read.empty()) read_ = std::move(read);
    const std::string row = read_.empty() ? writes_ : writes_.empty() ? read_ : read_ + "; " + writes_;
    con_.locate(25, 1);
    con_.print(row);
  }
  Console& con_;
  std::string read_, writes_;
};

// The writers' lock of the current folder, waiting for another writer with
// the console's clock; the wait is said on the last row. None when the other
// one still holds it after the wait.
std::optional<files::WriterLock> take_lock(Console& con) {
  static constexpr std::string_view waiting = "VAL.FS EN USO POR OTRO PROGRAMA: ESPERANDO...";
  bool told = false;
  auto lock = files::take_writer_lock(".", files::writer_lock_wait_ms, [&](int ms) {
    if (!told) {
      con.locate(25, 1);
      con.print(std::string(waiting));
      told = true;
    }
    con.pause_ms(ms);
  });
  if (told) {
    con.locate(25, 1);
    con.print(std::string(waiting.size(), ' '));
  }
  return lock;
}

// Under the writers' lock: the log as it stands now with the typed days
// added, written first, and WOLF from it. The newest value of the log as
// written, when it was (or needed no writing) and holds a record.
std::optional<float> write_log_and_wolf(Console& con, const LogSession& s, LastRow& last_row) {
  std::optional<files::WriterLock> lock;
  try {
    lock = take_lock(con);
  } catch (const Fault&) {
    last_row.failed_write(log_file_name);
    return std::nullopt;
  }
  if (!lock) {
    // Another writer at the files: nothing is written, and the run failed.
    con.beep();
    con.locate(25, 1);
    con.print(std::string(log_in_use_message));
    con.pause_ms(Console::message_pause_ms);
    throw console::ProgramEnd{1};
  }
  std::optional<LogOnDisk> changed;
  try {
    changed = s.log_bytes ? read_log_file_if_changed(".", *s.log_bytes) : read_log_file(".");
  } catch (const UnreadableLog&) {
    last_row.unreadable_log();
    return std::nullopt;
  }
  const std::string today = con.date_text();
  const auto newest = [](const FluxLog& log) {
    return log.count() > 0 ? std::optional(log.flux.back()) : std::nullopt;
  };
  if (!changed) {
    // The log as this session read it: every typed day is added, the log
    // written from the session's records.
    try {
      write_log_then_wolf(*lock, ".", s.log, today);
    } catch (const WriteFailed& failed) {
      last_row.failed_write(failed.file_name());
      if (failed.file_name() == log_file_name) return std::nullopt;
    }
    return newest(s.log);
  }
  LogOnDisk& now = *changed;
  try {
    // Every typed day logged meanwhile: the log stands; WOLF only when behind it.
    if (add_typed_records(now.log, s.log, s.records_read) == 0) {
      repair_wolf(*lock, ".", now.log, today);
    } else {
      write_log_then_wolf(*lock, ".", now.log, today);
    }
  } catch (const WriteFailed& failed) {
    last_row.failed_write(failed.file_name());
    if (failed.file_name() == log_file_name) return std::nullopt;
  }
  return newest(now.log);
}

}  // namespace

void leave(Console& con, LogSession& s) {
  if (s.prompts <= 1) {
    con.beep();
    return;
  }
  LastRow last_row(con);
  std::optional<float> written;
  // A log that was not read whole is never replaced, nor WOLF by a mean of part of it.
  if (s.log_unreadable) {
    last_row.unreadable_log();
  } else {
    written = write_log_and_wolf(con, s, last_row);
  }
  con.color(7);

  // The bulletin carries the newest value of the log. A machine without the
  // bulletin's folder gets no bulletin, silently; any other failure is told
  // as the others are.
  const float newest = written ? *written : s.log.flux.back();
  bool bulletin_failed = false;
  con.step([&] {
    try {
      const auto bulletin = files::map_drive_path(bulletin_path);
      if (!bulletin) return;
      files::replace_file(*bulletin, bulletin_text(newest));
    } catch (const Fault& fault) {
      bulletin_failed = fault.number() != ErrorNumber::path_not_found;
      throw;
    }
  });
  if (bulletin_failed) last_row.failed_write(bulletin_file_name);
  // The message stays long enough to read before the program ends.
  if (!last_row.empty()) con.pause_ms(Console::message_pause_ms);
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
