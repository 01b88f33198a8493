// The graphics calls of the console, the error rule around them and the
// dumps of the graphics mode, in the headless display in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/console/console.h"
#include "common/display/dump.h"
#include "common/display/environment.h"
#include "common/display/headless.h"
#include "common/render/frame.h"
#include "common/screen/font8x8.h"
#include "common/screen/image_file.h"
#include "common/testing/in_process_console.h"

namespace soltraza::console {
namespace {

namespace fs = std::filesystem;

// Draws through the console's graphics calls and checks the result as single pixels, dump files,
// rendered colours and recorded error numbers. SetUp starts each test with an empty key script, so
// the test that reads a line calls start again with its own keys. Tests enter the graphics mode
// before they draw, except where drawing in a text mode is the error being provoked. Files are
// written to and read from dir_.
class GraphicsConsoleTest : public ::soltraza::testing::InProcessConsole {
 protected:
  void SetUp() override { start(""); }

  std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(GraphicsConsoleTest, DumpsOfTheGraphicsModeHoldTheExactPixelsAndTheText) {
  Console& con = *console_;
  con.graphics_mode();
  con.line(0, 0, 639, 0);
  con.pset(639, 199);
  con.locate(2, 1);
  con.print("MFU");
  display::write_dump(screen_, 0, dir_, "chart");

  const auto pbm = file_bytes(dir_ / "chart.pbm");
  const std::string header = "P4\n640 200\n";
  // One bit a pixel makes 640 / 8 = 80 bytes a row, so the full top line is 80 bytes of 0xFF and
  // the last pixel is the lowest bit of the last byte.
  ASSERT_EQ(pbm.size(), header.size() + 200u * 80u);
  EXPECT_EQ(pbm.substr(0, header.size()), header);
  EXPECT_EQ(pbm.substr(header.size(), 80), std::string(80, '\xFF'));
  EXPECT_EQ(pbm.back(), '\x01');
  // Row 9 (the second text row's second scan line) starts with the glyph row of "M".
  const std::uint8_t m_row = screen::font8x8['M' * 8 + 1];
  EXPECT_EQ(static_cast<std::uint8_t>(pbm[header.size() + 9 * 80]), m_row);

  const auto png = file_bytes(dir_ / "chart.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR: width 640, height 400 (every row twice).
  EXPECT_EQ(png.substr(16, 8), std::string("\x00\x00\x02\x80\x00\x00\x01\x90", 8));

  const auto txt = file_bytes(dir_ / "chart.txt");
  EXPECT_EQ(txt.substr(0, txt.find('\n')), "mode=graphics cursor=2,4 beeps=0");
  // Skips two line ends, the status line and text row 1, to reach row 2.
  const auto row2 = txt.substr(txt.find('\n', txt.find('\n') + 1) + 1, 80);
  EXPECT_EQ(row2, "MFU" + std::string(77, ' '));
}

TEST_F(GraphicsConsoleTest, ClsWithAViewClearsOnlyTheView) {
  Console& con = *console_;
  con.graphics_mode();
  // Fills the view with foreground so that the later clear has something to remove; the line at y
  // 150 is drawn with the view lifted because it lies below it.
  con.view(8, 0, 632, 133, 1);
  con.view_off();
  con.line(0, 150, 639, 150);
  con.view(8, 0, 632, 133);
  con.locate(10, 10);
  con.cls();
  EXPECT_EQ(con.point(8, 0), 0);
  EXPECT_EQ(con.point(632, 133), 0);
  EXPECT_EQ(con.point(7, 0), 0);  // never drawn: the fill stayed inside the view
  EXPECT_EQ(con.point(0, 150), 1);
  EXPECT_EQ(con.cursor_row(), 1);
  EXPECT_EQ(con.cursor_column(), 1);
  // A new mode lifts the view.
  con.graphics_mode();
  // Row 199 is below the old view's bottom edge of 133, so this point could not be drawn if the
  // view were still set.
  con.pset(0, 199);
  EXPECT_EQ(con.point(0, 199), 1);
}

TEST_F(GraphicsConsoleTest, TheTextCursorShowsInTheGraphicsModeOnlyWhileALineIsRead) {
  start("12\n");
  Console& con = *console_;
  con.show_cursor(true);
  EXPECT_TRUE(screen_.cursor_visible());
  con.graphics_mode();
  EXPECT_FALSE(screen_.cursor_visible());
  con.show_cursor(true);
  EXPECT_FALSE(screen_.cursor_visible());
  EXPECT_EQ(con.input_line("HORA"), "12");
  EXPECT_FALSE(screen_.cursor_visible());
}

TEST_F(GraphicsConsoleTest, TheChartSnapshotComesBackWithItsText) {
  Console& con = *console_;
  con.graphics_mode();
  con.locate(24, 1);
  con.print("Opciones: I C L T");
  // 0xCCCC is 1100 repeated, so from the left points 0 and 1 are drawn and 2 and 3 are not.
  con.line(0, 170, 639, 170, 3, 0xCCCC);
  const auto chart = con.get_image(0, 0, 639, 199);
  // 4 bytes of width and height plus 200 rows of 80 bytes.
  EXPECT_EQ(chart.bytes.size(), 16004u);
  con.text_mode(80);
  con.graphics_mode();
  con.cls();
  // Exclusive or onto a cleared screen gives the snapshot's own pixels; anything left there would
  // be inverted.
  con.put_image(0, 0, chart, PutMode::exclusive_or);
  EXPECT_EQ(screen_.char_at(24, 1), 'O');
  EXPECT_EQ(screen_.char_at(24, 17), 'T');
  EXPECT_EQ(con.point(0, 170), 1);
  EXPECT_EQ(con.point(2, 170), 0);
}

TEST_F(GraphicsConsoleTest, TheDisplayColourShowsTheForegroundOrHidesIt) {
  Console& con = *console_;
  con.graphics_mode();
  con.pset(10, 10);
  std::vector<std::uint32_t> rgb(640 * 200);
  for (const auto& [colour, shown] :
       std::vector<std::pair<int, std::uint32_t>>{{0, 0x000000}, {7, 0xAAAAAA}, {15, 0xFFFFFF}, {14, 0xFFFF55}}) {
    SCOPED_TRACE(colour);
    con.display_colour(colour);
    render::render_frame(screen_, {}, std::span<std::uint32_t, render::frame_pixels>(rgb.data(), rgb.size()));
    EXPECT_EQ(rgb[10 * 640 + 10], shown);
    // The neighbouring pixel was not set and must stay black whichever foreground colour is
    // chosen.
    EXPECT_EQ(rgb[10 * 640 + 11], 0x000000u);
  }
  // step catches the Fault for a colour outside 0-15 and returns false, so the test can go on to
  // read the number.
  EXPECT_FALSE(con.step([&] { con.display_colour(256); }));
  EXPECT_EQ(con.error_number(), 5);
}

TEST_F(GraphicsConsoleTest, FailedGraphicsStatementsAreSkippedByTheErrorRule) {
  Console& con = *console_;
  struct Case {
    const char* what;
    std::function<void()> statement;
    int error;
  };
  const std::vector<Case> cases = {
      {"a point in a text mode", [&] { con.pset(0, 0); }, 5},
      {"a missing picture", [&] { con.load_image("MAPA.MUF"); }, 53},
  };
  // A statement that runs does not reset error_number, but here each case expects a different
  // number, so a value left from the case before would not pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(con.step(c.statement, c.what));
    EXPECT_EQ(con.error_number(), c.error);
  }
}

TEST_F(GraphicsConsoleTest, PicturesLoadFromTheCurrentDirectoryWithoutCase) {
  Console& con = *console_;
  screen::Screen picture;
  picture.set_mode(screen::Mode::graphics, 80);
  picture.set_pixel(318, 66, true);
  ASSERT_TRUE(screen::write_image_file(dir_ / "mapab.pic", picture));
  const auto previous = fs::current_path();
  // load_image without a folder looks in the current directory, which belongs to the whole process
  // and so has to be put back below.
  fs::current_path(dir_);
  con.graphics_mode();
  // EXPECT and not ASSERT, because a failed ASSERT would return before the directory is restored.
  EXPECT_TRUE(con.step([&] { con.load_image("MAPAB.PIC"); }));
  fs::current_path(previous);
  EXPECT_EQ(con.point(318, 66), 1);
  EXPECT_EQ(con.point(317, 66), 0);
}

}  // namespace
}  // namespace soltraza::console
