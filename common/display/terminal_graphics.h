#pragma once
// The graphics mode in text cells, one terminal cell for each 8 x 8 pixels
// (a character cell): printed characters as text, and text drawn into a
// picture in the 8 x 8 font on the character grid as text too; the drawing
// as Unicode block and braille cells (half blocks on the Linux console) that
// keep what a person reads in it:
// - the shadings the map program tiles its map with, recognised by their
//   patterns (the glyphs of the light, medium and full shade and the colon
//   at any phase): where the terminal has colours, each a background of its
//   own with the lines over it (coastlines, the grey line, the marks) drawn
//   as braille; where it has none, each a character of its own;
// - a dashed line (pixels on and off every two) told from a solid one.
#include <array>
#include <cstdint>
#include <unordered_map>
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

// How the graphics mode is drawn in a terminal: its characters, and whether
// the shadings are backgrounds of their own (a terminal with colours) or
// characters of their own.
struct GraphicsStyle {
  GraphicsStyle(CellSymbols s = CellSymbols::braille, bool coloured = false)
      : symbols(s), coloured_shadings(coloured) {}
  CellSymbols symbols;
  bool coloured_shadings;
  friend bool operator==(const GraphicsStyle&, const GraphicsStyle&) = default;
};

// The shading of the 8 x 8 pixels whose top left corner is (x, y): the one
// that fills most of them (a block may hold the edges of two shadings, or of
// a shading and none), and the pixels that are not part of it (rows top to
// bottom, most significant bit leftmost; for the full shading the pixels
// that are off: what it inverted). The full shading only where the pixels
// about the block go on lit (pass full_possible).
struct BlockReading {
  Shading shading = Shading::none;
  std::uint8_t rest[8]{};
  // Lines so dense over the shading that the blocks about it tell it better.
  bool dense = false;
  // Patterns alone, nothing over them.
  bool clean = false;
};
// The pixels just about the block: the rows above and below it, the columns
// left and right of it (the top pixel in bit 7).
struct BlockSurround {
  std::uint8_t above = 0, below = 0, left = 0, right = 0;
};
BlockReading read_block(const screen::Screen& screen, int x, int y);
BlockReading read_block(const std::uint8_t (&pixel_rows)[8], bool full_possible = true,
                        const BlockSurround& about = {});

// The character of code page 437 whose glyph the 8 x 8 pixels are, among
// the letters, digits and signs of written words; 0 for none.
std::uint8_t word_glyph(const std::uint8_t (&pixel_rows)[8]);

// The character for an 8 x 8 pixel cell (rows top to bottom, most
// significant bit leftmost). Braille: a blank, a block element where each
// quarter is all on or all off, else the braille pattern with a dot for
// each 4 x 2 pixel block holding a lit pixel. PC blocks: the upper, lower
// or full half block for the halves holding a lit pixel.
char32_t graphics_cell_char(const std::uint8_t (&pixel_rows)[8], CellSymbols symbols = CellSymbols::braille);

// The 80 x 25 cells of the graphics screen, row by row.
std::vector<TerminalCell> graphics_cells(const screen::Screen& screen, GraphicsStyle style);

// What a character cell of the graphics screen is read as: its cell as
// read (with its shading), as a drawing without one, and as a full block;
// whether it shows a
// printed character; the character its
// pixels are the glyph of (0: none); whether its shading is the pattern
// alone, or under lines so dense that the cells about it tell it better.
struct CellReadings {
  TerminalCell read, drawn;
  TerminalCell inverted;  // as a full block with lines inverted in it
  int lit = 0;            // its pixels lit
  bool printed = false;   // a printed character shown as it was printed
  std::uint8_t glyph = 0;
  bool clean = false;
  bool dense = false;
};

// Blocks already read, by their pixels and the pixels just about them (a
// block's reading depends on nothing else): a map tiled with a few patterns
// holds the same blocks again and again.
class BlockReadings {
 public:
  const BlockReading& read(const std::uint8_t (&pixel_rows)[8], bool full_possible, const BlockSurround& about);

 private:
  struct Key {
    std::uint64_t rows;
    std::uint64_t about;  // the four bytes about it and full_possible
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  std::unordered_map<Key, BlockReading, KeyHash> known_;
};

// The same, the reading of the pixels made again only where the pixels
// about a character cell or its printed character changed since the last
// screen it was asked for (one screen followed, whose counts of changes
// tell the rows written since: the others are not compared).
class GraphicsCells {
 public:
  std::vector<TerminalCell> cells(const screen::Screen& screen, GraphicsStyle style);

 private:
  bool valid_ = false;
  GraphicsStyle style_{};
  int colour_ = -1;
  int text_columns_ = 80;
  std::array<std::uint32_t, screen::rows> row_changes_{};
  std::array<std::uint8_t, screen::video_memory_bytes> memory_{};
  std::array<std::uint8_t, screen::rows * 80> chars_{};
  std::vector<CellReadings> readings_;
  BlockReadings blocks_;
};

}  // namespace soltraza::display
