#pragma once
// The command line of the launcher's commands (soltraza prevision, mapa,
// flujo ...): options declared once with their help, parsed by the Linux
// conventions, and the one way a command ends: --help and --version on
// standard output with status 0, a usage error as one Spanish line on
// standard error with status 2, a failed computation or write as one line
// with status 1.
//
// A command is its CommandSyntax and a function of the parsed Arguments:
//
//   const cli::CommandSyntax syntax{"prevision", "DESDE HASTA [opciones]", "...", {
//       {"--fecha", "AAAA-MM-DD", "fecha (por defecto hoy, UTC)"},
//       {"--largo", "", "camino largo"}}, 2, 2};
//   return cli::run_command(syntax, args, [&](const cli::Arguments& a) { ...; return 0; });
//
// Inside, throw UsageError for a bad argument (the message names it) and
// Failure for a computation or a write that failed.
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace soltraza::cli {

// Exit statuses of every command.
inline constexpr int status_ok = 0;
inline constexpr int status_failure = 1;
inline constexpr int status_usage = 2;

// A bad command line: status 2. The message names the bad argument
// ("fecha no válida: 2026-02-30").
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A computation or a write that failed: status 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One option: "--fecha" with the value name "AAAA-MM-DD", or a flag
// ("--largo") when the value name is empty. A short alias ("-o") may stand
// for it. The help text is one line.
struct OptionSyntax {
  std::string name;
  std::string value_name;
  std::string help;
  std::string short_name = {};
};

struct CommandSyntax {
  std::string name;     // "prevision": the line "soltraza prevision ..." and the error prefix
  std::string usage;    // "DESDE HASTA [opciones]"
  std::string summary;  // what the command does, a sentence (the help breaks it into lines)
  std::vector<OptionSyntax> options;
  std::size_t min_positional = 0;
  std::size_t max_positional = 0;
  std::string details = {};  // further help text after the options (forms of the arguments, examples)
};

// The command line as parsed: options by name (the last one given wins) and
// the positional arguments in order.
class Arguments {
 public:
  // Whether the option (its long name, "--largo") was given.
  bool has(std::string_view name) const;
  // The value of an option that takes one; nullopt when not given.
  std::optional<std::string> value(std::string_view name) const;
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> values(std::string_view name) const;
  const std::vector<std::string>& positional() const { return positional_; }

  // Options of other into this one where this one has none of that name
  // (command-line defaults under the options of a batch line).
  void add_defaults(const Arguments& other);

 private:
  friend Arguments parse_arguments(const CommandSyntax&, std::span<const std::string>);
  std::vector<std::pair<std::string, std::optional<std::string>>> options_;
  std::vector<std::string> positional_;
};

// Parses the arguments after the command name: "--name VALUE", "--name=VALUE",
// "-o VALUE", flags, "--" ending the options, a lone "-" as a positional
// argument (and as an option value). --help and --version are left to
// run_command. Throws UsageError for an unknown option, a missing or an
// unexpected value, or a wrong number of positional arguments.
Arguments parse_arguments(const CommandSyntax& syntax, std::span<const std::string> args);

// The --help text of a command (Spanish, ends with a line feed).
std::string help_text(const CommandSyntax& syntax);

// "soltraza 1.0.0" and a line feed.
std::string version_text();

// Runs a command: --help or --version anywhere among the arguments prints
// that text and returns 0; otherwise parses and calls body. A UsageError is
// written as "soltraza NAME: message" (one line) and gives 2, a Failure the
// same line and 1; any other exception is a Failure. Returns body's status
// otherwise.
int run_command(const CommandSyntax& syntax, std::span<const std::string> args,
                const std::function<int(const Arguments&)>& body);

// The one-line message of an error for a command: "soltraza NAME: message".
// Line ends and control characters in the message become blanks.
std::string error_line(std::string_view command, std::string_view message);

}  // namespace soltraza::cli
