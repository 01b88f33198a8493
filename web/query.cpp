/*
 * Parses the raw query of an address into the name and value pairs of a Query and reads them back
 * as values, flags or required texts. parse_query splits at "&" and "=", decodes each side and
 * then checks it, so handlers only see listed names, no repeats and texts that passed
 * printable_utf8. What breaks a rule is thrown as a BadParameter, and the request text quoted in
 * messages goes through shown_text first.
 */
#include "web/query.h"

#include <algorithm>

namespace soltraza::web {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 sequence starting at text[i], 0 when it is not
// a whole, shortest-form sequence of a character.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  // char may be signed, so bytes from 0x80 up would compare as negative without the cast.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t n = 0;
  unsigned least = 0;
  // 0xc0 and 0xc1 are left out because they could only start a longer form of a one-byte
  // character.
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
    least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  // The shifted mask keeps the lead byte's own bits: 0x1f for two bytes, 0x0f for three, 0x07 for
  // four. So c3 a9 gives 3, then 3 * 64 + 0x29 = 0xe9.
  unsigned code = lead & (0x7fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3fu);
  }
  // least refuses forms longer than needed, as e0 80 af, which gives 0x2f, below 0x800. Surrogates
  // and codes above 0x10ffff are no characters either.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

// Printable UTF-8: no control character, no broken sequence.
bool printable_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    const std::size_t n = utf8_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The percent form decoded ("+" is a blank); nullopt when a "%" is not
// followed by two hexadecimal digits.
std::optional<std::string> decoded(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be there: in "%4" i + 2 equals the size and the text is refused, while
      // "%2F" gives 2 * 16 + 15 = 47, a "/". Any byte can come out, so callers check the result
      // afterwards.
      if (i + 2 >= part.size()) return std::nullopt;
      const int high = hex_digit(part[i + 1]), low = hex_digit(part[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Makes a text fit to quote in a message: at most 40 characters, counted as characters so that no
// sequence is cut, with "?" for each control or broken byte.
std::string shown_text(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size() && characters < 40; ++characters) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(text, i);
    if (n == 0 || c < 0x20 || c == 0x7f) {
      out += '?';
      ++i;
    } else {
      out += text.substr(i, n);
      i += n;
    }
  }
  return out;
}

Query parse_query(std::string_view raw, std::initializer_list<std::string_view> names) {
  if (raw.size() > max_query_bytes) throw BadParameter("", "consulta demasiado larga");
  Query q;
  std::size_t start = 0;
  while (start <= raw.size()) {
    const std::size_t end = std::min(raw.find('&', start), raw.size());
    const std::string_view part = raw.substr(start, end - start);
    start = end + 1;
    // Skips what "a&&b", a final "&" or an empty query leaves between separators.
    if (part.empty()) continue;
    // Split before decoding, and at the first "=" only: an encoded "%26" or "%3D" stays part of
    // the value, and "q=a=b" gives "a=b".
    const std::size_t equals = part.find('=');
    const auto name = decoded(part.substr(0, equals));
    if (!name) throw BadParameter(shown_text(part.substr(0, equals)), "nombre de parámetro mal codificado");
    const std::string shown_name = shown_text(*name);
    if (!printable_utf8(*name) || std::find(names.begin(), names.end(), *name) == names.end())
      throw BadParameter(shown_name, "parámetro desconocido: " + shown_name);
    // A name without "=" gets an empty value, just like "largo=", and flag reads both as true.
    const auto value = decoded(equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1));
    if (!value) throw BadParameter(shown_name, shown_name + ": valor mal codificado");
    // Measured after decoding, so "%41" counts as one byte.
    if (value->size() > max_value_bytes) throw BadParameter(shown_name, shown_name + ": valor demasiado largo");
    if (!printable_utf8(*value)) throw BadParameter(shown_name, shown_name + ": valor con caracteres no válidos");
    for (const auto& [given, ignored] : q.parameters_)
      if (given == *name) throw BadParameter(shown_name, "parámetro repetido: " + shown_name);
    if (q.parameters_.size() == max_parameters) throw BadParameter(shown_name, "demasiados parámetros");
    q.parameters_.emplace_back(*name, *value);
  }
  return q;
}

std::optional<std::string_view> Query::value(std::string_view name) const {
  // Tells an absent name, nullopt, from an empty value. The view points into this Query and is
  // valid only as long as it lives.
  for (const auto& [given, value] : parameters_)
    if (given == name) return std::string_view(value);
  return std::nullopt;
}

bool Query::flag(std::string_view name) const {
  const auto v = value(name);
  if (!v) return false;
  if (v->empty() || *v == "1" || *v == "si" || *v == "true") return true;
  if (*v == "0" || *v == "no" || *v == "false") return false;
  // An unknown word is refused instead of being taken for false, so a mistyped flag does not
  // quietly change the answer.
  throw BadParameter(std::string(name), std::string(name) + ": valor no válido: " + shown_text(*v) +
                                            " (sin valor, 1 o 0, si o no, true o false)");
}

std::string_view Query::required(std::string_view name) const {
  const auto v = value(name);
  if (!v || v->empty()) throw BadParameter(std::string(name), "falta el parámetro " + std::string(name));
  return *v;
}

}  // namespace soltraza::web
