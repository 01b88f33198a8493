/*
 * Turns the text of a key script into the list of items the headless display plays. One pass moves
 * pos_ through the bytes while line_ and column_ follow in characters, so that an error can name
 * its place. Plain characters and line ends become keys at once; a \"<\" hands over to token(),
 * which reads up to the \">\" and adds one item. The first mistake throws, so no partial list is
 * returned.
 */
#include "common/display/key_script.h"

#include <array>
#include <cstdint>
#include <utility>

#include "common/text/cp437.h"

namespace soltraza::display {

namespace {
using console::Key;
namespace scan = console::scan;

// Also keeps number() from overflowing: the largest value it multiplies is this one, giving at
// most 1,000,000,009, which fits a 32-bit long.
constexpr long max_count = 100'000'000;

struct NamedKey {
  std::string_view name;
  Key key;
};

// Names match exactly, capitals included. The flag is true for scan codes and false for character
// codes.
constexpr std::array<NamedKey, 19> named_keys{{
    {"Enter", {13, false}},
    {"Esc", {27, false}},
    {"BS", {8, false}},
    {"Tab", {9, false}},
    {"lt", {'<', false}},
    {"F1", {scan::f1, true}},
    {"F2", {scan::f2, true}},
    {"F3", {scan::f3, true}},
    {"F4", {scan::f4, true}},
    {"F5", {scan::f5, true}},
    {"F6", {scan::f6, true}},
    {"F7", {scan::f7, true}},
    {"F8", {scan::f8, true}},
    {"F9", {scan::f9, true}},
    {"F10", {scan::f10, true}},
    {"Up", {scan::up, true}},
    {"Down", {scan::down, true}},
    {"Left", {scan::left, true}},
    {"Right", {scan::right, true}},
}};

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::vector<ScriptItem> parse() {
    while (pos_ < s_.size()) {
      if (s_[pos_] == '<') {
        token();
        continue;
      }
      if (s_[pos_] == '\n') {
        push_key({13, false});
        newline();
        continue;
      }
      if (s_[pos_] == '\r') {
        // CR LF is one Enter; a lone CR is an Enter too.
        push_key({13, false});
        ++pos_;
        ++column_;
        // The LF of a pair only moves to the next line and adds no second key. After a lone CR the
        // line number stays and the columns go on.
        if (pos_ < s_.size() && s_[pos_] == '\n') newline();
        continue;
      }
      const std::size_t start = pos_;
      const char32_t ch = text::next_utf8(s_, pos_);
      const auto code = text::unicode_to_cp437(ch);
      // column_ has not moved yet, so the error points at the character itself, although pos_ is
      // already past it.
      if (ch == 0xFFFD || !code) fail(column_, "un carácter que no está en la página de códigos 437");
      (void)start;
      push_key({*code, false});
      ++column_;
    }
    // The list is moved out, so a Parser serves for one parse.
    return std::move(items_);
  }

 private:
  [[noreturn]] void fail(int column, const std::string& why) { throw ScriptError(line_, column, why); }

  void newline() {
    ++pos_;
    ++line_;
    column_ = 1;
  }

  void push_key(Key key) {
    ScriptItem item;
    item.key = key;
    items_.push_back(item);
  }

  void token() {
    const int token_column = column_;
    const auto close = s_.find('>', pos_);
    const auto line_end = s_.find('\n', pos_);
    // The \">\" must come before the line ends; otherwise a forgotten one would swallow the
    // following lines up to some later token.
    if (close == std::string_view::npos || (line_end != std::string_view::npos && line_end < close))
      fail(token_column, "«<» sin su «>» (<lt> escribe un «<»)");
    const std::string_view body = s_.substr(pos_ + 1, close - pos_ - 1);
    // Key names are compared with the whole body, before it is split into word and argument, so
    // <Enter 2> is no key and ends as an unknown token.
    for (const auto& named : named_keys)
      if (body == named.name) {
        push_key(named.key);
        advance(close);
        return;
      }
    // The split is at the first blank only: \"wait 5\" gives \"wait\" and \"5\", while a second
    // blank stays in the argument, where both the count and the dump name refuse it.
    const auto blank = body.find(' ');
    const std::string_view word = body.substr(0, blank);
    const std::string_view arg = blank == std::string_view::npos ? std::string_view{} : body.substr(blank + 1);
    ScriptItem item;
    if (word == "idle" || word == "wait") {
      item.kind = word == "idle" ? ScriptItem::Kind::idle : ScriptItem::Kind::wait;
      item.count = number(arg, token_column);
    } else if (word == "dump") {
      if (arg.empty() || arg.size() > 100) fail(token_column, "<dump NOMBRE> necesita un nombre");
      for (const char c : arg)
        if (!is_name_char(c)) fail(token_column, "un nombre de volcado solo lleva letras, cifras, «_», «-» y «.»");
      // The characters allowed above include no slash, and this refuses a leading dot, so neither
      // \"..\" nor \"../x\" can be a dump name.
      if (arg.front() == '.') fail(token_column, "un nombre de volcado no puede empezar por «.»");
      item.kind = ScriptItem::Kind::dump;
      item.name = std::string(arg);
    } else {
      fail(token_column, "marca desconocida <" + std::string(body.substr(0, 40)) + "> (<lt> escribe un «<»)");
    }
    items_.push_back(std::move(item));
    advance(close);
  }

  // Builds the count digit by digit: \"250\" goes 2, 25, 250. A sign is refused like any other
  // non-digit, so counts are zero or more.
  long number(std::string_view arg, int token_column) {
    if (arg.empty()) fail(token_column, "falta la cuenta");
    long value = 0;
    for (const char c : arg) {
      if (c < '0' || c > '9') fail(token_column, "la cuenta debe ser un número entero");
      value = value * 10 + (c - '0');
      if (value > max_count) fail(token_column, "la cuenta es demasiado grande");
    }
    return value;
  }

  // Moves past the closing '>' of a token, counting its characters as columns.
  void advance(std::size_t close) {
    // The \">\" is included, so <F1> moves four columns. line_ needs no change, as token() has
    // refused a body with a line feed.
    while (pos_ <= close) {
      text::next_utf8(s_, pos_);
      ++column_;
    }
  }

  // Only a view: the text must outlive the parse. The items hold their own copies of dump names,
  // so the result does not depend on it.
  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::vector<ScriptItem> items_;
};
}  // namespace

std::vector<ScriptItem> parse_key_script(std::string_view utf8) { return Parser(utf8).parse(); }

}  // namespace soltraza::display
