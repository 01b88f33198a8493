#pragma once
// A terminal emulator (libvterm) that the tests feed with what the terminal
// display writes, to read back the rows, colours and cursor a person would see.
#include <vterm.h>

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
  bool blink = false;
  bool reverse = false;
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
    out.blink = vc.attrs.blink;
    out.reverse = vc.attrs.reverse;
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
