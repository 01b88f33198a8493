#pragma once
// Screen-image files: a 7-byte header (the byte FDh, then the segment, the
// offset and the length of the bytes in video memory as little-endian 16-bit
// words) followed by the bytes, which are loaded unchanged at that offset of
// the screen's video memory. A text-screen image holds the character and
// colour byte pairs of the text mode, a graphics image the pixels.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "common/screen/screen.h"

namespace soltraza::screen {

constexpr std::uint8_t image_file_mark = 0xFD;
constexpr std::uint16_t video_segment = 0xB800;
constexpr std::size_t image_header_bytes = 7;
// The most a file can bring: the header and a 16-bit length of bytes.
constexpr std::size_t image_file_max_bytes = image_header_bytes + 0xFFFF;

// Loads the bytes of a screen-image file into video memory, in either mode.
// Refused (a fault, bad file mode, with the screen unchanged) unless the file
// holds the whole header, starts with FDh and names segment B800h. Then the
// bytes present, up to the length in the header, go to video memory from the
// offset on; what would fall past its 16 KiB is dropped. Returns the number
// of bytes copied. In the graphics mode the characters remembered in cells
// that the picture covers are forgotten.
std::size_t load_image_bytes(Screen& screen, std::span<const std::uint8_t> file);

// Reads the file of that name (without case) in dir and loads it. No such
// file is a fault (file not found); a file that cannot be read, a fault
// (device I/O error). Nothing past image_file_max_bytes is read.
std::size_t load_image_file(Screen& screen, const std::filesystem::path& dir, std::string_view name);

// A screen-image file of video memory from offset on, length bytes (the
// whole of it by default). Throws std::out_of_range when the range passes
// the end of video memory.
std::vector<std::uint8_t> image_file_bytes(const Screen& screen, std::uint16_t offset = 0,
                                           std::uint16_t length = video_memory_bytes);

// Writes image_file_bytes(screen, offset, length) to path; false when it
// cannot be written.
bool write_image_file(const std::filesystem::path& path, const Screen& screen, std::uint16_t offset = 0,
                      std::uint16_t length = video_memory_bytes);

}  // namespace soltraza::screen
