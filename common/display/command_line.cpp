/*
 * Builds the Spanish help and version texts and settles the command line before a program starts.
 * The answering function returns nothing when there are no arguments, so the caller goes on to
 * start the program; otherwise it writes its answer and returns the exit status. Help goes to the
 * output stream and refusals to the error stream, both passed in by the caller. No state is kept
 * between calls.
 */
#include "common/display/command_line.h"

#include "common/files/file_names.h"
#include "common/files/supplied_files.h"

namespace soltraza::display {

namespace {
// The summary as a sentence: a capital first letter and a stop.
std::string sentence(std::string_view summary) {
  std::string text(summary);
  // Only the unaccented letters a to z are raised, by their distance from 'a': "calcula" becomes
  // "Calcula". A first letter of several UTF-8 bytes stays as it is, and an empty summary gives
  // just ".".
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}
}  // namespace

std::string usage_text(const ProgramInfo& program) {
  const std::string name(program.name);
  const auto folder = files::user_data_folder();
  // Without a user folder the usual path is shown as words for the reader; the "~" is never opened
  // as a path here.
  const std::string data = folder ? folder->string() : "~/.local/share/soltraza";
  std::string text = "Uso: " + name + " [--help | --version]\n";
  text += sentence(program.summary);
  text += "\nUn programa de pantalla completa: no toma nada más de la línea de órdenes.\n\n";
  text +=
      "Carpeta de datos: lee y escribe sus ficheros (WOLF, QTH.DAT, LATLONG, EMU,\n"
      "VAL.FS...) en la carpeta actual. «soltraza " +
      name +
      "» lo arranca en la carpeta\n"
      "del usuario, completada y puesta al día con los ficheros de la suite (los del\n"
      "usuario se quedan como están):\n"
      "  " +
      data + "\n\n";
  text += display_variables_text();
  text +=
      "Opciones:\n"
      "  --help     muestra esta ayuda y termina\n"
      "  --version  muestra la versión y termina\n"
      "Más en " +
      files::manual_page_words() + "\n";
  return text;
}

// These seven lines count towards the 24 that a usage screen may have.
std::string display_variables_text() {
  return "Variables de la pantalla:\n"
         "  SOLTRAZA_DISPLAY  terminal, window o headless (por omisión, la ventana si\n"
         "                    hay escritorio gráfico; si no, la terminal)\n"
         "  SOLTRAZA_CLOCK    \"mm-dd-aaaa hh:mm:ss\": la hora UTC con que empieza el reloj\n"
         "  SOLTRAZA_KEYS     headless: el guion de teclas\n"
         "  SOLTRAZA_DUMP     headless: la carpeta de los volcados de pantalla\n"
         "  SOLTRAZA_DRIVE_C  la unidad C: (por omisión, la carpeta C de la del usuario)\n";
}

std::string version_text(std::string_view program_name) {
  // The version is joined to the text beside it at compile time, so SOLTRAZA_VERSION must be a
  // string literal.
  return std::string(program_name) + " (soltraza) " SOLTRAZA_VERSION;
}

std::optional<int> answer_command_line(const ProgramInfo& program, std::span<const char* const> arguments,
                                       std::ostream& out, std::ostream& err) {
  const std::string_view program_name = program.name;
  // Must come before arguments[0] is read, which an empty span does not have.
  if (arguments.empty()) return std::nullopt;
  const std::string_view first = arguments[0];
  if (arguments.size() == 1 && first == "--help") {
    out << usage_text(program);
    return 0;
  }
  if (arguments.size() == 1 && first == "--version") {
    out << version_text(program_name) << '\n';
    return 0;
  }
  // The argument named is the first one that is not a question, or the one
  // that follows a question.
  const bool question = first == "--help" || first == "--version";
  // A question alone has already returned, so arguments[1] exists here: "--help x" and "x --help"
  // both name x.
  const std::string_view refused = question ? std::string_view(arguments[1]) : first;
  err << program_name << ": " << (question ? "argumento de más" : "argumento no admitido") << ": «" << refused << "» ("
      << program_name << " --help muestra el uso)\n";
  return 2;
}

}  // namespace soltraza::display
