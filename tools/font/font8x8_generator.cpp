// Writes the 8 x 8 code page 437 font of the graphics mode as a C++ source.
//
// Given:    the output file, then console fonts 8 pixels wide (PSF 1 or 2,
//           gzip-compressed or plain) with a Unicode table, in order of
//           preference: the 8-line fonts first, then taller ones for the
//           characters the 8-line fonts lack.
// Returned: status 0 and the source file with all 256 glyphs; status 1 and
//           the missing characters on standard error when some code of the
//           page is in none of the fonts.
// Notes:    each code page 437 byte is turned into its Unicode character;
//           the glyph is taken from the first font whose table holds it
//           with a glyph of its own: one the font does not draw alike for
//           another character of the page (an arrow standing in for a
//           triangle) and, for the characters other than the Latin, box and
//           block ones, which are chosen first, one not already chosen for
//           another code (some 8-line fonts draw Greek letters as box
//           corners). A glyph of a taller font keeps its size when its drawn
//           rows fit in 7 rows (moved to the same relative height), else its
//           drawn rows are squeezed into the top 7, neighbouring rows merged.
//           Byte 0 is a blank cell.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/text/cp437.h"

namespace {

constexpr int glyph_rows = 8;

struct ConsoleFont {
  std::string name;
  int height = 0;
  int width = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // each: height rows of ceil(width/8) bytes
  std::map<char32_t, std::size_t> glyph_of;       // Unicode character -> glyph index
};

std::optional<std::vector<std::uint8_t>> read_gzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  gzclose(file);
  if (n < 0) return std::nullopt;
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// PSF 1: 2 magic bytes 36h 04h, mode, glyph height; 256 or 512 glyphs of one
// byte a row; the Unicode table holds 16-bit characters per glyph ended by
// FFFFh, FFFEh starting sequences (skipped).
bool parse_psf1(const std::vector<std::uint8_t>& b, ConsoleFont& font) {
  if (b.size() < 4) return false;
  const int mode = b[2];
  font.height = b[3];
  font.width = 8;
  const std::size_t count = (mode & 1) ? 512 : 256;
  const std::size_t size = static_cast<std::size_t>(font.height);
  if (b.size() < 4 + count * size) return false;
  for (std::size_t g = 0; g < count; ++g)
    font.glyphs.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(4 + g * size),
                             b.begin() + static_cast<std::ptrdiff_t>(4 + (g + 1) * size));
  if (!(mode & 2)) return false;  // no Unicode table
  std::size_t at = 4 + count * size;
  for (std::size_t g = 0; g < count && at + 1 < b.size(); ++g) {
    bool in_sequence = false;
    while (at + 1 < b.size()) {
      const char32_t u = static_cast<char32_t>(b[at] | b[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequence = true;
      if (!in_sequence) font.glyph_of.emplace(u, g);
    }
  }
  return true;
}

// PSF 2: magic 72h B5h 4Ah 86h, header of 32-bit words; the Unicode table
// holds UTF-8 characters per glyph ended by FFh, FEh starting sequences.
bool parse_psf2(const std::vector<std::uint8_t>& b, ConsoleFont& font) {
  if (b.size() < 32) return false;
  const std::uint32_t header = le32(b, 8);
  const std::uint32_t flags = le32(b, 12);
  const std::uint32_t count = le32(b, 16);
  const std::uint32_t size = le32(b, 20);
  font.height = static_cast<int>(le32(b, 24));
  font.width = static_cast<int>(le32(b, 28));
  if (count > 65536 || size > 4096 || b.size() < header + std::size_t{count} * size) return false;
  for (std::size_t g = 0; g < count; ++g)
    font.glyphs.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(header + g * size),
                             b.begin() + static_cast<std::ptrdiff_t>(header + (g + 1) * size));
  if (!(flags & 1)) return false;
  std::size_t at = header + std::size_t{count} * size;
  for (std::size_t g = 0; g < count && at < b.size(); ++g) {
    const std::size_t start = at;
    while (at < b.size() && b[at] != 0xFF) ++at;
    const std::string entry(b.begin() + static_cast<std::ptrdiff_t>(start),
                            b.begin() + static_cast<std::ptrdiff_t>(at));
    ++at;
    std::size_t pos = 0;
    while (pos < entry.size() && static_cast<std::uint8_t>(entry[pos]) != 0xFE)
      font.glyph_of.emplace(soltraza::text::next_utf8(entry, pos), g);
  }
  return true;
}

std::optional<ConsoleFont> load_font(const std::string& path) {
  const auto bytes = read_gzip(path);
  if (!bytes) return std::nullopt;
  ConsoleFont font;
  font.name = path.substr(path.find_last_of('/') + 1);
  const auto& b = *bytes;
  bool ok = false;
  if (b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04)
    ok = parse_psf1(b, font);
  else if (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86)
    ok = parse_psf2(b, font);
  if (!ok || font.height < glyph_rows || font.width != 8) return std::nullopt;
  return font;
}

// The 8-line form of a glyph of a font height rows tall.
std::vector<std::uint8_t> eight_rows(const std::vector<std::uint8_t>& rows, int height) {
  if (height == glyph_rows) return rows;
  std::vector<std::uint8_t> out(glyph_rows, 0);
  int first = -1;
  int last = -1;
  for (int r = 0; r < height; ++r)
    if (rows[static_cast<std::size_t>(r)] != 0) {
      if (first < 0) first = r;
      last = r;
    }
  if (first < 0) return out;
  const int span = last - first + 1;
  if (span <= glyph_rows - 1) {
    // Same size, its middle at the same relative height, above the last row.
    const double middle = (first + last) / 2.0 * glyph_rows / height;
    int top = static_cast<int>(middle - (span - 1) / 2.0 + 0.5);
    top = std::clamp(top, 0, glyph_rows - 1 - span);
    for (int i = 0; i < span; ++i) out[static_cast<std::size_t>(top + i)] = rows[static_cast<std::size_t>(first + i)];
    return out;
  }
  // Taller: the drawn rows squeezed into the top 7, each taking the rows of
  // its share merged.
  const int n = glyph_rows - 1;
  for (int d = 0; d < n; ++d)
    for (int r = first + d * span / n; r < first + (d + 1) * span / n; ++r)
      out[static_cast<std::size_t>(d)] |= rows[static_cast<std::size_t>(r)];
  return out;
}

// Latin letters, signs and the box and block characters: a font's glyph for
// them is the one drawn for them. The rest (Greek letters, mathematical
// signs, arrows, symbols) are chosen after them.
bool keeps_its_glyph(char32_t u) { return u <= 0xFF || (u >= 0x2500 && u <= 0x259F); }

bool blank(const std::vector<std::uint8_t>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r == 0; });
}

// Whether the font draws another character of the page with the same rows
// (an arrow standing in for a triangle, double box lines drawn single); a
// Latin, box or block character only gives way to another such.
bool shares_glyph(const ConsoleFont& font, std::size_t glyph, char32_t u) {
  const auto& rows = font.glyphs[glyph];
  if (blank(rows)) return false;
  for (int code = 1; code < 256; ++code) {
    const char32_t other = soltraza::text::cp437_to_unicode(static_cast<std::uint8_t>(code));
    if (other == u || (keeps_its_glyph(u) && !keeps_its_glyph(other))) continue;
    const auto g = font.glyph_of.find(other);
    if (g != font.glyph_of.end() && font.glyphs[g->second] == rows) return true;
  }
  return false;
}

std::string hex_byte(std::uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.cpp FONT.psf[.gz]...\n";
    return 2;
  }
  std::vector<ConsoleFont> fonts;
  for (int i = 2; i < argc; ++i) {
    auto font = load_font(argv[i]);
    if (!font) {
      std::cerr << argv[i] << ": not an 8 x 8 console font with a Unicode table\n";
      return 2;
    }
    fonts.push_back(std::move(*font));
  }

  std::ostringstream out;
  out << "// The 8 x 8 code page 437 font, written by tools/font/generate.sh from the\n"
         "// console fonts of the kbd package:";
  for (const auto& f : fonts) out << ' ' << f.name;
  out << ".\n// Do not edit by hand.\n"
         "#include \"common/screen/font8x8.h\"\n\n"
         "namespace soltraza::screen {\n\n"
         "const std::array<std::uint8_t, 256 * 8> font8x8{\n";
  // The glyph of every code: the Latin, box and block characters first,
  // then the others, which may not repeat a glyph already chosen.
  std::vector<std::vector<std::uint8_t>> chosen(256, std::vector<std::uint8_t>(glyph_rows, 0));
  std::vector<std::string> source(256, "blank");
  const auto already_chosen = [&](const std::vector<std::uint8_t>& rows) {
    return !blank(rows) && std::find(chosen.begin(), chosen.end(), rows) != chosen.end();
  };
  int missing = 0;
  for (const bool keepers : {true, false})
    for (int code = 1; code < 256; ++code) {
      const char32_t u = soltraza::text::cp437_to_unicode(static_cast<std::uint8_t>(code));
      if (keeps_its_glyph(u) != keepers) continue;
      bool found = false;
      for (const auto& f : fonts) {
        const auto g = f.glyph_of.find(u);
        if (g == f.glyph_of.end() || shares_glyph(f, g->second, u)) continue;
        auto rows = eight_rows(f.glyphs[g->second], f.height);
        if (!keepers && already_chosen(rows)) continue;
        chosen[static_cast<std::size_t>(code)] = std::move(rows);
        source[static_cast<std::size_t>(code)] = f.name;
        found = true;
        break;
      }
      if (!found) {
        std::cerr << "missing: code " << code << " U+" << std::hex << static_cast<unsigned>(u) << std::dec << '\n';
        ++missing;
      }
    }

  for (int code = 0; code < 256; ++code) {
    const char32_t u = soltraza::text::cp437_to_unicode(static_cast<std::uint8_t>(code));
    const auto& rows = chosen[static_cast<std::size_t>(code)];
    const auto& from = source[static_cast<std::size_t>(code)];
    out << "    ";
    for (const auto r : rows) out << hex_byte(r) << ", ";
    std::string glyph;
    soltraza::text::append_utf8(glyph, u);
    char label[64];
    std::snprintf(label, sizeof label, " // %02Xh", code);  // two blanks before a comment, as clang-format lays it out
    out << label;
    if (code != 0) out << ' ' << glyph;  // never last on the line: a backslash would join the next
    std::snprintf(label, sizeof label, " U+%04X", static_cast<unsigned>(u));
    out << label;
    if (code != 0 && from != fonts.front().name) out << " (" << from << ')';
    out << '\n';
  }
  out << "};\n\n}  // namespace soltraza::screen\n";
  if (missing) return 1;

  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  return file ? 0 : 1;
}
