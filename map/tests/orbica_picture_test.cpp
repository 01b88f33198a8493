// The PNG of a graphics dump taken while orbica reads an answer in the
// graphics mode (EMU on): the pixels of the PBM, every row twice, and the
// cursor of the line input as the window shows it.
#include <gtest/gtest.h>

#include <string>

#include "common/render/tests/png_reader.h"
#include "common/testing/headless_run.h"

namespace soltraza {
namespace {

using testing::HeadlessSession;

// A black world map: a screen image of 16384 zero bytes.
std::string blank_map() {
  return std::string{'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'} + std::string(16384, '\0');
}

bool pbm_pixel(const std::string& pbm, int x, int y) {
  const std::size_t header = std::string("P4\n640 200\n").size();
  return (static_cast<unsigned char>(pbm[header + static_cast<std::size_t>(y * 80 + x / 8)]) >> (7 - x % 8)) & 1;
}

TEST(OrbicaPicture, TheGraphicsDumpOfALineInputShowsItsCursor) {
  HeadlessSession session("orbica");
  session.put_file("QTH.DAT", "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n");
  session.put_file("WOLF", "F150,12-21-1994\r\n");
  session.put_file("mapab.pic", blank_map());
  session.put_file("EMU", "on\r\n");
  ASSERT_EQ(session.run("\n12\n21\n10\n2\nF150\nw<dump w>"), 0) << session.error_output();
  ASSERT_EQ(session.dump("w").cursor(), "21,28");

  const std::string pbm = session.dump_file("w.pbm");
  ASSERT_EQ(pbm.size(), std::string("P4\n640 200\n").size() + 16000u);
  const auto png = render::testing::decode_png(session.dump_file("w.png"));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 400);
  EXPECT_TRUE(png.palette);
  EXPECT_EQ(png.bit_depth, 1);
  // Row 21, column 28 of 40: pixels 432..447 across; the cursor is the two
  // bottom lines of the cell, screen rows 166 and 167 (picture rows 332 to
  // 335), in the light grey of the display colour.
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool cursor = x >= 432 && x <= 447 && y >= 332 && y <= 335;
      const std::uint32_t expected = cursor || pbm_pixel(pbm, x, y / 2) ? 0xAAAAAA : 0x000000;
      if (png.at(x, y) != expected && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
  // The cursor is no pixel of the screen itself.
  for (int x = 432; x <= 447; ++x) EXPECT_FALSE(pbm_pixel(pbm, x, 166)) << x;
}

}  // namespace
}  // namespace soltraza
