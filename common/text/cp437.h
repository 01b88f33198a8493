#pragma once
// Code page 437, the 8-bit character set of every text of the suite.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace soltraza::text {

// The Unicode character shown for a code page 437 byte (1 is ☺, 2 is ☻, 0 is a blank).
char32_t cp437_to_unicode(std::uint8_t code);

// The byte for a Unicode character, if the code page has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

// Whole texts: code page 437 bytes to UTF-8 (every byte as its glyph, so no
// control byte reaches a terminal), and UTF-8 to code page 437 (characters
// the page lacks are dropped; ASCII control characters keep their code).
std::string cp437_to_utf8(std::string_view cp437);
std::string utf8_to_cp437(std::string_view utf8);

// Appends one Unicode character to a UTF-8 text.
void append_utf8(std::string& out, char32_t ch);

// Decodes one UTF-8 character at pos (advancing pos); invalid bytes give U+FFFD.
char32_t next_utf8(std::string_view utf8, std::size_t& pos);

// Programs write their texts as UTF-8 literals: cp("ESTACION DEL AÑO").
inline std::string cp(std::string_view utf8) { return utf8_to_cp437(utf8); }

}  // namespace soltraza::text
