// soltraza flujo: the daily solar flux into the suite. "importar" adds the
// days of published flux tables to the flux log VAL.FS and hands the
// eight-day mean on in WOLF, as sfilog does after the same values were
// typed; "ajustar" finds the activity for which the model's MUF agrees with
// MUFs observed on a circuit, and may hand it on in WOLF; "bajar"
// (flujo_bajar.cpp) fetches a published table and imports it as "importar".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/compute.h"
#include "cli/flux_import.h"
#include "cli/inputs.h"
#include "cli/wolf_age.h"
#include "common/files/writer_lock.h"
#include "common/text/cp437.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"
#include "fluxlog/flux_log.h"
#include "fluxlog/import/flux_files.h"
#include "fluxlog/import/log_import.h"
#include "fluxlog/log_files.h"
#include "propagation/activity_fit.h"
#include "propagation/wolf_file.h"

namespace soltraza::cli {

namespace {

// A number as the suite prints it, without the sign position: "150", "26.5".
std::string number(float value) {
  // Only a blank is taken off, so the minus sign of a negative number stays.
  std::string text = text::number_text(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

// A value to one decimal for the reports: "26.5", "11.0".
std::string one_decimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

std::string whole(float value) { return std::to_string(text::round_whole(value)); }

// The date WOLF is stamped with, mm-dd-yyyy, from the command's clock.
std::string wolf_date() {
  // The date is the UTC one, whatever the local time zone. The fifth of March 2026 gives
  // "03-05-2026".
  const Date today = today_utc();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month, today.day, today.year);
  return text;
}

// ---- importar ---------------------------------------------------------------

const CommandSyntax importar_syntax{
    "flujo importar",
    "FICHERO... [--reemplazar]",
    "Añade a VAL.FS los días de tablas publicadas de flujo solar de 10,7 cm y deja en WOLF la media de los "
    "8 últimos días, como sfilog.",
    {{"--reemplazar", "", "cambia los días ya registrados con otro valor (sin ella se avisan y se dejan)"}},
    1,
    static_cast<std::size_t>(-1),
    "Tablas que se leen (copias locales; nada se baja de la red):\n"
    "  tabla de Penticton (fluxdate fluxtime ... fluxobsflux fluxadjflux fluxursi):\n"
    "      el flujo observado de la medida de mediodía (20:00 UT) de cada día\n"
    "  datos solares diarios de los centros de clima espacial (\":Product: Daily\n"
    "      Solar Data\", DSD.txt y sus archivos trimestrales): la columna del flujo\n"
    "      de 10,7 cm\n"
    "  mensaje de alerta geofísica (\":Product: Geophysical Alert Message\",\n"
    "      wwv.txt): el flujo solar del día de sus índices\n"
    "  texto de dos columnas: fecha (AAAA-MM-DD, AAAAMMDD, AAAA/MM/DD o MM-DD-AAAA)\n"
    "      y flujo, separados por blancos, tabulador, coma o punto y coma; se saltan\n"
    "      las líneas con # y una primera línea sin cifras (la cabecera)\n"
    "Cada día entra una vez, con la fecha MM-DD-AAAA de sfilog; los días nuevos van\n"
    "en orden de fecha. Un día ya registrado con el mismo valor se deja y se cuenta;\n"
    "con otro valor se avisa. VAL.FS y WOLF están en $SOLTRAZA_DATA_DIR o en la\n"
    "carpeta actual; si algo falla, quedan como estaban. Se escriben de uno en uno:\n"
    "con otro programa escribiéndolos se espera hasta 10 s. Un WOLF más antiguo\n"
    "que VAL.FS (escritura interrumpida) se rehace de VAL.FS.\n"
    "\nEjemplo:\n"
    "  soltraza flujo importar fluxtable.txt DSD.txt\n"};

// The days of one table, or a Failure naming the file and its first unreadable line.
fluxfiles::FluxFile read_table(const std::string& name) {
  // Both kinds of trouble, a file that cannot be read and a line that cannot be understood, leave
  // here as a Failure, which run_command turns into one line and status 1.
  std::string bytes;
  try {
    bytes = fluxfiles::read_whole_file(name);
  } catch (const Fault& fault) {
    // Only a plain file is read: a folder or a device is named for what it is.
    std::error_code unknown;
    // The form with an error code does not throw, so a failing status query cannot replace the
    // read error being reported; the choice then falls to the number of the fault.
    const auto what = std::filesystem::status(name, unknown);
    const char* why = ": error de lectura";
    // The kind of the file is tested before the number of the fault. If nothing below applies, the
    // general text for a read error stays.
    if (std::filesystem::is_directory(what))
      why = ": es una carpeta";
    else if (std::filesystem::exists(what) && !std::filesystem::is_regular_file(what))
      why = ": no es un fichero normal";
    else if (fault.number() == ErrorNumber::file_not_found)
      why = ": no existe";
    else if (fault.number() == ErrorNumber::permission_denied)
      why = ": permiso denegado";
    throw Failure("no se pudo leer " + name + why);
  }
  try {
    return fluxfiles::parse_flux_file(bytes);
  } catch (const fluxfiles::UnreadableLine& refused) {
    std::string line = refused.line();
    // At most 72 bytes of the line are quoted, to keep the message short. Control characters in it
    // become blanks later, in error_line.
    if (line.size() > 72) line = line.substr(0, 72) + "...";
    throw Failure(name + ": línea " + std::to_string(refused.line_number()) + " ilegible (" + refused.what() +
                  "): " + line);
  }
}

std::string plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The writers' lock of the data folder, waiting up to 10 s for another
// writer of VAL.FS or WOLF; a Failure saying in_use when that one is still
// at it.
files::WriterLock writers_lock(const std::filesystem::path& folder, const std::string& in_use) {
  std::optional<files::WriterLock> lock;
  try {
    lock = files::take_writer_lock(folder);
  } catch (const Fault&) {
    // No lock file can be made there: nor could the files be written.
    throw Failure("no se pudo bloquear VAL.FS y WOLF en " + folder.string() + " para escribirlos; no se cambia nada");
  }
  if (!lock) throw Failure(in_use);
  return std::move(*lock);
}

// The records a merge would add or change, the newest ten of them.
std::string would_change(const sfilog::FluxLog& before, const sfilog::FluxLog& after) {
  std::set<std::pair<std::string_view, float>> logged;
  for (long i = 1; i <= before.count(); ++i) logged.emplace(before.date(i), before.flux[static_cast<std::size_t>(i)]);
  std::vector<long> changed;
  for (long i = 1; i <= after.count(); ++i) {
    if (!logged.contains({after.date(i), after.flux[static_cast<std::size_t>(i)]})) changed.push_back(i);
  }
  constexpr std::size_t shown = 10;
  std::string out = "Con --grabar, VAL.FS tendría " + plural(after.count(), "registro", "registros");
  out += changed.size() > shown ? "; los " + std::to_string(shown) + " últimos nuevos:\n" : "; nuevos:\n";
  for (std::size_t k = changed.size() > shown ? changed.size() - shown : 0; k < changed.size(); ++k) {
    const long i = changed[k];
    out += "  " + std::string(after.date(i)) + "  " + number(after.flux[static_cast<std::size_t>(i)]) + "\n";
  }
  return out;
}

const char* const nothing_written = "No se ha grabado nada (--grabar lo graba).\n";

}  // namespace

std::string table_line(const std::string& name, const fluxfiles::FluxFile& table) {
  std::string line = name + ": " + fluxfiles::kind_description(table.kind) + ": " +
                     plural(static_cast<long>(table.days.size()), "día", "días");
  if (table.days_without_value > 0) line += " (" + plural(table.days_without_value, "día", "días") + " sin valor)";
  return line + "\n";
}

int import_days(std::string report, std::vector<fluxfiles::DailyFlux> days, bool replace, bool write) {
  // The log is read, changed and written with the writers' lock held, so
  // that no other writer's days are lost in between. A run that only says
  // what it would do reads it without: the rewrite leaves it old or new.
  const std::filesystem::path folder = data_dir();
  std::optional<files::WriterLock> lock;
  if (write) lock = writers_lock(folder, "VAL.FS está en uso por otro programa; no se cambia nada");
  fluximport::LoggedFile before;
  try {
    before = fluximport::read_logged_file(folder);
  } catch (const fluximport::UnreadableLog&) {
    throw Failure("ERROR: NO SE PUDO LEER " + std::string(sfilog::log_file_name) + "; no se cambia nada");
  }
  sfilog::FluxLog log = before.log;
  const fluximport::MergeResult merged = fluximport::merge_days(log, std::move(days), replace);

  report += "Días nuevos: " + std::to_string(merged.added) +
            "; ya registrados con el mismo valor: " + std::to_string(merged.already_logged);
  if (merged.repeated > 0)
    report += "; repetidos en las tablas (cuenta el primero): " + std::to_string(merged.repeated);
  report += "\n";
  for (const fluximport::Difference& d : merged.disagreements) {
    report += "  " + d.day.text() + ": las tablas dan " + number(d.logged_sfu) + " y " + d.incoming.flux_text +
              " (cuenta " + number(d.logged_sfu) + ")\n";
  }
  for (const fluximport::Difference& d : merged.differences) {
    report += "  " + d.day.text() + ": registrado " + number(d.logged_sfu) + ", la tabla da " + d.incoming.flux_text +
              (replace ? " (cambiado)\n" : " (se deja; --reemplazar lo cambia)\n");
  }

  const std::string date = wolf_date();
  const float mean8 = sfilog::eight_day_mean(log);
  if (!merged.changed()) {
    // The log stands; WOLF only when a writer stopped before it left it behind.
    bool repaired = false;
    if (!write) {
      repaired = log.count() > 0 && sfilog::wolf_behind_log(folder, log);
    } else {
      try {
        repaired = sfilog::repair_wolf(*lock, folder, log, date);
      } catch (const sfilog::WriteFailed& failed) {
        std::fputs(report.c_str(), stdout);
        throw Failure(failed.what());
      }
    }
    if (repaired) {
      report += std::string("VAL.FS no cambia. WOLF, anterior a VAL.FS, se ") + (write ? "rehace" : "reharía") +
                " de él: " + propagation::flux_field(mean8) + " del " + date +
                " (media de los 8 últimos días: " + one_decimal(mean8) + ").\n";
      if (!write) report += nothing_written;
    } else {
      report += "VAL.FS y WOLF no cambian.\n";
    }
    std::fputs(report.c_str(), stdout);
    return status_ok;
  }
  if (!write) {
    report += would_change(before.log, log) + "WOLF quedaría en " + propagation::flux_field(mean8) + " del " + date +
              " (media de los 8 últimos días: " + one_decimal(mean8) + ").\n" + nothing_written;
    std::fputs(report.c_str(), stdout);
    return status_ok;
  }
  try {
    fluximport::write_log_and_wolf(*lock, folder, before, log, date);
  } catch (const fluximport::WriteFailed& failed) {
    std::fputs(report.c_str(), stdout);
    throw Failure(failed.what());
  }
  report += "VAL.FS: " + plural(log.count(), "registro", "registros") + ". WOLF: " + propagation::flux_field(mean8) +
            " del " + date + " (media de los 8 últimos días: " + one_decimal(mean8) + ").\n";
  std::fputs(report.c_str(), stdout);
  return status_ok;
}

namespace {

int importar(const Arguments& a) {
  // Every table is read before anything is written: one that cannot be read
  // stops the import with the files as they were.
  std::string report;
  std::vector<fluxfiles::DailyFlux> days;
  for (const std::string& name : a.positional()) {
    fluxfiles::FluxFile table = read_table(name);
    // A table without a single day is no table of the flux.
    if (table.days.empty())
      throw Failure(name + ": ningún día con flujo" +
                    (table.days_without_value > 0
                         ? " (" + plural(table.days_without_value, "día", "días") + " sin valor)"
                         : std::string()) +
                    "; no se cambia nada");
    report += table_line(name, table);
    days.insert(days.end(), std::make_move_iterator(table.days.begin()), std::make_move_iterator(table.days.end()));
  }
  return import_days(std::move(report), std::move(days), a.has("--reemplazar"), true);
}

// ---- ajustar ----------------------------------------------------------------

const CommandSyntax ajustar_syntax{
    "flujo ajustar",
    "DESDE HASTA --observado HH:MUF... [opciones]",
    "El número de Wolf (y el flujo) con el que la MUF del modelo a esas horas se ajusta mejor a la observada.",
    {{"--observado", "HH:MUF", "hora UTC (0 a 23) y MUF observada en MHz, por ejemplo 14:26.5; se repite"},
     {"--fecha", "AAAA-MM-DD", "día de las observaciones (por defecto hoy, UTC)"},
     {"--largo", "", "camino largo (por defecto el corto)"},
     {"--oeste-positivo", "", "longitudes con el oeste positivo"},
     {"--indicativo", "", "DESDE y HASTA son indicativos, no localizadores"},
     {"--grabar", "", "graba el resultado en WOLF como flujo, para muf y orbica"}},
    2,
    2,
    "DESDE y HASTA como en 'soltraza prevision' (prefijo, latitud,longitud,\n"
    "localizador o - para QTH.DAT). Una observación: la actividad con la que la MUF\n"
    "del modelo es la observada (a 0.1 MHz). Varias: la de mínimos cuadrados. El\n"
    "intervalo fiable es el de los números de Wolf con los que la desviación\n"
    "cuadrática media entre el modelo y lo observado no pasa en más de 0.5 MHz la\n"
    "del ajuste. Se busca entre los números de Wolf 1 y 400; se dice si alguna\n"
    "observación no se alcanza.\n"
    "\nEjemplo:\n"
    "  soltraza flujo ajustar EA W2 --fecha 2026-12-15 --observado 14:26.5 \\\n"
    "      --observado 16:24\n"};

// Splits at the first colon and checks both halves. "14:26,5" gives hour 14 and, once the comma is
// a point, 26.5 MHz.
propagation::MufObservation parse_observation(const std::string& text) {
  // Builds the exception for the callers to throw, so that each refusal quotes the observation as
  // it was typed.
  const auto bad = [&] { return UsageError("observación no válida: " + text + " (HH:MUF, por ejemplo 14:26.5)"); };
  const auto colon = text.find(':');
  // The colon must be at position 1 or 2, which allows an hour of one or two digits: "9:18" and
  // "14:26.5" pass, ":18" and "014:18" do not.
  if (colon == std::string::npos || colon == 0 || colon > 2) throw bad();
  const std::string hour = text.substr(0, colon);
  std::string muf = text.substr(colon + 1);
  // With at most two characters, all of them digits, std::stoi below can neither throw nor
  // overflow.
  for (char c : hour) {
    if (c < '0' || c > '9') throw bad();
  }
  // A decimal comma is taken as the point.
  for (char& c : muf) {
    if (c == ',') c = '.';
  }
  // Signs and exponents are refused here even where is_numeric_text accepts them, so only plain
  // decimal notation is left.
  if (muf.empty() || !text::is_numeric_text(muf) || muf.find_first_of("eEdD+-") != std::string::npos) throw bad();
  propagation::MufObservation observed;
  observed.hour_utc = std::stoi(hour);
  try {
    observed.muf_mhz = text::text_to_number(muf);
  } catch (const Fault&) {
    throw bad();
  }
  // Two digits reach up to 99, hence the test for 23. The negated comparison refuses 0 and would
  // refuse a value that is not a number too.
  if (observed.hour_utc > 23 || !(observed.muf_mhz > 0.0f)) throw bad();
  return observed;
}

// "EA (Madrid) 40.40 N 3.70 O": the station's texts are code page 437.
std::string place(const Station& s) {
  std::string text = text::cp437_to_utf8(s.name);
  if (!s.locality.empty()) text += " (" + text::cp437_to_utf8(s.locality) + ")";
  char coords[48];
  // The stored longitude is west positive, so a negative one is "E": -139.70 is shown as "139.70
  // E". The option --oeste-positivo affects how the arguments are read, not this text.
  std::snprintf(coords, sizeof coords, " %.2f %s %.2f %s", std::fabs(static_cast<double>(s.lat_deg)),
                s.lat_deg < 0 ? "S" : "N", std::fabs(static_cast<double>(s.lon_deg)), s.lon_deg < 0 ? "E" : "O");
  return text + coords;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

int ajustar(const Arguments& a) {
  std::vector<propagation::MufObservation> observed;
  for (const std::string& text : a.values("--observado")) observed.push_back(parse_observation(text));
  if (observed.empty()) throw UsageError("falta --observado HH:MUF (por ejemplo --observado 14:26.5)");

  const std::filesystem::path folder = data_dir();
  StationFinder finder(folder);
  const bool west = a.has("--oeste-positivo");
  const bool calls = a.has("--indicativo");
  const Station from = finder.find(a.positional()[0], west, calls);
  const Station to = finder.find(a.positional()[1], west, calls);
  if (to.form == StationForm::stored) throw UsageError("HASTA no puede ser - (QTH.DAT es la estación de origen)");
  const Date date = date_option(a.value("--fecha"));
  const bool long_path = a.has("--largo");

  const propagation::ActivityFit fit = propagation::fit_activity(circuit_inputs(from, to, date, long_path), observed);

  const float flux = propagation::flux_from_wolf(fit.wolf);
  std::string out = "Circuito: " + place(from) + " - " + place(to) + ", camino " + (long_path ? "largo" : "corto") +
                    ", " + date_text(date) + "\n";
  out += "Hora UTC   MUF observada   MUF del modelo\n";
  for (const propagation::FittedPoint& p : fit.points) {
    char row[96];
    std::snprintf(row, sizeof row, "   %s      %8s MHz    %8s MHz\n", two_digits(p.observed.hour_utc).c_str(),
                  one_decimal(p.observed.muf_mhz).c_str(), one_decimal(p.model_muf_mhz).c_str());
    out += row;
  }
  // With no observation in the model's reach there is nothing to fit: the
  // best of the range would only be its edge.
  const bool any_reachable =
      std::any_of(fit.points.begin(), fit.points.end(), [](const propagation::FittedPoint& p) { return p.reachable; });
  if (any_reachable) {
    out += "Nº de WOLF ajustado: " + whole(fit.wolf) + " (flujo solar " + number(flux) + ")";
    if (fit.points.size() > 1) out += "; desviación cuadrática media " + one_decimal(fit.rms_mhz) + " MHz";
    out += "\n";
    out += "Intervalo fiable: Nº de WOLF " + whole(fit.reliable_wolf_min) + " a " + whole(fit.reliable_wolf_max) + "\n";
  }
  for (const propagation::FittedPoint& p : fit.points) {
    if (p.reachable) continue;
    out += "La MUF observada a las " + two_digits(p.observed.hour_utc) + " UTC (" + one_decimal(p.observed.muf_mhz) +
           " MHz) no se alcanza con ninguna actividad del modelo (Nº de WOLF " + whole(propagation::fit_wolf_min) +
           " a " + whole(propagation::fit_wolf_max) + ": de " + one_decimal(p.lowest_mhz) + " a " +
           one_decimal(p.highest_mhz) + " MHz)\n";
  }
  // The activity the other programs take now, beside the fitted one.
  std::string wolf_warning;
  try {
    const Activity current = activity_from_wolf_file(folder, WolfFloor::above_zero);
    out += "WOLF actual: " + current.text + " (Nº de WOLF " + whole(current.wolf) + ")\n";
    wolf_warning = old_wolf_warning(folder, "flujo ajustar");
  } catch (const Failure&) {
    // No WOLF, or none the programs take: nothing to compare with.
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);

  if (!a.has("--grabar")) {
    if (!any_reachable) throw Failure("ninguna observación se alcanza con la actividad del modelo");
    say_warning(wolf_warning);
    return status_ok;
  }
  if (!fit.all_reachable()) throw Failure("WOLF no se graba: hay observaciones que el modelo no alcanza");
  // muf and orbica read the flux back as a whole Wolf number, and refuse 0.
  const float read_back = static_cast<float>(text::round_whole(propagation::wolf_from_flux(flux)));
  if (read_back < 1.0f) throw Failure("WOLF no se graba: el flujo " + number(flux) + " es un Nº de WOLF 0 para muf");
  const std::string field = propagation::flux_field(flux);
  const files::WriterLock lock = writers_lock(folder, "WOLF está en uso por otro programa; no se graba");
  try {
    propagation::write_wolf_bare(lock, folder, field, wolf_date());
  } catch (const Fault&) {
    throw Failure("ERROR: NO SE PUDO GRABAR " + std::string(propagation::wolf_file_name));
  }
  std::fputs(("WOLF: " + field + " (muf y orbica leen Nº de WOLF " + whole(read_back) + ")\n").c_str(), stdout);
  return status_ok;
}

const std::string flujo_usage =
    "Uso: soltraza flujo importar FICHERO...\n"
    "  o bien: soltraza flujo ajustar DESDE HASTA --observado HH:MUF...\n"
    "  o bien: soltraza flujo bajar [--fuente NOMBRE] [--grabar]\n"
    "  importar  añade a VAL.FS los días de tablas publicadas del flujo solar y deja\n"
    "            en WOLF la media\n"
    "  ajustar   el número de Wolf con el que la MUF del modelo se ajusta a la\n"
    "            observada\n"
    "  bajar     baja la tabla publicada del flujo solar y la importa como importar\n"
    "'soltraza flujo ORDEN --help' explica cada una.\n";

}  // namespace

int flujo_command(std::span<const std::string> args) {
  if (args.empty()) {
    std::fputs(error_line("flujo", "falta la orden (importar, ajustar, bajar)").c_str(), stderr);
    return status_usage;
  }
  if (args[0] == "--help") {
    std::fputs(flujo_usage.c_str(), stdout);
    return status_ok;
  }
  if (args[0] == "--version") {
    std::fputs(version_text().c_str(), stdout);
    return status_ok;
  }
  const auto rest = args.subspan(1);
  if (args[0] == "importar") return run_command(importar_syntax, rest, importar);
  if (args[0] == "ajustar") return run_command(ajustar_syntax, rest, ajustar);
  if (args[0] == "bajar") return flujo_bajar(rest);
  std::fputs(error_line("flujo", "orden desconocida: " + args[0] + " (importar, ajustar, bajar)").c_str(), stderr);
  return status_usage;
}

}  // namespace soltraza::cli
