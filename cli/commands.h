#pragma once
// The commands of the launcher that have no screen. Each takes the arguments
// after its name and returns the process status. A new command is one line
// in the table of soltraza_cli.cpp.
#include <span>
#include <string>

namespace soltraza::cli {

int prevision_command(std::span<const std::string> args);
int mapa_command(std::span<const std::string> args);
int flujo_command(std::span<const std::string> args);
int ahora_command(std::span<const std::string> args);
int estacion_command(std::span<const std::string> args);

// soltraza-cli COMMAND ARGUMENTS...: the command named by the first argument
// (argv[1]), --help or --version; the process status.
int command_main(int argc, char** argv);

}  // namespace soltraza::cli
