// The keyboard of the terminal display: the bytes of many terminals for
// one key press, turned into the PC's key codes.
#include <gtest/gtest.h>

#include <vector>

#include "common/display/terminal_keys.h"

namespace soltraza::display {
namespace {

using console::Key;
namespace scan = console::scan;

// A key that gives a character: the code is its place in code page 437.
Key plain(std::uint8_t code) { return {code, false}; }
// A key without a character: the code is the PC's scan code, which may equal a character's code,
// so the flag has to be compared too.
Key extended(std::uint8_t code) { return {code, true}; }

// Everything the decoder gives for the bytes, the bytes held at the end
// counted as followed by quiet.
std::vector<Key> decode_all(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes);
  // Without this a lone Esc would stay held, since it may be the start of a sequence, and no key
  // would come out.
  d.expire();
  std::vector<Key> keys;
  while (auto k = d.next()) keys.push_back(*k);
  return keys;
}

TEST(TerminalKeys, SequencesOfXtermVt220RxvtAndTheLinuxConsole) {
  struct Case {
    const char* terminal;
    std::string_view bytes;
    Key key;
  };
  // Shift and Ctrl in a sequence are dropped: "ESC [1;2P" is F1 like "ESC OP". The numbers before
  // '~' have gaps, F5 being 15 but F6 17, and F10 21 but F11 23. Alt+A, Alt+1 and Alt+0 are
  // written as two literals because C++ would take the letter or digit after \x1b as part of the
  // hex number.
  const Case cases[] = {
      {"xterm F1", "\x1bOP", extended(scan::f1)},
      {"xterm F2", "\x1bOQ", extended(scan::f2)},
      {"xterm F3", "\x1bOR", extended(scan::f3)},
      {"xterm F4", "\x1bOS", extended(scan::f4)},
      {"xterm F5", "\x1b[15~", extended(scan::f5)},
      {"xterm F6", "\x1b[17~", extended(scan::f6)},
      {"xterm F7", "\x1b[18~", extended(scan::f7)},
      {"xterm F8", "\x1b[19~", extended(scan::f8)},
      {"xterm F9", "\x1b[20~", extended(scan::f9)},
      {"xterm F10", "\x1b[21~", extended(scan::f10)},
      {"xterm F11", "\x1b[23~", extended(scan::f11)},
      {"xterm F12", "\x1b[24~", extended(scan::f12)},
      {"xterm Shift+F1", "\x1b[1;2P", extended(scan::f1)},
      {"xterm Ctrl+F10", "\x1b[21;5~", extended(scan::f10)},
      {"old xterm F1 with a modifier", "\x1bO2P", extended(scan::f1)},
      {"VT220 / rxvt F1", "\x1b[11~", extended(scan::f1)},
      {"VT220 / rxvt F4", "\x1b[14~", extended(scan::f4)},
      {"Linux console F1", "\x1b[[A", extended(scan::f1)},
      {"Linux console F2", "\x1b[[B", extended(scan::f2)},
      {"Linux console F5", "\x1b[[E", extended(scan::f5)},
      {"Up", "\x1b[A", extended(scan::up)},
      {"Down", "\x1b[B", extended(scan::down)},
      {"Right", "\x1b[C", extended(scan::right)},
      {"Left", "\x1b[D", extended(scan::left)},
      {"Up, cursor keys in application mode", "\x1bOA", extended(scan::up)},
      {"Ctrl+Left", "\x1b[1;5D", extended(scan::left)},
      {"xterm Home", "\x1b[H", extended(scan::home)},
      {"xterm End", "\x1b[F", extended(scan::end)},
      {"Home in application mode", "\x1bOH", extended(scan::home)},
      {"VT220 Home", "\x1b[1~", extended(scan::home)},
      {"VT220 End", "\x1b[4~", extended(scan::end)},
      {"rxvt Home", "\x1b[7~", extended(scan::home)},
      {"rxvt End", "\x1b[8~", extended(scan::end)},
      {"Insert", "\x1b[2~", extended(scan::insert)},
      {"Delete", "\x1b[3~", extended(scan::del)},
      {"Page Up", "\x1b[5~", extended(scan::page_up)},
      {"Page Down", "\x1b[6~", extended(scan::page_down)},
      {"Shift+Tab", "\x1b[Z", extended(15)},
      {"Enter (CR)", "\r", plain(13)},
      {"Enter (LF)", "\n", plain(13)},
      {"keypad Enter", "\x1bOM", plain(13)},
      {"Backspace (DEL)", "\x7f", plain(8)},
      {"Backspace (BS)", "\x08", plain(8)},
      {"Tab", "\t", plain(9)},
      {"lone Esc", "\x1b", plain(27)},
      {"letter", "a", plain('a')},
      {"ñ", "\xc3\xb1", plain(0xA4)},
      {"Ñ", "\xc3\x91", plain(0xA5)},
      {"á", "\xc3\xa1", plain(0xA0)},
      {"¿", "\xc2\xbf", plain(0xA8)},
      {"░ (three bytes)", "\xe2\x96\x91", plain(0xB0)},
      {"☺", "\xe2\x98\xba", plain(1)},
      {"Alt+Q", "\x1bq", extended(16)},
      {"Alt+P", "\x1bp", extended(25)},
      {"Alt+A",
       "\x1b"
       "a",
       extended(30)},
      {"Alt+L", "\x1bL", extended(38)},
      {"Alt+X", "\x1bx", extended(45)},
      {"Alt+M", "\x1bm", extended(50)},
      {"Alt+1",
       "\x1b"
       "1",
       extended(120)},
      {"Alt+0",
       "\x1b"
       "0",
       extended(129)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    const auto keys = decode_all(c.bytes);
    // Exactly one key: a sequence known only in part would leave its remaining bytes as further
    // keys.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], c.key);
  }
}

// Terminal replies and unknown sequences have to be taken whole; otherwise their letters and
// digits would reach the program as if typed.
TEST(TerminalKeys, WhatIsNoKeyGivesNothing) {
  struct Case {
    const char* what;
    // A view with its length, so that the NUL case holds one byte; made from a plain C string it
    // would be empty and test nothing.
    std::string_view bytes;
  };
  const Case cases[] = {
      {"device attributes reply", "\x1b[?64;1;2;6;22c"},
      {"kitty graphics reply", "\x1b_Gi=31;OK\x1b\\"},
      {"unknown sequence", "\x1b[99~"},
      {"unknown final", "\x1b[5q"},
      {"character outside code page 437", "\xe2\x82\xac"},  // €
      {"stray continuation byte", "\x80"},
      {"invalid lead byte", "\xff"},
      {"unfinished UTF-8 character", "\xc3"},
      {"NUL", std::string_view("\0", 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(decode_all(c.bytes).empty());
  }
}

// The decoder keeps its state between feeds: "ESC", "[2" and "1~" together are F10, and the two
// bytes of ñ arrive in different reads. expire is not called in this first part, so the keys come
// from the completed bytes alone.
TEST(TerminalKeys, SequencesSplitAcrossReadsAndRunsOfKeys) {
  KeyDecoder d;
  d.feed("\x1b");
  // An Esc at the end of a read is held and not yet given as a key.
  EXPECT_TRUE(d.holding());
  EXPECT_FALSE(d.next());
  d.feed("[2");
  EXPECT_FALSE(d.next());
  d.feed("1~a\xc3");
  EXPECT_EQ(d.next(), extended(scan::f10));
  EXPECT_EQ(d.next(), plain('a'));
  EXPECT_FALSE(d.next());
  d.feed("\xb1\r");
  EXPECT_EQ(d.next(), plain(0xA4));
  EXPECT_EQ(d.next(), plain(13));
  // Enter was the last byte and is complete, so nothing waits for more.
  EXPECT_FALSE(d.holding());

  // Esc pressed twice, Esc and then a sign at once, a pasted run.
  const std::vector<Key> twice{plain(27), plain(27)};
  // The first Esc does not turn the second into an Alt key.
  EXPECT_EQ(decode_all("\x1b\x1b"), twice);
  const std::vector<Key> esc_sign{plain(27), plain('<')};
  // Alt is recognised for letters and digits, as in the table above; Esc before this sign stays a
  // key of its own.
  EXPECT_EQ(decode_all("\x1b<"), esc_sign);
  const std::vector<Key> run{plain('E'), plain(13), extended(scan::f1), plain('2'), extended(scan::up), plain(8)};
  // The 2 after "ESC OP" is a key typed next, as the P has already ended F1; in "ESC O2P" it
  // stands before the P and is a modifier.
  EXPECT_EQ(decode_all("E\r\x1bOP2\x1b[A\x7f"), run);
  // An Esc and the start of a sequence with nothing after: Esc and the letters.
  const std::vector<Key> esc_bracket{plain(27), plain('[')};
  EXPECT_EQ(decode_all("\x1b["), esc_bracket);
}

// The replies are noted while the bytes are fed, without a call of next or expire. Each reply gets
// a new decoder, so no flag can come from an earlier one.
TEST(TerminalKeys, RepliesAboutImagesAreRemembered) {
  KeyDecoder d;
  // The 4 among the attributes means sixel graphics; the reply "?1;2c" further down has none, so
  // there only device_attributes is set.
  d.feed("\x1b[?62;4;22c");
  EXPECT_TRUE(d.replies().device_attributes);
  EXPECT_TRUE(d.replies().sixel);
  EXPECT_FALSE(d.replies().kitty_graphics);
  KeyDecoder plain_vt;
  plain_vt.feed("\x1b[?1;2c");
  EXPECT_TRUE(plain_vt.replies().device_attributes);
  EXPECT_FALSE(plain_vt.replies().sixel);
  KeyDecoder kitty;
  kitty.feed("\x1b_Gi=31;OK\x1b\\");
  EXPECT_TRUE(kitty.replies().kitty_graphics);
  KeyDecoder refused;
  // A kitty reply with any text but OK is a refusal: the terminal knows the protocol's form but
  // does not offer the images.
  refused.feed("\x1b_Gi=31;ENOTSUPPORTED\x1b\\");
  EXPECT_FALSE(refused.replies().kitty_graphics);
}

}  // namespace
}  // namespace soltraza::display
