// soltraza prevision: the circuit of muf without its screens.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// What shapes a circuit besides its two stations: the command line's
// options, and over them those of a batch line. The texts of --fecha and
// --actividad are read once, where they are given.
struct CircuitOptions {
  bool west_positive = false;
  bool calls = false;
  bool long_path = false;
  std::optional<Date> date;          // none: today
  std::optional<Activity> activity;  // none: the file WOLF

  static CircuitOptions of(const Arguments& a) {
    CircuitOptions o;
    o.set_from(a);
    return o;
  }
  // A flag given anywhere holds; a value given here replaces the other.
  void set_from(const Arguments& a) {
    west_positive = west_positive || a.has("--oeste-positivo");
    calls = calls || a.has("--indicativo");
    long_path = long_path || a.has("--largo");
    if (const auto fecha = a.value("--fecha")) date = parse_date(*fecha);
    if (const auto actividad = a.value("--actividad")) activity = parse_activity(*actividad, WolfFloor::above_zero);
  }
};

class Forecaster {
 public:
  Forecaster(const Arguments& command_line, const CircuitOptions& defaults, Output& out)
      : folder_(data_dir()), finder_(folder_), out_(out), defaults_(defaults) {
    form_ = command_line.has("--json") ? Form::json : command_line.has("--csv") ? Form::csv : Form::table;
    style_.colour = out.colour();
    // One piece of output and room for the circuit that passes it, so that
    // the text never grows while a batch runs.
    out_.text().reserve(Output::piece_bytes + (64 << 10));
    if (const auto bandas = command_line.value("--bandas")) {
      bands_ = parse_bands(*bandas);
      style_.bands = bands_;
    }
    if (const auto dias = command_line.value("--dias")) days_ = parse_days(*dias);
    if (const auto hora = command_line.value("--hora")) hour_utc_ = parse_whole_hour(*hora);
  }

  const CircuitOptions& defaults() const { return defaults_; }

  // One circuit, appended to the output.
  void circuit(std::string_view from_text, std::string_view to_text, const CircuitOptions& o) {
    Station from = finder_.find(from_text, o.west_positive, o.calls);
    Station to = finder_.find(to_text, o.west_positive, o.calls);
    if (to.form == StationForm::stored) throw UsageError("HASTA no puede ser - (QTH.DAT es la estación de origen)");
    const Date date = o.date ? *o.date : today();
    const Activity& activity = o.activity ? *o.activity : wolf_file_activity();
    ReportStyle style = style_;
    style.west_positive = o.west_positive;
    if (days_) {
      days(compute_days(from, to, date, *days_, activity, o.long_path, hour_utc_), style);
      return;
    }
    fill_report(report_, std::move(from), std::move(to), date, activity, o.long_path);
    const CircuitReport& report = report_;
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
  const Activity& wolf_file_activity() {
    if (!wolf_) {
      wolf_ = activity_from_wolf_file(folder_, WolfFloor::above_zero);
      wolf_warning_ = old_wolf_warning(folder_, "prevision");
    }
    return *wolf_;
  }

  fs::path folder_;
  StationFinder finder_;
  Output& out_;
  CircuitOptions defaults_;
  CircuitReport report_;  // the circuit's, filled again for each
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

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a batch line (blanks and tabs between them), into words.
void split_words(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

// A word the command line takes as an argument, not as an option: "-", a
// negative number ("-33.9,18.4"), anything not starting with "-".
bool plain_argument(std::string_view word) {
  return word == "-" || word[0] != '-' || std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.';
}

// The circuit of a batch line of two stations and flags alone ("EA JA1
// --largo"): the command line's options with the line's flags over them,
// as parse_arguments would give them, without parsing the line as a
// command line. False for any other line.
bool stations_and_flags(std::span<const std::string_view> words, CircuitOptions& options, std::string_view& from,
                        std::string_view& to) {
  std::size_t stations = 0;
  for (const std::string_view word : words) {
    if (plain_argument(word)) {
      if (++stations > 2) return false;
      (stations == 1 ? from : to) = word;
    } else if (word == largo_option.name) {
      options.long_path = true;
    } else if (word == oeste_option.name) {
      options.west_positive = true;
    } else if (word == indicativo_option.name) {
      options.calls = true;
    } else {
      return false;
    }
  }
  return stations == 2;
}

// The longest line of a batch, in bytes without its line feed: a longer one
// is no circuit (a file that is no batch, or no end of line at all).
constexpr std::size_t batch_line_limit = 4096;

// The lines of a batch, read from a descriptor a block at a time.
class BatchReader {
 public:
  // The descriptor is closed with the reader when owned.
  BatchReader(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~BatchReader() {
    if (owned_) ::close(fd_);
  }
  BatchReader(const BatchReader&) = delete;
  BatchReader& operator=(const BatchReader&) = delete;

  // The next line in line, without its line feed; false at the end, or at
  // a read that failed (error() then tells why). A line longer than the
  // limit is read to its end but not kept (too_long is set), so that no
  // input grows the memory.
  bool next_line(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    for (bool any = false;; any = true) {
      if (at_ == end_ && !fill()) return any;
      const char* from = block_.data() + at_;
      const std::size_t left = end_ - at_;
      const auto* feed = static_cast<const char*>(std::memchr(from, '\n', left));
      const std::size_t piece = feed ? static_cast<std::size_t>(feed - from) : left;
      const std::size_t room = batch_line_limit - line.size();
      if (piece > room) too_long = true;
      line.append(from, std::min(piece, room));
      at_ += feed ? piece + 1 : piece;
      if (feed) return true;
    }
  }

  // The error number of the read that failed; 0 when none did.
  int error() const { return error_; }

 private:
  // The next block; false at the end of the input (which stays the end, as
  // a terminal's end of input does) or at a failed read.
  bool fill() {
    at_ = end_ = 0;
    while (!ended_) {
      const ssize_t got = ::read(fd_, block_.data(), block_.size());
      if (got > 0) {
        end_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = errno;
      ended_ = true;
    }
    return false;
  }

  int fd_;
  bool owned_;
  std::vector<char> block_ = std::vector<char>(64 << 10);
  std::size_t at_ = 0, end_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

// The batch: a circuit a line (empty lines and lines starting with # are
// skipped). A bad line is reported on standard error with its number and
// left out; the batch goes on and ends with status 1. A line of two
// stations alone, or with flags, takes the command line's options as they
// were read; only a line with other options is parsed as a command line.
int run_batch(const std::string& source, Forecaster& forecaster) {
  const int fd = source == "-" ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw Failure("no se pudo leer el lote " + source + ": " +
                  (errno == ENOENT ? std::string("no existe") : failure_reason(errno)));
  BatchReader reader(fd, fd != STDIN_FILENO);
  std::string line;
  line.reserve(batch_line_limit);
  bool too_long = false;
  std::vector<std::string_view> words;
  std::vector<std::string> line_words;
  long line_number = 0;
  bool failed = false;
  const auto refuse = [&](const std::string& why) {
    std::fputs(error_line("prevision", "línea " + std::to_string(line_number) + ": " + why).c_str(), stderr);
    failed = true;
  };
  while (reader.next_line(line, too_long)) {
    ++line_number;
    if (too_long) {
      refuse("más de " + std::to_string(batch_line_limit) + " bytes");
      continue;
    }
    split_words(line, words);
    if (words.empty() || words[0].starts_with('#')) continue;
    try {
      CircuitOptions options = forecaster.defaults();
      std::string_view from, to;
      if (stations_and_flags(words, options, from, to)) {
        forecaster.circuit(from, to, options);
      } else {
        line_words.assign(words.begin(), words.end());
        const Arguments a = parse_arguments(line_syntax, line_words);
        options = forecaster.defaults();
        options.set_from(a);
        forecaster.circuit(a.positional()[0], a.positional()[1], options);
      }
    } catch (const UsageError& e) {
      refuse(e.what());
    } catch (const Failure& e) {
      throw Failure("línea " + std::to_string(line_number) + ": " + e.what());
    }
  }
  if (reader.error() != 0) throw Failure("no se pudo leer el lote " + source + ": " + failure_reason(reader.error()));
  forecaster.finish();
  return failed ? status_failure : status_ok;
}

int prevision(const Arguments& a) {
  const auto batch = a.value("--lote");
  if (batch && !a.positional().empty())
    throw UsageError("con --lote, los circuitos van en el lote: sobra " + a.positional()[0]);
  if (!batch && a.positional().size() < 2) throw UsageError("faltan argumentos: DESDE HASTA (o --lote FICHERO)");
  if (a.has("--csv") && a.has("--json")) throw UsageError("--csv y --json no van juntas");
  // The values of the command line are read before anything is written.
  const CircuitOptions defaults = CircuitOptions::of(a);
  if (a.has("--hora") && !a.has("--dias"))
    throw UsageError("--hora va con --dias (sin ella la previsión da las 24 horas)");
  Output out(a.value("--salida"));
  Forecaster forecaster(a, defaults, out);
  if (batch) return run_batch(*batch, forecaster);
  forecaster.circuit(a.positional()[0], a.positional()[1], forecaster.defaults());
  forecaster.finish();
  return status_ok;
}

}  // namespace

int prevision_command(std::span<const std::string> args) { return run_command(prevision_syntax, args, prevision); }

}  // namespace soltraza::cli
