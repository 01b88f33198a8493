// What the terminal is, from its environment and its answers.
#include "common/terminal/terminal_kind.h"

#include <gtest/gtest.h>

namespace soltraza::terminal {
namespace {

// Feeds made-up environments to kind_of and made-up answers to with_answers, so the variables and
// the terminal of the test run play no part. The first test checks what the environment alone
// decides; the second starts from two such kinds, one that may know kitty images and one that may
// not, and adds answers.
TEST(TerminalKind, FromTheEnvironment) {
  struct Case {
    // Braced in the order of the fields: term, colorterm, term_program, no_color, kitty_window.
    Environment environment;
    ColourStyle colours;
    bool linux_console;
    bool may_know_kitty;
  };
  const Case cases[] = {
      {{"xterm", "", "", false, false}, ColourStyle::palette16, false, false},
      {{"xterm-256color", "", "", false, false}, ColourStyle::palette256, false, false},
      {{"xterm-256color", "truecolor", "", false, false}, ColourStyle::rgb, false, false},
      {{"xterm-256color", "", "", true, false}, ColourStyle::monochrome, false, false},
      {{"dumb", "", "", false, false}, ColourStyle::monochrome, false, false},
      {{"vt100", "", "", false, false}, ColourStyle::monochrome, false, false},
      {{"linux", "", "", false, false}, ColourStyle::linux16, true, false},
      {{"xterm-kitty", "", "", false, false}, ColourStyle::palette16, false, true},
      {{"xterm-256color", "", "WezTerm", false, false}, ColourStyle::palette256, false, true},
      {{"xterm-256color", "", "", false, true}, ColourStyle::palette256, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.environment.term) + " " + std::string(c.environment.colorterm) + " " +
                 std::string(c.environment.term_program));
    const TerminalKind kind = kind_of(c.environment);
    EXPECT_EQ(kind.colours, c.colours);
    EXPECT_EQ(kind.has_colours(), c.colours != ColourStyle::monochrome);
    EXPECT_EQ(kind.linux_console, c.linux_console);
    EXPECT_EQ(kind.may_know_kitty_graphics, c.may_know_kitty);
    // Even a terminal that may know kitty images shows none until its answers are added.
    EXPECT_EQ(kind.images, ImageProtocol::none);
  }
}

TEST(TerminalKind, PicturesOnlyWhereTheTerminalSaidSo) {
  // This kind may not know kitty images, so a kitty answer alone gives it no pictures; the same
  // answer counts for the kind below.
  const TerminalKind plain = kind_of({"xterm", "", "", false, false});
  const TerminalKind kitty = kind_of({"xterm-kitty", "", "", false, false});
  struct Case {
    const char* what;
    TerminalKind kind;
    // In the order sixel, kitty_graphics, sixel_cursor_mode: {true, false, 2} lists sixel and has
    // the cursor mode known but reset, which can still be set. In the last case both protocols are
    // answered and kitty wins.
    Answers answers;
    ImageProtocol images;
    bool cursor_beside;
  };
  const Case cases[] = {
      {"no answer", plain, {}, ImageProtocol::none, false},
      {"sixel", plain, {true, false, -1}, ImageProtocol::sixel, false},
      {"sixel, the cursor mode reset", plain, {true, false, 2}, ImageProtocol::sixel, true},
      {"sixel, the cursor mode set", plain, {true, false, 1}, ImageProtocol::sixel, true},
      {"sixel, the cursor mode unknown", plain, {true, false, 0}, ImageProtocol::sixel, false},
      {"sixel, the cursor mode never set", plain, {true, false, 4}, ImageProtocol::sixel, false},
      {"kitty where not asked", plain, {false, true, -1}, ImageProtocol::none, false},
      {"kitty", kitty, {true, true, -1}, ImageProtocol::kitty, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TerminalKind kind = with_answers(c.kind, c.answers);
    EXPECT_EQ(kind.images, c.images);
    EXPECT_EQ(kind.sixel_cursor_beside, c.cursor_beside);
    // Answers touch only the picture fields, so the colours must be those the kind came with.
    EXPECT_EQ(kind.colours, c.kind.colours);
  }
}

}  // namespace
}  // namespace soltraza::terminal
