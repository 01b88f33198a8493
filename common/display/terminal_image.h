#pragma once
// The exact pixels of the graphics mode in terminals that show images: the
// sixel graphics of the DEC terminals or the kitty image protocol. Used
// only where the terminal said so itself, in its answer to the device
// attributes query (sixel) or to a kitty graphics query; everywhere else
// the graphics mode is drawn as text and block or braille cells.
#include <cstdint>
#include <string>

#include "common/display/terminal_keys.h"
#include "common/display/terminal_render.h"
#include "common/screen/screen.h"

namespace soltraza::display {

enum class ImageProtocol { none, sixel, kitty };

// The size of a terminal cell in pixels, when the terminal tells it.
struct CellPixels {
  int width = 0;
  int height = 0;
};

// The graphics screen as a sixel image of columns x rows cells of the
// given pixel size (scaled from 640 x 200 by whole pixels, nearest first).
std::string sixel_image(const screen::Screen& screen, CellPixels cell, int columns, int rows);

// The graphics screen as a kitty image (a PNG sent in pieces) placed over
// columns x rows cells, replacing the last one.
std::string kitty_image(const screen::Screen& screen, int columns, int rows);

// The two-colour PNG of the graphics screen (640 x 200, the display colour
// on black), in memory.
std::string graphics_png(const screen::Screen& screen);

class TerminalImages {
 public:
  // The queries sent when the terminal is taken: the device attributes
  // always; the kitty graphics query only where the environment names a
  // terminal that may know it (TERM=xterm-kitty, KITTY_WINDOW_ID, ...).
  std::string queries();

  // Takes the terminal's answers; true when the protocol changed.
  bool update(const TerminalReplies& replies);
  ImageProtocol protocol() const { return protocol_; }

  // Appends the image of the graphics screen over the cells of 80 x 25
  // from the top left corner (sixel: only with the cell size known).
  void render(const screen::Screen& screen, CellPixels cell, std::string& out) const;
  // Appends what removes a shown image (before text is drawn again).
  void clear(std::string& out) const;

 private:
  ImageProtocol protocol_ = ImageProtocol::none;
  bool kitty_asked_ = false;
};

}  // namespace soltraza::display
