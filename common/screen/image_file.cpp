/*
 * Moves the contents of video memory to and from screen-image files. On loading, load_image_file
 * finds the file and reads it whole, then hands the bytes to load_image_bytes, which checks the
 * header before it changes the screen. On saving, write_image_file takes header and data from
 * image_file_bytes and puts them on disk. Loading reports trouble by throwing a Fault, whereas a
 * failed write shows only in the returned false.
 */
#include "common/screen/image_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "common/files/file_names.h"
#include "common/files/supplied_files.h"
#include "common/text/fault.h"

namespace soltraza::screen {

namespace {
// Does no bounds check, so the caller must know that at + 1 lies inside bytes. The bytes 34 12
// give 1234h.
std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void put_word(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
}  // namespace

std::size_t load_image_bytes(Screen& screen, std::span<const std::uint8_t> file) {
  // The header: mark, segment, offset, length.
  if (file.size() < image_header_bytes || file[0] != image_file_mark || word_at(file, 1) != video_segment)
    throw Fault(ErrorNumber::bad_file_mode, "not a screen image");
  const std::size_t offset = word_at(file, 3);
  const std::size_t length = word_at(file, 5);
  // The bytes present, up to the length, and no further than video memory.
  const std::size_t present = std::min(length, file.size() - image_header_bytes);
  // The offset may lie past video memory, where the unsigned subtraction would wrap to a huge
  // number. Offset 16000 leaves room for 384 bytes.
  const std::size_t room = offset < video_memory_bytes ? video_memory_bytes - offset : 0;
  const std::size_t count = std::min(present, room);
  if (count > 0) {
    const auto source = file.subspan(image_header_bytes, count);
    std::copy(source.begin(), source.end(), screen.memory().begin() + static_cast<std::ptrdiff_t>(offset));
    screen.touch();
    // Must follow the copy, because it compares the remembered characters with the pixels now in
    // memory.
    screen.forget_overdrawn_chars(1, rows, 1, screen.columns());
  }
  return count;
}

std::size_t load_image_file(Screen& screen, const std::filesystem::path& dir, std::string_view name) {
  const auto path = files::find_file(dir, name);
  if (!path) {
    files::note_unopened(dir, name, ENOENT);
    throw Fault(ErrorNumber::file_not_found, "screen image not found");
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    // A failed open need not set errno, so EIO stands in for 0.
    files::note_unopened(dir, name, errno != 0 ? errno : EIO);
    throw Fault(ErrorNumber::device_io_error, "screen image unreadable");
  }
  std::vector<std::uint8_t> bytes(image_file_max_bytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail bits, which is normal here; only the bad
  // bit means a read error.
  if (in.bad()) throw Fault(ErrorNumber::device_io_error, "screen image unreadable");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return load_image_bytes(screen, bytes);
}

std::vector<std::uint8_t> image_file_bytes(const Screen& screen, std::uint16_t offset, std::uint16_t length) {
  if (std::size_t{offset} + length > video_memory_bytes)
    throw std::out_of_range("screen image range past video memory");
  std::vector<std::uint8_t> out;
  out.reserve(image_header_bytes + length);
  out.push_back(image_file_mark);
  put_word(out, video_segment);
  put_word(out, offset);
  put_word(out, length);
  const auto memory = screen.memory().subspan(offset, length);
  out.insert(out.end(), memory.begin(), memory.end());
  return out;
}

bool write_image_file(const std::filesystem::path& path, const Screen& screen, std::uint16_t offset,
                      std::uint16_t length) {
  // Built before the file is opened, so a range that throws does not truncate an existing file.
  const auto bytes = image_file_bytes(screen, offset, length);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still reaches the result.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace soltraza::screen
