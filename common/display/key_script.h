#pragma once
// The key script of the headless display: UTF-8 text, one key press per
// character (typed as its code page 437 byte), a line feed for Enter, and
// the tokens <Enter> <Esc> <BS> <Tab> <F1>..<F10> <Up> <Down> <Left> <Right>
// <lt> <idle N> <wait N> <dump NAME>.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/display.h"

namespace soltraza::display {

struct ScriptItem {
  enum class Kind { key, idle, wait, dump };
  Kind kind = Kind::key;
  console::Key key{};
  long count = 0;    // polls for idle, seconds for wait
  std::string name;  // dump name
};

// A malformed script: where (1-based line and column, in characters) and why.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, int column, const std::string& why)
      : std::runtime_error("línea " + std::to_string(line) + ", columna " + std::to_string(column) + ": " + why),
        line_(line),
        column_(column) {}
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_, column_;
};

std::vector<ScriptItem> parse_key_script(std::string_view utf8);

}  // namespace soltraza::display
