#pragma once
// The graphics mode in text cells: printed characters as text (only where
// the screen remembers that a character was printed), and the drawing as
// Unicode block and braille cells (half blocks on the Linux console) that
// keep what a person reads in it:
// - the shadings the programs tile the screen with (the light, medium and
//   full shade glyphs and colons of code page 437) as a shade of their
//   own, the lines under them (coastlines, the grey line) still drawn;
// - a dashed line (pixels on and off every two) told from a solid one.
#include <array>
#include <cstdint>
#include <vector>

#include "common/display/terminal_colours.h"
#include "common/screen/screen.h"

namespace soltraza::display {

// One terminal cell as drawn: a character and its look.
struct TerminalCell {
  char32_t ch = U' ';
  CellLook look{};
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The characters that draw the graphics mode's pixels.
enum class CellSymbols {
  braille,    // block elements and braille patterns: 2 x 4 dots a cell
  pc_blocks,  // only the blocks of code page 437, which every console font
              // has (the Linux console): 1 x 2 a cell
};

// What a block of 8 x 8 pixels is filled with.
enum class Shading {
  none,
  sparse,  // colons: squares of 2 x 2 pixels apart
  light,   // light shade: single pixels apart
  medium,  // medium shade: a checkerboard
  full,    // (nearly) every pixel lit: drawn reversed, its holes as dots
};

// The shading of the 8 x 8 pixels whose top left corner is (x, y), and the
// pixels that are not part of it (rows top to bottom, most significant bit
// leftmost; for the full shading the pixels that are off).
struct BlockReading {
  Shading shading = Shading::none;
  std::uint8_t rest[8]{};
};
BlockReading read_block(const screen::Screen& screen, int x, int y);

// The character for an 8 x 8 pixel cell (rows top to bottom, most
// significant bit leftmost). Braille: a blank, a block element where each
// quarter is all on or all off, else the braille pattern with a dot for
// each 4 x 2 pixel block holding a lit pixel. PC blocks: the upper, lower
// or full half block for the halves holding a lit pixel.
char32_t graphics_cell_char(const std::uint8_t (&pixel_rows)[8], CellSymbols symbols = CellSymbols::braille);

// The cells of the graphics screen, row by row: 80 x 25 cells times the
// scale (1, 2 or 4 cells a side for each 8 x 8 pixels).
std::vector<TerminalCell> graphics_cells(const screen::Screen& screen, CellSymbols symbols, int scale);

// The same, made again only where the pixels about a character cell or its
// printed character changed since the last screen it was asked for.
class GraphicsCells {
 public:
  const std::vector<TerminalCell>& cells(const screen::Screen& screen, CellSymbols symbols, int scale);

 private:
  bool valid_ = false;
  int scale_ = 1;
  CellSymbols symbols_ = CellSymbols::braille;
  int colour_ = -1;
  int text_columns_ = 80;
  std::array<std::uint8_t, screen::video_memory_bytes> memory_{};
  std::array<std::uint8_t, screen::rows * 80> chars_{};
  std::vector<TerminalCell> cells_;
};

}  // namespace soltraza::display
