#pragma once
// A terminal emulator (libvterm) that the tests feed with what the terminal
// display writes, to read back the rows, colours and cursor a person would see.
#include <vterm.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/text/cp437.h"

namespace soltraza::display::testing {

struct EmulatedCell {
  char32_t ch = U' ';
  int foreground = -1;  // palette index, -1 for the default colour
  int background = -1;
  long foreground_rgb = -1;  // 0xRRGGBB where the colour was given as RGB
  long background_rgb = -1;
  // The colours as the terminal shows them (its palette applied), 0xRRGGBB,
  // before reverse; the emulator's defaults are black and light grey.
  std::uint32_t shown_foreground = 0;
  std::uint32_t shown_background = 0;
  bool blink = false;
  bool reverse = false;
  bool bold = false;
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &EmulatedTerminal::on_property;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, &EmulatedTerminal::on_output, this);
  }
  ~EmulatedTerminal() { vterm_free(vt_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // The terminal's own 16 colours (0xRRGGBB in ANSI order), and whether it
  // shows bold text in the bright colours (as the Linux console does).
  void set_palette(const std::array<std::uint32_t, 16>& ansi_colours) {
    VTermState* state = vterm_obtain_state(vt_);
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t c = ansi_colours[static_cast<std::size_t>(i)];
      VTermColor colour;
      vterm_color_rgb(&colour, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
      vterm_state_set_palette_color(state, i, &colour);
    }
  }
  void set_bold_is_bright(bool bright) { vterm_state_set_bold_highbright(vterm_obtain_state(vt_), bright ? 1 : 0); }

  void resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
  }

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Row r and column c, 1-based.
  EmulatedCell cell(int r, int c) const {
    VTermScreenCell vc{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &vc);
    EmulatedCell out;
    out.ch = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
    out.foreground = colour_index(vc.fg, true);
    out.background = colour_index(vc.bg, false);
    out.foreground_rgb = colour_rgb(vc.fg);
    out.background_rgb = colour_rgb(vc.bg);
    out.shown_foreground = shown(vc.fg, 0xAAAAAA);
    out.shown_background = shown(vc.bg, 0x000000);
    out.blink = vc.attrs.blink;
    out.reverse = vc.attrs.reverse;
    out.bold = vc.attrs.bold;
    return out;
  }
  // The first n cells of row r as UTF-8.
  std::string row(int r, int n) const {
    std::string s;
    for (int c = 1; c <= n; ++c) text::append_utf8(s, cell(r, c).ch);
    return s;
  }
  int cursor_row() const { return cursor_pos().row + 1; }
  int cursor_col() const { return cursor_pos().col + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_; }
  // What the emulator answered (to a device attributes query).
  std::string take_answers() { return std::exchange(answers_, {}); }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  VTermPos cursor_pos() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  static int colour_index(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;
  }
  // Colours 16-255 as xterm, VTE and tmux show them: a 6 x 6 x 6 cube of
  // the levels below, then 24 greys from 8 in steps of 10.
  static std::uint32_t xterm_colour(int n) {
    if (n >= 232) {
      const std::uint32_t g = static_cast<std::uint32_t>(8 + 10 * (n - 232));
      return (g << 16) | (g << 8) | g;
    }
    static constexpr std::uint32_t levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    n -= 16;
    return (levels[n / 36] << 16) | (levels[n / 6 % 6] << 8) | levels[n % 6];
  }
  std::uint32_t shown(VTermColor c, std::uint32_t default_colour) const {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx >= 16) return xterm_colour(c.indexed.idx);
    vterm_screen_convert_color_to_rgb(screen_, &c);
    return (static_cast<std::uint32_t>(c.rgb.red) << 16) | (static_cast<std::uint32_t>(c.rgb.green) << 8) | c.rgb.blue;
  }
  static long colour_rgb(const VTermColor& c) {
    if (!VTERM_COLOR_IS_RGB(&c) || VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return (static_cast<long>(c.rgb.red) << 16) | (c.rgb.green << 8) | c.rgb.blue;
  }
  static int on_property(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_ = val->boolean;
    return 1;
  }
  static void on_output(const char* s, size_t len, void* user) {
    static_cast<EmulatedTerminal*>(user)->answers_.append(s, len);
  }

  int rows_, columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  bool alternate_ = false;
  std::string answers_;
};

}  // namespace soltraza::display::testing
