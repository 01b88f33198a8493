// The exact pixels of the graphics mode for terminals that show images:
// the sixel and kitty images decoded again give the screen's pixels, and an
// image protocol is used only where the terminal answered that it has it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/display/terminal_image.h"

namespace soltraza::display {
namespace {

using screen::Screen;

// The slanted line goes down five rows a column and starts again every 40 columns (x = 39 is at y
// = 195, x = 40 at y = 0), so a picture shifted or cut at the wrong width no longer matches; the
// line at x = 317 runs the full height. Colour 14 is the one the PNG test expects for lit pixels.
Screen drawing() {
  Screen s;
  s.set_mode(screen::Mode::graphics, 80);
  for (int x = 0; x < 640; ++x) s.set_pixel(x, (x * 5) % 200, true);
  for (int y = 0; y < 200; ++y) s.set_pixel(317, y, true);
  s.put_char(12, 40, 'M', 0x07);
  s.set_display_colour(14);
  return s;
}

// A small sixel decoder: the pixels drawn in colour 1 of a two-colour image.
struct Bitmap {
  // Both stay 0 when the image carries no raster attributes; nothing is then drawn into the
  // bitmap.
  int width = 0, height = 0;
  std::vector<bool> on;
  // There is no range check: the rows lie one after the other, so an x past the width would read
  // the next row.
  bool at(int x, int y) const { return on[static_cast<std::size_t>(y * width + x)]; }
};

Bitmap decode_sixel(const std::string& s) {
  Bitmap b;
  std::size_t i = s.find('q');
  EXPECT_EQ(s.substr(0, 2), "\x1bP");
  EXPECT_TRUE(s.ends_with("\x1b\\"));
  ++i;
  // Reads the digits at i and leaves i on the first character after them; without a digit there
  // the result is 0 and i stays.
  auto number = [&]() {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  // Raster attributes are four numbers after the quote: the first two, the pixel aspect, are read
  // only to step over them, the last two are the width and height in pixels.
  if (s[i] == '"') {
    ++i;
    number();
    ++i;
    number();
    ++i;
    b.width = number();
    ++i;
    b.height = number();
  }
  b.on.assign(static_cast<std::size_t>(b.width * b.height), false);
  int colour = 0, x = 0, band = 0;
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    if (c == '#') {
      ++i;
      // The number selects the colour for the sixels that follow, also when a definition comes
      // after it; the definition's own numbers are skipped.
      colour = number();
      if (i < s.size() && s[i] == ';') {  // a colour definition
        while (i < s.size() && (s[i] == ';' || (s[i] >= '0' && s[i] <= '9'))) ++i;
      }
      continue;
    }
    if (c == '$') {
      x = 0;
      ++i;
      continue;
    }
    // A new band starts at the left edge six pixel rows further down, whereas '$' goes back to the
    // left in the same band to lay another colour over it.
    if (c == '-') {
      x = 0;
      band += 6;
      ++i;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++i;
      repeat = number();
    }
    // A sixel character is six pixels one above the other, bit 0 on top: '~' is 126 - 63 = 63, all
    // six lit, and '?' is 0, none.
    const int bits = s[i++] - 63;
    // Every colour moves x, but only colour 1 sets pixels. The height test is needed for the last
    // band: 200 rows take 34 bands, which reach to row 204, and its lower four rows fall outside
    // the image.
    for (int r = 0; r < repeat; ++r, ++x)
      for (int k = 0; k < 6; ++k)
        if ((bits >> k) & 1 && band + k < b.height && x < b.width && colour == 1)
          b.on[static_cast<std::size_t>((band + k) * b.width + x)] = true;
  }
  return b;
}

std::string base64_decode(const std::string& in) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (const char c : in) {
    const auto d = digits.find(c);
    // The padding '=' is no digit and is passed over.
    if (d == std::string::npos) continue;
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    // A byte goes out as soon as eight bits are there; the bits left at the end are dropped.
    // "TQ==" gives 19 and 16, so v = 1232 with 12 bits, and 1232 >> 4 = 77 is 'M'.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xff);
    }
  }
  return out;
}

TEST(TerminalImage, SixelHasTheScreensPixels) {
  const Screen s = drawing();
  struct Case {
    CellPixels cell;
    int scale_y;
  };
  // Cells of 8 x 8 give the screen's own 640 x 200 pixels; cells of 8 x 16 give 640 x 400, with
  // each screen row drawn twice.
  for (const Case c : {Case{{8, 8}, 1}, Case{{8, 16}, 2}}) {
    SCOPED_TRACE(c.cell.height);
    const Bitmap b = decode_sixel(sixel_image(s, c.cell, 80, 25));
    ASSERT_EQ(b.width, 640);
    ASSERT_EQ(b.height, 200 * c.scale_y);
    // Wrong pixels are counted and compared once, so a failure gives one number and not a message
    // for each pixel.
    int wrong = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) wrong += b.at(x, y) != s.pixel(x, y / c.scale_y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TerminalImage, KittyImageIsThePngOfTheScreenInPieces) {
  const Screen s = drawing();
  const std::string out = kitty_image(s, 80, 25);
  // Pieces: "ESC _ G keys ; data ESC \", all but the last with m=1.
  std::string data;
  std::size_t at = 0;
  int pieces = 0;
  while (at < out.size()) {
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0);
    const auto semi = out.find(';', at);
    const auto end = out.find("\x1b\\", at);
    const std::string keys = out.substr(at + 3, semi - at - 3);
    if (pieces == 0) {
      EXPECT_NE(keys.find("a=T,f=100"), std::string::npos) << keys;
    }
    // The kitty protocol allows at most 4096 bytes of encoded data in one piece.
    EXPECT_LE(end - semi - 1, 4096u);
    data += out.substr(semi + 1, end - semi - 1);
    at = end + 2;
    ++pieces;
    // Must come after at has moved on: only then does at < out.size() tell whether another piece
    // follows.
    EXPECT_EQ(keys.find("m=1") != std::string::npos, at < out.size()) << keys;
  }
  const std::string png_bytes = base64_decode(data);
  EXPECT_EQ(png_bytes, graphics_png(s));

  png_image image{};
  // libpng refuses the image without its version; the format is set after the header is read,
  // because that call fills in the file's own format, and PNG_IMAGE_SIZE depends on it.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png_bytes.data(), png_bytes.size()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 200u);
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const auto* p = &rgb[static_cast<std::size_t>((y * 640 + x) * 3)];
      const std::uint32_t colour = (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
      // Lit pixels must have the display colour set in drawing(), unlit ones black.
      wrong += colour != (s.pixel(x, y) ? screen::pc_colour_rgb(14) : 0u);
    }
  EXPECT_EQ(wrong, 0);
}

TEST(TerminalImage, AProtocolOnlyWhereTheTerminalAnswered) {
  {
    TerminalImages images(terminal::kind_of({"xterm-256color", "", "", false, false}));
    // The sixel cursor mode asked, then the device attributes.
    EXPECT_EQ(images.queries(), "\x1b[?8452$p\x1b[c");
    // The same replies are filled in step by step below; update gives true just at the steps where
    // the protocol or the cursor behaviour changes.
    TerminalReplies replies;
    EXPECT_FALSE(images.update(replies));
    EXPECT_EQ(images.protocol(), ImageProtocol::none);
    replies.device_attributes = true;
    EXPECT_FALSE(images.update(replies));
    replies.sixel = true;
    EXPECT_TRUE(images.update(replies));
    EXPECT_EQ(images.protocol(), ImageProtocol::sixel);
    EXPECT_FALSE(images.sixel_ends_on_last_row());
    // In a mode report 2 means that the mode is reset.
    replies.sixel_cursor_mode = 2;
    EXPECT_TRUE(images.update(replies));
    EXPECT_TRUE(images.sixel_ends_on_last_row());
    // A kitty answer nobody asked for counts for nothing.
    replies.kitty_graphics = true;
    EXPECT_FALSE(images.update(replies));
    EXPECT_EQ(images.protocol(), ImageProtocol::sixel);
  }
  {
    TerminalImages images(terminal::kind_of({"xterm-256color", "", "", false, true}));
    EXPECT_NE(images.queries().find("\x1b_G"), std::string::npos);
    TerminalReplies replies;
    replies.device_attributes = true;
    EXPECT_FALSE(images.update(replies));  // asked, not answered: none
    replies.kitty_graphics = true;
    EXPECT_TRUE(images.update(replies));
    EXPECT_EQ(images.protocol(), ImageProtocol::kitty);
  }
  // The Linux console is asked nothing but its attributes.
  EXPECT_EQ(TerminalImages(terminal::kind_of({"linux", "", "", false, false})).queries(), "\x1b[c");
}

// Gives images that have settled on one protocol, kitty or sixel, since the two replies are set
// opposite to each other. The queries go out before the replies are taken, as a kitty answer
// counts only where it was asked for.
TerminalImages images_answering(bool kitty, int sixel_cursor_mode = -1) {
  TerminalImages images(terminal::kind_of({"xterm-256color", "", "", false, kitty}));
  images.queries();
  TerminalReplies replies;
  replies.device_attributes = true;
  replies.sixel = !kitty;
  replies.kitty_graphics = kitty;
  replies.sixel_cursor_mode = sixel_cursor_mode;
  images.update(replies);
  return images;
}

// The sixel pictures of the output, each with the cursor position before it.
struct PlacedSixel {
  // The position last set by a cursor sequence, counted from 1; 0 when none came before the
  // picture.
  int row = 0, column = 0;
  std::string sixel;
};
// Walks through the output and follows only the cursor positions given with H; a picture's own
// movement of the cursor is not followed. "ESC [3;75H" before a picture gives row 3, column 75.
// Other sequences are passed over up to their final letter.
std::vector<PlacedSixel> placed_sixels(const std::string& out) {
  std::vector<PlacedSixel> found;
  std::size_t at = 0;
  int row = 0, column = 0;
  while (at < out.size()) {
    if (out.compare(at, 2, "\x1bP") == 0) {
      const auto end = out.find("\x1b\\", at);
      found.push_back({row, column, out.substr(at, end + 2 - at)});
      at = end + 2;
    } else if (out.compare(at, 2, "\x1b[") == 0) {
      const auto end = out.find_first_of("HJlhm", at + 2);
      if (out[end] == 'H') std::sscanf(out.c_str() + at + 2, "%d;%d", &row, &column);
      at = end + 1;
    } else {
      ++at;
    }
  }
  return found;
}

TEST(TerminalImage, AfterTheFirstPictureOnlyTheChangedCellsAreSent) {
  Screen s = drawing();
  const CellPixels cell{10, 20};
  TerminalImages images = images_answering(false);
  std::string out;
  images.render(s, cell, {2, 3}, out);
  auto sixels = placed_sixels(out);
  ASSERT_EQ(sixels.size(), 1u);
  EXPECT_EQ(sixels[0].row, 2);
  EXPECT_EQ(sixels[0].column, 3);
  // 80 columns of 10 pixels: the whole screen.
  EXPECT_EQ(decode_sixel(sixels[0].sixel).width, 800);

  // A clock's seconds: one character of row 2, column 73.
  s.put_char(2, 73, '7', 0x07);
  out.clear();
  images.render(s, cell, {2, 3}, out);
  sixels = placed_sixels(out);
  ASSERT_EQ(sixels.size(), 1u);
  // The picture's corner is at row 2, column 3, so the cell at row 2, column 73 lands one row and
  // 72 columns further on.
  EXPECT_EQ(sixels[0].row, 2 + 1);
  EXPECT_EQ(sixels[0].column, 3 + 72);
  const Bitmap b = decode_sixel(sixels[0].sixel);
  ASSERT_EQ(b.width, 10);
  ASSERT_EQ(b.height, 20);
  int wrong = 0;
  // The cell's 8 x 8 pixels are stretched to 10 x 20 by whole division: x = 0 to 9 takes the
  // screen columns 0, 0, 1, 2, 3, 4, 4, 5, 6, 7.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) wrong += b.at(x, y) != s.pixel(72 * 8 + x * 8 / 10, 8 + y * 8 / 20);
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(out.size(), 200u);

  // Nothing changed: nothing but the cursor hidden.
  out.clear();
  images.render(s, cell, {2, 3}, out);
  EXPECT_TRUE(placed_sixels(out).empty());

  // Another colour, another place, or the terminal forgotten: in full.
  s.set_display_colour(7);
  out.clear();
  images.render(s, cell, {2, 3}, out);
  // at(0) throws when no picture was sent, so a missing one fails the test.
  EXPECT_EQ(decode_sixel(placed_sixels(out).at(0).sixel).width, 800);
  out.clear();
  images.render(s, cell, {1, 1}, out);
  EXPECT_EQ(decode_sixel(placed_sixels(out).at(0).sixel).width, 800);
  images.forget();
  out.clear();
  images.render(s, cell, {1, 1}, out);
  EXPECT_EQ(decode_sixel(placed_sixels(out).at(0).sixel).width, 800);
}

// Image 1 is the whole screen and row r has the number r + 1, so rows 2 and 24 are images 3 and 25
// and never replace the whole picture.
TEST(TerminalImage, KittyGetsTheChangedRowsAsPicturesOfTheirOwn) {
  Screen s = drawing();
  TerminalImages images = images_answering(true);
  std::string out;
  images.render(s, {}, {1, 1}, out);
  EXPECT_NE(out.find("a=T,f=100,i=1,"), std::string::npos);
  s.put_char(2, 73, '7', 0x07);
  s.put_char(24, 1, 'x', 0x07);
  out.clear();
  images.render(s, {}, {1, 1}, out);
  // The comma matters: without it the numbers 10 to 19 would match too.
  EXPECT_EQ(out.find("i=1,"), std::string::npos);
  // Rows 2 and 24, each replacing what was sent for it before.
  EXPECT_NE(out.find("\x1b[2;1H\x1b_Ga=d,d=I,i=3,q=2\x1b\\\x1b_Ga=T,f=100,i=3,q=2,C=1,c=80,r=1,"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\x1b[24;1H\x1b_Ga=d,d=I,i=25,q=2\x1b\\\x1b_Ga=T,f=100,i=25,q=2,C=1,c=80,r=1,"),
            std::string::npos);
  // The limit holds for both rows together, so it also fails if unchanged rows are sent along.
  EXPECT_LT(out.size(), 2000u);
}

}  // namespace
}  // namespace soltraza::display
