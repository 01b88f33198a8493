// soltraza prevision: the circuit of muf without its screens.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/circuit_report.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/compute.h"
#include "cli/days_report.h"
#include "cli/inputs.h"
#include "cli/output.h"
#include "cli/wolf_age.h"

namespace soltraza::cli {

namespace {

namespace fs = std::filesystem;

const OptionSyntax fecha_option{"--fecha", "AAAA-MM-DD", "día de la previsión (por defecto hoy, UTC)"};
const OptionSyntax actividad_option{"--actividad", "N|FNNN",
                                    "número de Wolf N o flujo solar FNNN (por defecto el fichero WOLF)"};
const OptionSyntax largo_option{"--largo", "", "camino largo (por defecto el corto)"};
const OptionSyntax oeste_option{"--oeste-positivo", "", "longitudes con el oeste positivo, al entrar y al salir"};
const OptionSyntax indicativo_option{"--indicativo", "", "DESDE y HASTA son indicativos, no localizadores"};

const std::string station_forms =
    "DESDE y HASTA:\n"
    "  EA, W2, EA4ABC     prefijo o indicativo, buscado en LATLONG como en muf\n"
    "  EA8/DL1ABC, W1AW/7 indicativo portátil: el país del prefijo, el distrito\n"
    "  40.4,-3.7          latitud y longitud en grados, norte y este positivos\n"
    "  IN80, JN58td25     localizador Maidenhead de 4, 6 u 8 caracteres (su\n"
    "                     centro); con --indicativo, un indicativo (DL50DA)\n"
    "  -                  la estación de QTH.DAT (solo DESDE)\n"
    "Los ficheros QTH.DAT, WOLF y LATLONG se leen de $SOLTRAZA_DATA_DIR o de la\n"
    "carpeta actual.\n";

const CommandSyntax prevision_syntax{
    "prevision",
    "DESDE HASTA [opciones]  |  --lote FICHERO [opciones]",
    "MUF, FOT y LUF de cada hora del día entre dos estaciones, con los números de la gráfica de muf.",
    {fecha_option,
     actividad_option,
     largo_option,
     oeste_option,
     indicativo_option,
     {"--bandas", "LISTA",
      "las bandas de las columnas, separadas por comas, en MHz (1.8 3.5 5.3 7 10.1 14 18.1 21 24.9 28 50) o en "
      "metros (160m ... 6m); por defecto todas"},
     {"--dias", "N", "los N días desde --fecha (1 a 31), con la misma actividad: un día por línea"},
     {"--hora", "HH", "con --dias, la hora UTC de cada día (por defecto la de la MUF más alta)"},
     {"--csv", "", "salida CSV: cabecera y una línea por hora (0 a 23 UTC), o por día con --dias"},
     {"--json", "", "salida JSON (esquema soltraza-prevision/2, o soltraza-prevision-dias/1 con --dias)"},
     {"--lote", "FICHERO", "un circuito por línea (DESDE HASTA [opciones]); - es la entrada estándar"},
     {"--salida", "FICHERO", "escribe el resultado en FICHERO (entero o nada) y no en la salida estándar", "-o"}},
    0,
    2,
    station_forms +
        "\nEjemplos:\n"
        "  soltraza prevision EA W2 --fecha 2026-12-15 --actividad 100\n"
        "  soltraza prevision 40.4,-3.7 FN20 --largo --csv\n"
        "  soltraza prevision - VK2 --bandas 30m,17m,12m\n"
        "  soltraza prevision EA JA1 --dias 7 --hora 08\n"
        "  printf 'EA VK2\\nEA JA1 --largo\\n' | soltraza prevision --lote - --json\n"};

// The options a line of a batch may carry; the command line's stand where a
// line has none.
const CommandSyntax line_syntax{
    "prevision", "DESDE HASTA [opciones]",
    "",          {fecha_option, actividad_option, largo_option, oeste_option, indicativo_option},
    2,           2};

enum class Form { table, csv, json };

class Forecaster {
 public:
  Forecaster(const Arguments& command_line, Output& out) : folder_(data_dir()), finder_(folder_), out_(out) {
    form_ = command_line.has("--json") ? Form::json : command_line.has("--csv") ? Form::csv : Form::table;
    style_.colour = out.colour();
    if (const auto bandas = command_line.value("--bandas")) {
      bands_ = parse_bands(*bandas);
      style_.bands = bands_;
    }
    if (const auto dias = command_line.value("--dias")) days_ = parse_days(*dias);
    if (const auto hora = command_line.value("--hora")) hour_utc_ = parse_whole_hour(*hora);
  }

  // One circuit of the arguments, appended to the output.
  void circuit(const Arguments& a) {
    const bool west = a.has("--oeste-positivo");
    const bool calls = a.has("--indicativo");
    const Station from = finder_.find(a.positional()[0], west, calls);
    const Station to = finder_.find(a.positional()[1], west, calls);
    if (to.form == StationForm::stored) throw UsageError("HASTA no puede ser - (QTH.DAT es la estación de origen)");
    const Date date = a.value("--fecha") ? parse_date(*a.value("--fecha")) : today();
    const Activity activity =
        a.value("--actividad") ? parse_activity(*a.value("--actividad"), WolfFloor::above_zero) : wolf_file_activity();
    ReportStyle style = style_;
    style.west_positive = west;
    if (days_) {
      days(compute_days(from, to, date, *days_, activity, a.has("--largo"), hour_utc_), style);
      return;
    }
    const CircuitReport report = compute_report(from, to, date, activity, a.has("--largo"));
    std::string& text = out_.text();
    switch (form_) {
      case Form::table:
        if (circuits_ > 0) text += '\n';
        append_table(text, report, style);
        break;
      case Form::csv:
        if (circuits_ == 0) append_csv_header(text, style);
        append_csv_rows(text, report, style);
        break;
      case Form::json: append_json(text, report, style); break;
    }
    ++circuits_;
    out_.flush_if_large();
  }

  // A batch with nothing in it still gives its CSV header.
  void finish() {
    if (form_ == Form::csv && circuits_ == 0) {
      if (days_)
        append_days_csv_header(out_.text(), style_);
      else
        append_csv_header(out_.text(), style_);
    }
    out_.finish();
    say_warning(wolf_warning_);
  }

 private:
  // One circuit over the days ahead.
  void days(const DaysReport& report, const ReportStyle& style) {
    std::string& text = out_.text();
    switch (form_) {
      case Form::table:
        if (circuits_ > 0) text += '\n';
        append_days_table(text, report, style);
        break;
      case Form::csv:
        if (circuits_ == 0) append_days_csv_header(text, style);
        append_days_csv_rows(text, report, style);
        break;
      case Form::json: append_days_json(text, report, style); break;
    }
    ++circuits_;
    out_.flush_if_large();
  }

  Date today() {
    if (!today_) today_ = today_utc();
    return *today_;
  }
  Activity wolf_file_activity() {
    if (!wolf_) {
      wolf_ = activity_from_wolf_file(folder_, WolfFloor::above_zero);
      wolf_warning_ = old_wolf_warning(folder_, "prevision");
    }
    return *wolf_;
  }

  fs::path folder_;
  StationFinder finder_;
  Output& out_;
  Form form_ = Form::table;
  ReportStyle style_;
  std::vector<float> bands_;  // the bands --bandas chose (style_ shows them)
  std::optional<int> days_;
  std::optional<int> hour_utc_;
  long circuits_ = 0;
  std::optional<Date> today_;
  std::optional<Activity> wolf_;
  std::string wolf_warning_;
};

// The words of a batch line (blanks and tabs between them).
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The batch: a circuit a line (empty lines and lines starting with # are
// skipped). A bad line is reported on standard error with its number and
// left out; the batch goes on and ends with status 1.
int run_batch(const Arguments& command_line, const std::string& source, Forecaster& forecaster) {
  std::FILE* in = source == "-" ? stdin : std::fopen(source.c_str(), "r");
  if (!in)
    throw Failure("no se pudo leer el lote " + source + ": " +
                  (errno == ENOENT ? std::string("no existe") : failure_reason(errno)));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in == stdin ? nullptr : in, &std::fclose);
  char* buffer = nullptr;
  std::size_t capacity = 0;
  long line_number = 0;
  bool failed = false;
  ssize_t length = 0;
  while ((length = ::getline(&buffer, &capacity, in)) >= 0) {
    ++line_number;
    std::string line(buffer, static_cast<std::size_t>(length));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const auto words = words_of(line);
    if (words.empty() || words[0].starts_with('#')) continue;
    try {
      Arguments a = parse_arguments(line_syntax, words);
      a.add_defaults(command_line);
      forecaster.circuit(a);
    } catch (const UsageError& e) {
      std::fputs(error_line("prevision", "línea " + std::to_string(line_number) + ": " + e.what()).c_str(), stderr);
      failed = true;
    } catch (const Failure& e) {
      std::free(buffer);
      throw Failure("línea " + std::to_string(line_number) + ": " + e.what());
    }
  }
  const int read_error = errno;
  std::free(buffer);
  if (std::ferror(in)) throw Failure("no se pudo leer el lote " + source + ": " + failure_reason(read_error));
  forecaster.finish();
  return failed ? status_failure : status_ok;
}

int prevision(const Arguments& a) {
  const auto batch = a.value("--lote");
  if (batch && !a.positional().empty())
    throw UsageError("con --lote, los circuitos van en el lote: sobra " + a.positional()[0]);
  if (!batch && a.positional().size() < 2) throw UsageError("faltan argumentos: DESDE HASTA (o --lote FICHERO)");
  if (a.has("--csv") && a.has("--json")) throw UsageError("--csv y --json no van juntas");
  // Check the values of the command line before anything is written.
  if (const auto fecha = a.value("--fecha")) parse_date(*fecha);
  if (const auto actividad = a.value("--actividad")) parse_activity(*actividad, WolfFloor::above_zero);
  if (a.has("--hora") && !a.has("--dias"))
    throw UsageError("--hora va con --dias (sin ella la previsión da las 24 horas)");
  Output out(a.value("--salida"));
  Forecaster forecaster(a, out);
  if (batch) return run_batch(a, *batch, forecaster);
  forecaster.circuit(a);
  forecaster.finish();
  return status_ok;
}

}  // namespace

int prevision_command(std::span<const std::string> args) { return run_command(prevision_syntax, args, prevision); }

}  // namespace soltraza::cli
