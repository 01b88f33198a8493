// Loading screen-image files, hostile headers included: nothing is ever
// written outside the 16 KiB of video memory.
#include "common/screen/image_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "common/text/fault.h"

namespace soltraza::screen {
namespace {

namespace fs = std::filesystem;

// Builds a seven-byte header, its three words low byte first so that B800h is stored as 00 B8,
// followed by data_bytes copies of fill. The length in the header is independent of the data
// really present, which lets a case make the two disagree.
std::vector<std::uint8_t> image(std::uint8_t mark, std::uint16_t segment, std::uint16_t offset, std::uint16_t length,
                                std::size_t data_bytes, std::uint8_t fill = 0xAA) {
  // Sized at once: GCC's array-bounds check misreads an insert after an
  // initializer list of seven bytes.
  std::vector<std::uint8_t> out(7 + data_bytes, fill);
  out[0] = mark;
  out[1] = static_cast<std::uint8_t>(segment & 0xFF);
  out[2] = static_cast<std::uint8_t>(segment >> 8);
  out[3] = static_cast<std::uint8_t>(offset & 0xFF);
  out[4] = static_cast<std::uint8_t>(offset >> 8);
  out[5] = static_cast<std::uint8_t>(length & 0xFF);
  out[6] = static_cast<std::uint8_t>(length >> 8);
  return out;
}

// A screen whose video memory holds a known pattern, so that every byte a
// load touches shows.
Screen patterned_screen(Mode mode) {
  Screen screen;
  // The mode comes first because setting it clears the memory that the pattern then fills.
  screen.set_mode(mode, 80);
  for (std::size_t i = 0; i < video_memory_bytes; ++i) screen.memory()[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return screen;
}

TEST(ImageFile, HostileHeadersAreRefusedOrClippedToVideoMemory) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    bool refused;
    std::size_t first_changed;  // bytes first_changed .. first_changed + copied - 1 become AAh
    std::size_t copied;
  };
  // What is copied is the smallest of the stated length, the bytes present and the room after the
  // offset: from 16380 only 16384 - 16380 = 4 remain. An offset at or past the end copies nothing
  // but is not refused; only a short header, a wrong mark or a wrong segment is.
  const std::vector<Case> cases = {
      {"empty file", {}, true, 0, 0},
      {"short header", {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x10}, true, 0, 0},
      {"wrong first byte", image(0xFE, 0xB800, 0, 100, 100), true, 0, 0},
      {"wrong segment", image(0xFD, 0xB000, 0, 100, 100), true, 0, 0},
      {"header only", image(0xFD, 0xB800, 0, 100, 0), false, 0, 0},
      {"whole screen", image(0xFD, 0xB800, 0, 0x4000, 0x4000), false, 0, 0x4000},
      {"length past 16 KiB", image(0xFD, 0xB800, 0, 0xFFFF, 0xFFFF), false, 0, 0x4000},
      {"more bytes than the length", image(0xFD, 0xB800, 10, 20, 500), false, 10, 20},
      {"fewer bytes than the length", image(0xFD, 0xB800, 10, 500, 20), false, 10, 20},
      {"offset near the end", image(0xFD, 0xB800, 16380, 100, 100), false, 16380, 4},
      {"offset past the end", image(0xFD, 0xB800, 0x4000, 100, 100), false, 0, 0},
      {"largest offset and length", image(0xFD, 0xB800, 0xFFFF, 0xFFFF, 0xFFFF), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Mode mode : {Mode::text, Mode::graphics}) {
      Screen screen = patterned_screen(mode);
      // A full copy taken before the load supplies the expected value of each byte the load must
      // leave alone.
      const Screen before = screen;
      // When the loader throws, this stays 0, so a refused file must also leave all of video
      // memory as it was.
      std::size_t copied = 0;
      bool refused = false;
      try {
        copied = load_image_bytes(screen, c.file);
      } catch (const Fault& fault) {
        refused = true;
        EXPECT_EQ(fault.number(), ErrorNumber::bad_file_mode);
      }
      EXPECT_EQ(refused, c.refused);
      EXPECT_EQ(copied, c.copied);
      for (std::size_t i = 0; i < video_memory_bytes; ++i) {
        const bool loaded = i >= c.first_changed && i < c.first_changed + c.copied;
        if (screen.memory()[i] != (loaded ? 0xAA : before.memory()[i])) {
          ADD_FAILURE() << "byte " << i;
          // One differing byte is enough; without the break a wrong load could report thousands of
          // failures.
          break;
        }
      }
      EXPECT_EQ(screen.mode(), mode);
      EXPECT_EQ(screen.cursor_row(), before.cursor_row());
    }
  }
}

TEST(ImageFile, WrittenImagesLoadBackInTextAndGraphicsModes) {
  // A text screen of 80 columns uses 80 * 25 * 2 = 4000 bytes, and the graphics mode the full
  // 16384.
  for (const auto& [mode, length] :
       std::vector<std::pair<Mode, std::uint16_t>>{{Mode::text, 4000}, {Mode::graphics, 0x4000}}) {
    SCOPED_TRACE(length);
    const Screen source = patterned_screen(mode);
    const auto file = image_file_bytes(source, 0, length);
    ASSERT_EQ(file.size(), 7u + length);
    // For 4000, which is 0FA0h, the last two header bytes are A0 and 0F.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 7),
              (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, static_cast<std::uint8_t>(length & 0xFF),
                                         static_cast<std::uint8_t>(length >> 8)}));
    Screen target;
    target.set_mode(mode, 80);
    EXPECT_EQ(load_image_bytes(target, file), length);
    EXPECT_TRUE(std::equal(target.memory().begin(), target.memory().begin() + length, source.memory().begin()));
  }
  // The range would end at 17000, beyond the 16384 bytes of video memory. This is reported as
  // std::out_of_range, not as a Fault like a bad file.
  EXPECT_THROW(image_file_bytes(Screen{}, 16000, 1000), std::out_of_range);
}

TEST(ImageFile, TextImagesShowTheirCharactersAndColours) {
  Screen source;
  // The cell is at byte (22 * 80 + 39) * 2 = 3598, inside the 4000 bytes written. Attribute 1Eh is
  // foreground 14 on background 1.
  source.put_char(23, 40, 0xDB, 0x1E);
  Screen target;
  load_image_bytes(target, image_file_bytes(source, 0, 4000));
  EXPECT_EQ(target.char_at(23, 40), 0xDB);
  EXPECT_EQ(target.attribute_at(23, 40), 0x1E);
}

TEST(ImageFile, APictureLoadedInTheGraphicsModeForgetsTheTextItCovers) {
  Screen screen;
  screen.set_mode(Mode::graphics, 80);
  screen.put_char(1, 1, 'A', 0x07);
  screen.put_char(25, 80, 'B', 0x07);
  // Eight bytes of FFh set pixels 0 to 63 of the top row, which spoils the glyph of 'A'. The cell
  // of 'B' keeps its pixels, so its character must stay.
  load_image_bytes(screen, image(0xFD, 0xB800, 0, 8, 8, 0xFF));  // the first scan line of row 1
  EXPECT_EQ(screen.graphics_char_at(1, 1), 0);
  EXPECT_EQ(screen.graphics_char_at(25, 80), 'B');
}

TEST(ImageFile, FilesAreFoundWithoutCaseAndAMissingOneIsFileNotFound) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("image_file_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Screen source;
  source.put_char(1, 1, 'M', 0x07);
  ASSERT_TRUE(write_image_file(dir / "MUF.hlp", source, 0, 4000));
  Screen target;
  // The name differs in case in both parts from the file written, so a plain lookup on a
  // case-sensitive file system would miss it.
  EXPECT_EQ(load_image_file(target, dir, "muf.HLP"), 4000u);
  EXPECT_EQ(target.char_at(1, 1), 'M');
  try {
    load_image_file(target, dir, "MAPA.MUF");
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.number(), ErrorNumber::file_not_found);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace soltraza::screen
