// A small program for the terminal display's tests: it shows the code of
// each key it gets, switches to the graphics mode with a drawing and text,
// runs itself as a child program, and ends on q.
//   g  graphics mode   t  text mode   c  itself as a child   s  the shell   q  end
#include <cstdlib>
#include <string>

#include "common/console/console.h"
#include "common/display/program.h"
#include "common/text/cp437.h"

namespace soltraza::display {
namespace {

using console::Console;

std::string key_codes(const std::string& key) {
  std::string s;
  for (const char c : key) {
    if (!s.empty()) s += ';';
    s += std::to_string(static_cast<unsigned char>(c));
  }
  return s;
}

void text_screen(Console& con, int depth) {
  con.text_mode(80);
  con.color(15, 1);
  con.locate(1, 1);
  con.print(text::cp("PRUEBA DE TECLAS ñ ░▒▓ NIVEL ") + std::to_string(depth));
  con.color(7, 0);
}

void graphics_screen(Console& con) {
  con.graphics_mode(80);
  auto& s = con.screen();
  // A frame around the screen, a diagonal and a filled block.
  for (int x = 0; x < 640; ++x) {
    s.set_pixel(x, 0, true);
    s.set_pixel(x, 199, true);
  }
  for (int y = 0; y < 200; ++y) {
    s.set_pixel(0, y, true);
    s.set_pixel(639, y, true);
    s.set_pixel(100 + y * 2, y, true);
  }
  for (int y = 120; y < 160; ++y)
    for (int x = 480; x < 560; ++x) s.set_pixel(x, y, true);
  con.locate(3, 30);
  con.print("GRAFICO LEGIBLE");
}

void run(Console& con) {
  const char* depth_text = std::getenv("TERMINAL_FIXTURE_DEPTH");
  const int depth = depth_text ? std::atoi(depth_text) : 0;
  setenv("TERMINAL_FIXTURE_DEPTH", std::to_string(depth + 1).c_str(), 1);
  text_screen(con, depth);
  int count = 0;
  for (;;) {
    const std::string key = con.inkey();
    if (key.empty()) continue;
    ++count;
    if (key == "q") return;
    if (key == "g") graphics_screen(con);
    if (key == "t") text_screen(con, depth);
    if (key == "c") con.run_command("TERMINAL_FIXTURE.EXE");
    if (key == "s") con.run_command("");
    con.locate(5, 1);
    con.print("TECLA " + key_codes(key) + " N=" + std::to_string(count) + "      ");
  }
}

}  // namespace
}  // namespace soltraza::display

int main(int argc, char** argv) {
  return soltraza::display::run_program({"terminal_fixture", "la pantalla de las pruebas de la terminal"},
                                        soltraza::display::run, argc, argv);
}
