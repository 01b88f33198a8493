#include "common/display/program.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <span>

#include "common/display/command_line.h"
#include "common/display/ending_signals.h"
#include "common/display/headless.h"
#include "common/display/terminal.h"
#include "common/display/window.h"
#include "common/files/supplied_files.h"

namespace soltraza::display {

namespace {
// SOLTRAZA_DISPLAY chooses; without it, a window where the session has a
// graphical display and the build has the window, else the terminal.
std::unique_ptr<console::Display> make_display(const Settings& settings, const std::string& program_name) {
  if (settings.display == "headless") return std::make_unique<HeadlessDisplay>(settings, program_name);
  if (settings.display == "window") {
    if (!SOLTRAZA_WINDOW_BUILT)
      throw EnvironmentError(
          "SOLTRAZA_DISPLAY=window: compilado sin ventana: instale libsdl2-dev y vuelva a ejecutar make");
    if (auto window = make_window_display(settings, program_name)) return window;
    throw EnvironmentError("SOLTRAZA_DISPLAY=window: aquí no se puede abrir una ventana");
  }
  if (settings.display.empty() && graphical_display_present())
    if (auto window = make_window_display(settings, program_name)) return window;
  return make_terminal_display(settings);
}

// The supplied files the program looked for here and could not open, and
// where their copies are, said once at its end.
void say_unopened_supplied_files(const std::string& program_name) {
  const auto supplied = files::supplied_folder();
  if (!supplied) return;
  for (const auto& line : files::unopened_supplied_lines(program_name, *supplied))
    std::fprintf(stderr, "%s\n", line.c_str());
}
}  // namespace

int run_program(const ProgramInfo& program, const std::function<void(console::Console&)>& procedure, int argc,
                char** argv) {
  const std::string program_name(program.name);
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  if (const auto answered = answer_command_line(program, arguments, std::cout, std::cerr)) return *answered;
  // A write beyond the limit of file sizes, or into a closed pipe, fails
  // and is reported as a failed write; it does not end the program.
  for (const int sig : ignored_signals) std::signal(sig, SIG_IGN);
  std::unique_ptr<console::Display> display;
  try {
    display = make_display(read_settings(), program_name);
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "%s: SOLTRAZA_KEYS: %s\n", program_name.c_str(), e.what());
    return 2;
  } catch (const EnvironmentError& e) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), e.what());
    return 2;
  }
  screen::Screen screen;
  console::Console console(*display, screen);
  int status = 0;
  try {
    procedure(console);
  } catch (const console::ProgramEnd& end) {
    status = end.status;
  } catch (const Fault& fault) {
    // A fault no step guarded: the program cannot go on.
    display->finish(screen, 1);
    display.reset();
    std::fprintf(stderr, "%s: error %d: %s\n", program_name.c_str(), static_cast<int>(fault.number()), fault.what());
    say_unopened_supplied_files(program_name);
    return 1;
  }
  display->finish(screen, status);
  say_unopened_supplied_files(program_name);
  return status;
}

}  // namespace soltraza::display
