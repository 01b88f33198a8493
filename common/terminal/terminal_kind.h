#pragma once
// What the terminal is, decided in one place: its kind of colours, whether
// it is the Linux console (whose font has the PC's blocks but no braille,
// and which has no second screen), whether it may know the kitty image
// protocol, and, once it has answered the terminal display's queries, the
// pictures it shows. The part that comes from the environment (TERM,
// COLORTERM, NO_COLOR, the variables by which terminals name themselves)
// is computed once for the process; the terminal display adds the answers.
#include <string_view>

namespace soltraza::terminal {

enum class ColourStyle {
  palette16,   // SGR 30-37, 90-97, 40-47, 100-107: the terminal's own 16 colours
  linux16,     // the Linux console: bright foregrounds also bold, 8 backgrounds
  palette256,  // the fixed colours 16-255 of a 256-colour terminal
  rgb,         // 24-bit colours
  monochrome,  // no colours: bold, faint, reverse and blink only
};

enum class ImageProtocol { none, sixel, kitty };

// The variables of the environment the kind is made from.
struct Environment {
  std::string_view term;
  std::string_view colorterm;
  std::string_view term_program;
  bool no_color = false;      // NO_COLOR set to anything but empty
  bool kitty_window = false;  // KITTY_WINDOW_ID set
};

// What a terminal said of itself in its answers to the queries.
struct Answers {
  bool sixel = false;           // its device attributes list sixel graphics
  bool kitty_graphics = false;  // it answered the kitty graphics query OK
  // Its answer on the mode that leaves the cursor beside a sixel picture
  // (private mode 8452): 0 unknown to it, 1-4 known (set, reset,
  // permanently set, permanently reset), -1 no answer.
  int sixel_cursor_mode = -1;
};

struct TerminalKind {
  ColourStyle colours = ColourStyle::palette16;
  bool linux_console = false;
  // Worth asking whether it shows kitty images: it names itself as one of
  // the terminals that know them.
  bool may_know_kitty_graphics = false;
  // From its answers:
  ImageProtocol images = ImageProtocol::none;
  // A sixel picture can end on the last row without scrolling the screen:
  // the terminal knows the mode that leaves the cursor beside the picture
  // and lets it be set.
  bool sixel_cursor_beside = false;

  bool has_colours() const { return colours != ColourStyle::monochrome; }
  friend bool operator==(const TerminalKind&, const TerminalKind&) = default;
};

// The kind of colours from the environment: COLORTERM=truecolor or 24bit,
// then NO_COLOR, then TERM.
ColourStyle colour_style_of(std::string_view term, std::string_view colorterm, bool no_color);

// The kind of a terminal with that environment, before any answer.
TerminalKind kind_of(const Environment& environment);

// The kind of this process's terminal, from its environment, computed at
// the first call.
const TerminalKind& terminal_kind();

// The kind with what the terminal answered: kitty images where it was
// asked and said so, else sixel where it lists them.
TerminalKind with_answers(TerminalKind kind, const Answers& answers);

}  // namespace soltraza::terminal
