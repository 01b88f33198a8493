/*
 * Sorts a terminal into a TerminalKind in two steps. The environment gives the colours, the
 * console flag and whether kitty images are worth asking about; with_answers then fills in the
 * picture fields on its own copy, leaving the process-wide kind from terminal_kind as it was.
 */
#include "common/terminal/terminal_kind.h"

#include <cstdlib>
#include <initializer_list>

namespace soltraza::terminal {

namespace {
bool ends_with_any(std::string_view s, std::initializer_list<std::string_view> tails) {
  for (const auto t : tails)
    if (s.ends_with(t)) return true;
  return false;
}

// Terminals without colours: the DEC video terminals and the mono entries.
bool has_no_colours(std::string_view term) {
  if (term.empty() || term == "dumb") return true;
  // "vt100" has no colours, but "vte-256color" must go on to the later tests.
  if (term.starts_with("vt") && !term.starts_with("vte")) return true;
  return ends_with_any(term, {"-mono", "-m", "-nc"});
}

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  // A string_view must not be made from null, so an unset variable reads as empty.
  return value ? value : "";
}
}  // namespace

ColourStyle colour_style_of(std::string_view term, std::string_view colorterm, bool no_color) {
  // The order decides conflicts: this test comes first, so COLORTERM=truecolor gives rgb even with
  // NO_COLOR set.
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourStyle::rgb;
  if (no_color || has_no_colours(term)) return ColourStyle::monochrome;
  if (term.starts_with("linux")) return ColourStyle::linux16;
  if (term.find("256col") != std::string_view::npos) return ColourStyle::palette256;
  return ColourStyle::palette16;
}

TerminalKind kind_of(const Environment& e) {
  TerminalKind kind;
  kind.colours = colour_style_of(e.term, e.colorterm, e.no_color);
  kind.linux_console = e.term.starts_with("linux");
  kind.may_know_kitty_graphics = e.kitty_window || e.term == "xterm-kitty" || e.term == "xterm-ghostty" ||
                                 e.term_program == "WezTerm" || e.term_program == "ghostty";
  return kind;
}

const TerminalKind& terminal_kind() {
  static const TerminalKind kind = kind_of({variable("TERM"), variable("COLORTERM"), variable("TERM_PROGRAM"),
                                            !variable("NO_COLOR").empty(), std::getenv("KITTY_WINDOW_ID") != nullptr});
  return kind;
}

TerminalKind with_answers(TerminalKind kind, const Answers& answers) {
  if (kind.may_know_kitty_graphics && answers.kitty_graphics)
    kind.images = ImageProtocol::kitty;
  else if (answers.sixel)
    kind.images = ImageProtocol::sixel;
  else
    kind.images = ImageProtocol::none;
  // Mode 4 is known but permanently reset, so it is left out along with 0 and -1.
  kind.sixel_cursor_beside = answers.sixel_cursor_mode >= 1 && answers.sixel_cursor_mode <= 3;
  return kind;
}

}  // namespace soltraza::terminal
