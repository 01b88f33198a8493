// soltraza-cli: the launcher's commands without screens. The launcher runs
// it as "soltraza-cli COMMAND ARGUMENTS..." for `soltraza COMMAND ...`.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace {

// A row of the table that drives both the dispatch and the help. The function receives the
// arguments after the command's own name, and what it returns becomes the exit status.
struct Command {
  std::string_view name;
  int (*run)(std::span<const std::string>);
  std::string_view summary;
};

// One line a command.
const Command commands[] = {
    {"prevision", soltraza::cli::prevision_command, "MUF, FOT y LUF de un circuito hora a hora (la de muf)"},
    {"mapa", soltraza::cli::mapa_command, "mapa mundial de la MUF desde una estación (el de orbica)"},
    {"ahora", soltraza::cli::ahora_command, "qué bandas abren ahora hacia cada entidad DXCC y cada continente"},
    {"flujo", soltraza::cli::flujo_command,
     "tablas publicadas de flujo solar a VAL.FS y WOLF; actividad de una MUF observada"},
    {"estacion", soltraza::cli::estacion_command, "la estación propia de QTH.DAT, por localizador, LAT,LON o prefijo"},
};

std::string usage() {
  std::string out = "Uso: soltraza-cli ORDEN [argumentos]\nÓrdenes:\n";
  // Pads the names to 12 columns: "mapa" gets eight spaces. A name longer than 12 would make the
  // unsigned subtraction wrap round to a huge count, which std::string rejects by throwing.
  for (const auto& c : commands)
    out += "  " + std::string(c.name) + std::string(12 - c.name.size(), ' ') + std::string(c.summary) + "\n";
  out += "'soltraza ORDEN --help' explica cada una.\n";
  return out;
}

}  // namespace

int soltraza::cli::command_main(int argc, char** argv) {
  // Skips the program's name only when there is one, so an argc of 0 gives an empty list and not a
  // range that ends before it starts.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    // This list is written by hand, so a new command has to be added here as well as to the table.
    std::fputs("soltraza: falta la orden (prevision, mapa, ahora, flujo, estacion)\n", stderr);
    return soltraza::cli::status_usage;
  }
  // Only the first word is tested, so "mapa --help" goes on to the command itself.
  if (args[0] == "--help") {
    std::fputs(usage().c_str(), stdout);
    return soltraza::cli::status_ok;
  }
  if (args[0] == "--version") {
    std::fputs(soltraza::cli::version_text().c_str(), stdout);
    return soltraza::cli::status_ok;
  }
  // The name must match in full. The span points into args, which outlives the call.
  for (const auto& c : commands)
    if (args[0] == c.name) return c.run(std::span<const std::string>(args).subspan(1));
  std::fputs(soltraza::cli::error_line("", "orden desconocida: " + args[0]).c_str(), stderr);
  return soltraza::cli::status_usage;
}
