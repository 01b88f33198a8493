#include "common/display/terminal_image.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/render/png.h"

namespace soltraza::display {

namespace {
using screen::graphics_height;
using screen::graphics_width;

// Sixel colours are given in percent.
std::string percent_rgb(std::uint32_t rgb) {
  // Adding 127 rounds to the nearest percent: 255 gives 25627 / 255 = 100, and 128 gives 50.
  auto pct = [](std::uint32_t v) { return std::to_string((v * 100 + 127) / 255); };
  return pct(rgb >> 16) + ';' + pct((rgb >> 8) & 0xff) + ';' + pct(rgb & 0xff);
}

// One run of sixel characters, "!n" for repeats.
void put_run(std::string& out, char ch, int count) {
  // The first call of each colour pass arrives with a count of 0, before any run exists.
  if (count <= 0) return;
  // A repeat costs at least three characters, so it only saves space from four on: "!4~" against
  // "~~~~".
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += ch;
  } else {
    out.append(static_cast<std::size_t>(count), ch);
  }
}

// With display colour 0 no pixel counts as lit, whatever the memory holds, so the picture is all
// background.
bool lit(const screen::Screen& s, int x, int y) { return s.display_colour() != 0 && s.pixel(x, y); }

constexpr std::string_view base64_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to an unsigned byte keeps a char above 0x7f from spreading its sign bits over the
    // other two bytes.
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += base64_digits[(v >> 18) & 63];
    out += base64_digits[(v >> 12) & 63];
    // Missing bytes become padding: the single byte "M" (0x4D) gives "TQ==".
    out += i + 1 < bytes.size() ? base64_digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? base64_digits[v & 63] : '=';
  }
  return out;
}

}  // namespace

namespace {
// The pixels x0 <= x < x0 + width, y0 <= y < y0 + height of the screen
// scaled to a picture of full_width x full_height, as sixels: the lit ones
// in the drawing colour and the others in black. With the pixels the
// terminal shows already (shown, video memory as last sent), black is put
// only where a lit pixel went out: the rest is left as the terminal has it.
std::string sixel_pixels(const screen::Screen& s, int full_width, int full_height, int x0, int y0, int width,
                         int height, const std::uint8_t* shown = nullptr) {
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  // Each colour is defined where it is first used (black, the drawing colour).
  const std::string definition[2] = {"0;2;0;0;0", "1;2;" + percent_rgb(render::graphics_foreground_rgb(s))};
  bool defined[2] = {false, false};
  std::vector<int> source_x(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) source_x[static_cast<std::size_t>(x)] = (x0 + x) * graphics_width / full_width;
  const auto was_lit = [&](int x, int y) {
    return (shown[screen::pixel_row_offset(y) + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
  };
  std::string line;
  // The colour chosen last stays chosen across bands: a band begins with it.
  int chosen = -1;
  // Graphics new lines owed: written before the next band drawn, never
  // after the last (a new line there would scroll a terminal of 25 rows).
  int new_lines = 0;
  for (int band = 0; band < height; band += 6) {
    bool band_drawn = false;
    const int first_colour = chosen < 0 ? 0 : chosen;
    for (const int colour : {first_colour, 1 - first_colour}) {
      line.clear();
      char run_ch = 0;
      int run = 0;
      bool any = false;
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int k = 0; k < 6 && band + k < height; ++k) {
          const int y = (y0 + band + k) * graphics_height / full_height;
          const int sx = source_x[static_cast<std::size_t>(x)];
          const bool on = lit(s, sx, y);
          if (colour == 1 ? on : !on && (shown == nullptr || was_lit(sx, y))) bits |= 1 << k;
        }
        any = any || bits != 0;
        const char ch = static_cast<char>(63 + bits);
        if (ch == run_ch) {
          ++run;
          continue;
        }
        put_run(line, run_ch, run);
        run_ch = ch;
        run = 1;
      }
      // Nothing to put in this colour: no pass; a run of nothing at the end is left out.
      if (!any) continue;
      if (run_ch != '?') put_run(line, run_ch, run);
      out.append(static_cast<std::size_t>(new_lines), '-');
      new_lines = 0;
      if (band_drawn) out += '$';
      if (colour != chosen) {
        out += '#';
        if (defined[colour]) {
          out += static_cast<char>('0' + colour);
        } else {
          out += definition[colour];
          defined[colour] = true;
        }
        chosen = colour;
      }
      out += line;
      band_drawn = true;
    }
    ++new_lines;
  }
  out += "\x1b\\";
  return out;
}
}  // namespace

std::string sixel_image(const screen::Screen& s, CellPixels cell, int columns, int rows) {
  const int width = columns * cell.width;
  const int height = rows * cell.height;
  return sixel_pixels(s, width, height, 0, 0, width, height);
}

std::string sixel_part(const screen::Screen& s, CellPixels cell, int first_column, int columns, int first_row, int rows,
                       int picture_rows) {
  return sixel_pixels(s, 80 * cell.width, picture_rows * cell.height, first_column * cell.width,
                      first_row * cell.height, columns * cell.width, rows * cell.height);
}

PixelRows pixel_rows_of(int row, int picture_rows) {
  const int first = row * graphics_height / picture_rows;
  const int last = ((row + 1) * graphics_height - 1) / picture_rows;
  return {first, last};
}

std::string graphics_png(const screen::Screen& s) { return graphics_png(s, 0, graphics_height); }

std::string graphics_png(const screen::Screen& s, int first_row, int rows) {
  return render::graphics_rows_png(s, first_row, rows);
}

namespace {
// A PNG sent in pieces of 4096 base64 characters as image id, placed over
// columns x rows cells at the cursor (the cursor stays).
std::string kitty_transmit(const std::string& png, int id, int columns, int rows) {
  constexpr std::size_t piece = 4096;
  const std::string data = base64(png);
  std::string out;
  // 4096 is a multiple of 4, so no base64 group is split. 10000 characters go as 4096, 4096 and
  // 1808, marked m=1, m=1 and m=0.
  for (std::size_t at = 0; at < data.size() || at == 0; at += piece) {
    const bool first = at == 0;
    const bool more = at + piece < data.size();
    out += "\x1b_G";
    // Only the first piece carries the picture's settings; q=2 keeps the terminal from answering,
    // as an answer would arrive among the typed keys.
    if (first)
      out += "a=T,f=100,i=" + std::to_string(id) + ",q=2,C=1,c=" + std::to_string(columns) +
             ",r=" + std::to_string(rows) + ",";
    out += more ? "m=1" : "m=0";
    out += ';';
    out.append(data, at, piece);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

// Image 1 is the full picture; image 2 + r the row of cells r (0-based).
constexpr int full_picture_id = 1;
constexpr int first_row_picture_id = 2;
}  // namespace

std::string kitty_image(const screen::Screen& s, int columns, int rows) {
  return kitty_transmit(graphics_png(s), full_picture_id, columns, rows);
}

std::string TerminalImages::queries() {
  std::string q;
  if (kind_.may_know_kitty_graphics) {
    // A 1 x 1 image that is only checked, never shown: the answer says OK.
    q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  }
  // DECRQM: is the mode that leaves the cursor beside a sixel picture known?
  if (!kind_.linux_console) q += "\x1b[?8452$p";
  q += "\x1b[c";
  return q;
}

bool TerminalImages::update(const TerminalReplies& replies) {
  const terminal::TerminalKind before = kind_;
  sixel_cursor_mode_ = replies.sixel_cursor_mode;
  kind_ = terminal::with_answers(kind_, {replies.sixel, replies.kitty_graphics, replies.sixel_cursor_mode});
  return kind_.images != before.images || kind_.sixel_cursor_beside != before.sixel_cursor_beside;
}

void TerminalImages::begin_sixel(std::string& out) const {
  if (kind_.sixel_cursor_beside && sixel_cursor_mode_ != 1 && sixel_cursor_mode_ != 3) out += "\x1b[?8452h";
}

void TerminalImages::end_sixel(std::string& out) const {
  if (kind_.sixel_cursor_beside && sixel_cursor_mode_ == 2) out += "\x1b[?8452l";
}

void TerminalImages::render(const screen::Screen& s, CellPixels cell, ImagePlace place, std::string& out) {
  if (kind_.images == ImageProtocol::none) return;
  if (kind_.images == ImageProtocol::sixel && (cell.width <= 0 || cell.height <= 0)) return;
  const bool same = shown_ && place == place_ && cell == shown_cell_ && s.display_colour() == shown_colour_;
  place_ = place;
  // Hidden with the first picture; it stays so until the picture goes.
  if (!same) out += "\x1b[?25l";
  if (same)
    render_changes(s, cell, out);
  else
    render_full(s, cell, out);
  const auto memory = s.memory();
  std::copy(memory.begin(), memory.end(), shown_memory_.begin());
  shown_colour_ = s.display_colour();
  shown_cell_ = cell;
  shown_ = true;
}

void TerminalImages::render_full(const screen::Screen& s, CellPixels cell, std::string& out) {
  // Whatever the terminal showed goes (text about the picture, a notice);
  // the terminal about the picture is the PC's black where it clears in
  // the colour set.
  out += "\x1b[0;40m\x1b[2J\x1b[0m\x1b[" + std::to_string(place_.top) + ';' + std::to_string(place_.left) + 'H';
  if (kind_.images == ImageProtocol::kitty) {
    // The rows sent on their own before go with it.
    out += "\x1b_Ga=d,d=A,q=2\x1b\\";
    out += kitty_image(s, 80, place_.rows);
  } else {
    begin_sixel(out);
    out += sixel_part(s, cell, 0, 80, 0, place_.rows, place_.rows);
    end_sixel(out);
  }
}

void TerminalImages::render_changes(const screen::Screen& s, CellPixels cell, std::string& out) {
  const auto memory = s.memory();
  bool sixel_begun = false;
  // The columns of cells that changed in each row of cells.
  std::vector<std::pair<int, int>> changed(static_cast<std::size_t>(place_.rows), {80, -1});
  for (int row = 0; row < place_.rows; ++row) {
    // The bytes of the pixel rows the row of cells shows that changed.
    const PixelRows shows = pixel_rows_of(row, place_.rows);
    int first = 80, last = -1;
    for (int y = shows.first; y <= shows.last; ++y)
      for (int b = 0; b < 80; ++b) {
        const auto at = screen::pixel_row_offset(y) + static_cast<std::size_t>(b);
        if (memory[at] == shown_memory_[at]) continue;
        first = std::min(first, b);
        last = std::max(last, b);
      }
    changed[static_cast<std::size_t>(row)] = {first, last};
  }
  for (int row = 0; row < place_.rows; ++row) {
    auto [first, last] = changed[static_cast<std::size_t>(row)];
    if (last < 0) continue;
    if (kind_.images == ImageProtocol::sixel) {
      // Rows of cells changed one under the other are one picture (a mark
      // across two rows): the columns of both.
      int rows = 1;
      while (row + rows < place_.rows && changed[static_cast<std::size_t>(row + rows)].second >= 0) {
        first = std::min(first, changed[static_cast<std::size_t>(row + rows)].first);
        last = std::max(last, changed[static_cast<std::size_t>(row + rows)].second);
        ++rows;
      }
      if (!sixel_begun) begin_sixel(out);
      sixel_begun = true;
      out += "\x1b[" + std::to_string(place_.top + row) + ';' + std::to_string(place_.left + first) + 'H';
      out += sixel_pixels(s, 80 * cell.width, place_.rows * cell.height, first * cell.width, row * cell.height,
                          (last - first + 1) * cell.width, rows * cell.height, shown_memory_.data());
      row += rows - 1;
      continue;
    }
    // Kitty: the whole row, replacing the row sent before: the pixel rows
    // the terminal scales into it in the full picture.
    out += "\x1b[" + std::to_string(place_.top + row) + ';' + std::to_string(place_.left) + 'H';
    const int id = first_row_picture_id + row;
    const int top = row * graphics_height / place_.rows;
    const int bottom = (row + 1) * graphics_height / place_.rows;
    out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
    out += kitty_transmit(graphics_png(s, top, bottom - top), id, 80, 1);
  }
  if (sixel_begun) end_sixel(out);
}

void TerminalImages::clear(std::string& out) {
  if (kind_.images == ImageProtocol::kitty) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
  shown_ = false;
}

}  // namespace soltraza::display
