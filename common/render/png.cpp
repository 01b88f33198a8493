#include "common/render/png.h"

#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace soltraza::render {

namespace {

// libpng (and zlib with it) is loaded the first time a PNG is written, as
// SDL is for the window: only the dumps, F12, the terminal's pictures and
// --png write one, and a start loads neither.
#define SOLTRAZA_PNG_FUNCTIONS(X) \
  X(png_create_write_struct)      \
  X(png_create_info_struct)       \
  X(png_destroy_write_struct)     \
  X(png_set_longjmp_fn)           \
  X(png_set_write_fn)             \
  X(png_get_io_ptr)               \
  X(png_set_compression_level)    \
  X(png_set_IHDR)                 \
  X(png_set_PLTE)                 \
  X(png_write_info)               \
  X(png_write_row)                \
  X(png_write_end)

struct PngLibrary {
#define SOLTRAZA_PNG_POINTER(name) decltype(&::name) name = nullptr;
  SOLTRAZA_PNG_FUNCTIONS(SOLTRAZA_PNG_POINTER)
#undef SOLTRAZA_PNG_POINTER
};

// The library of the version these sources were built with, loaded once;
// nullptr where it cannot be (then no PNG is written).
const PngLibrary* libpng() {
  static const PngLibrary* const loaded = []() -> const PngLibrary* {
    const std::string file =
        "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." + std::to_string(PNG_LIBPNG_VER_SONUM);
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static PngLibrary library;
    bool complete = true;
#define SOLTRAZA_PNG_LOAD(name)                                                  \
  library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
    SOLTRAZA_PNG_FUNCTIONS(SOLTRAZA_PNG_LOAD)
#undef SOLTRAZA_PNG_LOAD
    return complete ? &library : nullptr;
  }();
  return loaded;
}

// An image for the encoder: width x height pixels made of source rows, each
// written `repeat` times; a palette (empty for RGB) and the bits a pixel.
struct PngImage {
  int width = 0;
  int source_rows = 0;
  int repeat = 1;
  int bit_depth = 8;
  std::vector<std::uint32_t> palette;
  // Fills the packed bytes of a source row.
  std::function<void(int source_row, std::span<png_byte> row)> fill_row;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(libpng()->png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void no_flush(png_structp) {}

// Writes the image through png. libpng reports an error by a longjmp back
// to the setjmp here, so this frame owns no C++ objects and changes none of
// its own variables after it: everything it needs is made by the caller.
bool write_image(const PngLibrary& lib, png_structp png, png_infop info, const PngImage& image,
                 std::span<const png_color> palette, std::span<png_byte> row, std::string& bytes) {
  // png_jmpbuf(png), through the loaded library.
  if (setjmp(*lib.png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) return false;
  lib.png_set_write_fn(png, &bytes, append_bytes, no_flush);
  // The fastest compression: a dump of the map takes 0.11 ms instead of
  // 0.28 ms at the default level, for a file a fifth larger.
  lib.png_set_compression_level(png, 1);
  const bool rgb = image.palette.empty();
  lib.png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                   static_cast<png_uint_32>(image.source_rows * image.repeat), image.bit_depth,
                   rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
  if (!rgb) lib.png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  lib.png_write_info(png, info);
  for (int y = 0; y < image.source_rows; ++y) {
    image.fill_row(y, row);
    for (int k = 0; k < image.repeat; ++k) lib.png_write_row(png, row.data());
  }
  lib.png_write_end(png, nullptr);
  return true;
}

std::string encode(const PngImage& image) {
  const int channels = image.palette.empty() ? 3 : 1;
  std::vector<png_byte> row(static_cast<std::size_t>((image.width * image.bit_depth * channels + 7) / 8));
  std::vector<png_color> palette;
  for (const std::uint32_t c : image.palette)
    palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  std::string bytes;
  const PngLibrary* lib = libpng();
  if (!lib) return {};
  png_structp png = lib->png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = lib->png_create_info_struct(png);
  const bool written = info && write_image(*lib, png, info, image, palette, row, bytes);
  lib->png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written) return {};
  return bytes;
}

// Packs one palette index a pixel into bit_depth bits, each pixel `scale`
// times, most significant bits leftmost.
void pack_indices(std::span<const std::uint8_t> indices, int scale, int bit_depth, std::span<png_byte> row) {
  std::fill(row.begin(), row.end(), png_byte{0});
  const int per_byte = 8 / bit_depth;
  std::size_t out = 0;
  for (const std::uint8_t index : indices)
    for (int k = 0; k < scale; ++k, ++out)
      row[out / static_cast<std::size_t>(per_byte)] |= static_cast<png_byte>(
          index << (8 - bit_depth * (1 + static_cast<int>(out % static_cast<std::size_t>(per_byte)))));
}

// Each bit of the 80 bytes `scale` times.
void widen_bits(std::span<const std::uint8_t> bits, int scale, std::span<png_byte> row) {
  if (scale == 1) {
    std::copy(bits.begin(), bits.end(), row.begin());
    return;
  }
  std::fill(row.begin(), row.end(), png_byte{0});
  std::size_t out = 0;
  for (const std::uint8_t byte : bits)
    for (int bit = 7; bit >= 0; --bit)
      for (int k = 0; k < scale; ++k, ++out)
        if ((byte >> bit) & 1) row[out / 8] |= static_cast<png_byte>(0x80 >> (out % 8));
}

// The fewest bits a pixel that index a palette of n colours.
int bits_for(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

std::string graphics_png(const screen::Screen& s, int first_y, int rows, int scale, int repeat, BlinkPhase phase) {
  PngImage image;
  image.width = frame_width * scale;
  image.source_rows = rows;
  image.repeat = repeat;
  image.bit_depth = 1;
  image.palette = {0x000000, graphics_foreground_rgb(s)};
  const auto cursor = shown_cursor(s, phase);
  const int cell_width = s.cell_width();
  image.fill_row = [&](int source_row, std::span<png_byte> row) {
    const int y = first_y + source_row;
    std::array<std::uint8_t, screen::graphics_row_bytes> bits;
    const auto memory_row = s.pixel_row(y);
    std::copy(memory_row.begin(), memory_row.end(), bits.begin());
    // The cursor lines are lit across the cursor's cell (whole bytes: a
    // cell starts on a byte and is one or two bytes wide).
    if (cursor && y / 8 + 1 == cursor->row && y % 8 >= cursor_first_line)
      for (int b = 0; b < cell_width / 8; ++b)
        bits[static_cast<std::size_t>((cursor->col - 1) * cell_width / 8 + b)] = 0xFF;
    widen_bits(bits, scale, row);
  };
  return encode(image);
}

// The pixels as palette indices (or RGB when they have too many colours).
std::string encode_pixels(std::span<const std::uint32_t> frame, int width, int height, int scale, int repeat) {
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> indices(frame.size());
  std::uint32_t last_colour = 0;
  std::uint8_t last_index = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::uint32_t c = frame[i] & 0xFFFFFF;
    if (palette.empty() || c != last_colour) {
      auto index = static_cast<std::size_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
      if (index == palette.size()) {
        if (palette.size() == 256) {
          palette.clear();  // too many colours: RGB
          break;
        }
        palette.push_back(c);
      }
      last_colour = c;
      last_index = static_cast<std::uint8_t>(index);
    }
    indices[i] = last_index;
  }
  PngImage image;
  image.width = width * scale;
  image.source_rows = height;
  image.repeat = repeat;
  image.palette = palette;
  if (palette.empty()) {
    image.bit_depth = 8;
    image.fill_row = [&](int y, std::span<png_byte> row) {
      std::size_t out = 0;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = frame[static_cast<std::size_t>(y * width + x)];
        for (int k = 0; k < scale; ++k) {
          row[out++] = static_cast<png_byte>(p >> 16);
          row[out++] = static_cast<png_byte>(p >> 8);
          row[out++] = static_cast<png_byte>(p);
        }
      }
    };
  } else {
    image.bit_depth = bits_for(palette.size());
    image.fill_row = [&](int y, std::span<png_byte> row) {
      pack_indices(std::span<const std::uint8_t>(indices).subspan(static_cast<std::size_t>(y * width), width), scale,
                   image.bit_depth, row);
    };
  }
  return encode(image);
}

bool write_file(const std::string& bytes, const std::filesystem::path& path) {
  if (bytes.empty()) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return std::fclose(file.release()) == 0;
}

int repeat_of(PngLayout layout) { return layout.scale * (layout.double_rows ? 2 : 1); }
}  // namespace

std::string screen_png(const screen::Screen& s, PngLayout layout, BlinkPhase phase) {
  if (layout.scale < 1 || layout.scale > 64) return {};
  if (s.mode() == screen::Mode::graphics)
    return graphics_png(s, 0, frame_height, layout.scale, repeat_of(layout), phase);
  std::vector<std::uint32_t> frame(frame_pixels);
  render_frame(s, phase, std::span<std::uint32_t, frame_pixels>(frame.data(), frame_pixels));
  return encode_pixels(frame, frame_width, frame_height, layout.scale, repeat_of(layout));
}

bool write_screen_png(const screen::Screen& s, const std::filesystem::path& path, PngLayout layout, BlinkPhase phase) {
  return write_file(screen_png(s, layout, phase), path);
}

std::string graphics_rows_png(const screen::Screen& s, int first_y, int rows) {
  if (first_y < 0 || rows < 1 || first_y + rows > frame_height) return {};
  return graphics_png(s, first_y, rows, 1, 1, BlinkPhase{true, false});
}

std::string frame_png(std::span<const std::uint32_t, frame_pixels> frame, PngLayout layout) {
  if (layout.scale < 1 || layout.scale > 64) return {};
  return encode_pixels(frame, frame_width, frame_height, layout.scale, repeat_of(layout));
}

std::string image_png(std::span<const std::uint32_t> pixels, int width, int height, int scale) {
  if (width < 1 || height < 1 || scale < 1 || scale > 64 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  return encode_pixels(pixels, width, height, scale, scale);
}

bool write_frame_png(std::span<const std::uint32_t, frame_pixels> frame, const std::filesystem::path& path,
                     PngLayout layout) {
  return write_file(frame_png(frame, layout), path);
}

}  // namespace soltraza::render
