/*
 * Reads a command's arguments against its declared options, lays out the help text and turns each
 * outcome into an exit status. run_command looks for --help and --version first, then parses and
 * calls the body inside one try block, so errors thrown by either end as one line on standard
 * error. The help is built from the same CommandSyntax that drives the parsing, so a newly
 * declared option appears in both.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

namespace soltraza::cli {

namespace {

// An option without an alias has an empty short_name, which is not compared. The result points
// into syntax.options and holds only while that list lives unchanged.
const OptionSyntax* find_option(const CommandSyntax& syntax, std::string_view name) {
  for (const auto& option : syntax.options)
    if (option.name == name || (!option.short_name.empty() && option.short_name == name)) return &option;
  return nullptr;
}

std::string count_words(std::size_t n) { return n == 1 ? "un argumento" : std::to_string(n) + " argumentos"; }

// The help fits a terminal of 80 columns.
constexpr std::size_t help_width = 79;

// The columns UTF-8 text takes in a terminal: one a character.
std::size_t columns_of(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "opción" is 7 bytes and 6
  // columns.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// lead, then text broken between words into lines of at most help_width
// columns, the lines after the first indented by indent blanks.
std::string wrapped(const std::string& lead, std::string_view text, std::size_t indent) {
  std::string out = lead;
  std::size_t column = columns_of(lead);
  bool words_on_line = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (word.empty()) continue;
    // The 1 is the blank before the word: from column 75 a word of 3 ends at 79 and stays, one of
    // 4 moves down. A word wider than the line is left whole.
    if (words_on_line && column + 1 + columns_of(word) > help_width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      words_on_line = false;
    }
    if (words_on_line) {
      out += ' ';
      ++column;
    }
    out += word;
    column += columns_of(word);
    words_on_line = true;
  }
  return out + "\n";
}

void write_stderr(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

bool Arguments::has(std::string_view name) const {
  return std::any_of(options_.begin(), options_.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<std::string> Arguments::value(std::string_view name) const {
  // Searched from the end so that the last one given wins. A flag is stored without a value, so
  // this returns nullopt for it even when given; ask has instead.
  for (auto it = options_.rbegin(); it != options_.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

std::vector<std::string> Arguments::values(std::string_view name) const {
  std::vector<std::string> all;
  for (const auto& option : options_)
    if (option.first == name && option.second) all.push_back(*option.second);
  return all;
}

void Arguments::add_defaults(const Arguments& other) {
  for (const auto& option : other.options_)
    if (!has(option.first)) options_.push_back(option);
}

Arguments parse_arguments(const CommandSyntax& syntax, std::span<const std::string> args) {
  Arguments parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // arg[0] is read only once arg is known not to be empty. After "--" everything is positional,
    // a second "--" included.
    if (options_ended || arg == "-" || arg.empty() || arg[0] != '-' ||
        // A negative number ("-33.9,18.4") is an argument, not an option.
        (arg.size() > 1 && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.'))) {
      parsed.positional_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Only the first '=' splits, so "--x=a=b" has the value "a=b". A short alias is not split:
    // "-o=a" is looked up whole.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const OptionSyntax* option = find_option(syntax, name);
    if (!option) throw UsageError("opción desconocida: " + name);
    if (option->value_name.empty()) {
      if (value) throw UsageError("la opción " + option->name + " no lleva valor");
    } else if (!value) {
      if (i + 1 >= args.size()) throw UsageError("falta el valor de " + option->name + " " + option->value_name);
      // The next argument is taken whatever it looks like, even "--" or another option's name, and
      // the loop then passes over it.
      value = args[++i];
    }
    // An empty value is none: an empty file name is not standard output.
    if (value && value->empty()) throw UsageError("falta el valor de " + option->name + " " + option->value_name);
    // Stored under the long name even when the alias was typed, since has, value and values
    // compare long names.
    parsed.options_.emplace_back(option->name, value);
  }
  const std::size_t n = parsed.positional_.size();
  if (n < syntax.min_positional)
    throw UsageError("faltan argumentos: " + syntax.usage + " (" + count_words(n) + " de " +
                     std::to_string(syntax.min_positional) + ")");
  if (n > syntax.max_positional) throw UsageError("sobra el argumento: " + parsed.positional_[syntax.max_positional]);
  return parsed;
}

std::string help_text(const CommandSyntax& syntax) {
  std::string out =
      "Uso: soltraza " + syntax.name + " " + syntax.usage + "\n" + wrapped("", syntax.summary, 0) + "\nOpciones:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& option : syntax.options) {
    std::string left = "  " + (option.short_name.empty() ? "" : option.short_name + ", ") + option.name;
    if (!option.value_name.empty()) left += " " + option.value_name;
    rows.emplace_back(left, option.help);
  }
  rows.emplace_back("  --help", "muestra esta ayuda y termina");
  rows.emplace_back("  --version", "muestra la versión y termina");
  // The help texts start two blanks after the longest left part: with only the two rows above,
  // width is 11 and "  --help" (8) gets 5 blanks.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& row : rows)
    out += wrapped(row.first + std::string(width + 2 - row.first.size(), ' '), row.second, width + 2);
  if (!syntax.details.empty()) out += "\n" + syntax.details;
  if (!out.ends_with('\n')) out += "\n";
  return out;
}

std::string version_text() { return std::string("soltraza ") + SOLTRAZA_VERSION + "\n"; }

std::string error_line(std::string_view command, std::string_view message) {
  std::string line = command.empty() ? "soltraza: " : "soltraza " + std::string(command) + ": ";
  // The cast matters where char is signed: the bytes of an accented letter would be negative, pass
  // the < 0x20 test and turn into blanks.
  for (const char c : message) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  return line + "\n";
}

int run_command(const CommandSyntax& syntax, std::span<const std::string> args,
                const std::function<int(const Arguments&)>& body) {
  // Looked for before parsing, so the help comes even when the other arguments are wrong. After
  // "--" the words are plain arguments.
  for (const auto& arg : args) {
    if (arg == "--") break;
    if (arg == "--help") {
      std::fputs(help_text(syntax).c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? status_ok : status_failure;
    }
    if (arg == "--version") {
      std::fputs(version_text().c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? status_ok : status_failure;
    }
  }
  try {
    return body(parse_arguments(syntax, args));
  } catch (const UsageError& e) {
    // UsageError and Failure are caught before std::exception, their base; the other order would
    // give both the general text.
    write_stderr(error_line(syntax.name, e.what()));
    return status_usage;
  } catch (const Failure& e) {
    write_stderr(error_line(syntax.name, e.what()));
    return status_failure;
  } catch (const std::exception& e) {
    // Nothing else should arrive here; if it does, it is still one line.
    write_stderr(error_line(syntax.name, std::string("fallo: ") + e.what()));
    return status_failure;
  }
}

}  // namespace soltraza::cli
