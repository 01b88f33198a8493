// The command line of the programs: --help and --version answered, any other
// argument refused with one line and status 2, none starts the program.
#include "common/display/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <vector>

namespace soltraza::display {
namespace {

// An empty status means the program should go on and start; a value is the exit status to end
// with.
struct Answer {
  std::optional<int> status;
  std::string out, err;
};

// The arguments leave out the program's own name, and string streams catch both outputs so that
// each can be compared whole.
Answer answer(const std::string& program, const std::vector<const char*>& arguments) {
  std::ostringstream out, err;
  const auto status = answer_command_line({program, "un programa de prueba"}, arguments, out, err);
  return {status, out.str(), err.str()};
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ó" is 0xC3 0xB3, two bytes
// but one character, so accents don't use up the 80 columns allowed below.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST(CommandLine, NoArgumentsStartsTheProgram) {
  const auto a = answer("fotcalc", {});
  EXPECT_FALSE(a.status.has_value());
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
  const auto help = answer("fotcalc", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(lines_of(help.out).at(0), "Uso: fotcalc [--help | --version]");
  EXPECT_EQ(help.err, "");

  const auto version = answer("sfilog", {"--version"});
  EXPECT_EQ(version.status, 0);
  // regex_match must cover the whole output, so text before the name or after the one newline
  // fails.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("sfilog \\(soltraza\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AnyOtherArgumentIsOneLineAndStatusTwo) {
  struct Case {
    std::vector<const char*> arguments;
    const char* err;
  };
  // The refusal names the first argument when that one is unknown, even if a valid option follows
  // ("-" before "--help"); after a valid option it names the second as one too many. Case counts,
  // and an empty argument is refused too.
  const Case cases[] = {
      {{"-h"}, "fotcalc: argumento no admitido: «-h» (fotcalc --help muestra el uso)\n"},
      {{"--HELP"}, "fotcalc: argumento no admitido: «--HELP» (fotcalc --help muestra el uso)\n"},
      {{"QTH.DAT"}, "fotcalc: argumento no admitido: «QTH.DAT» (fotcalc --help muestra el uso)\n"},
      {{""}, "fotcalc: argumento no admitido: «» (fotcalc --help muestra el uso)\n"},
      {{"-", "--help"}, "fotcalc: argumento no admitido: «-» (fotcalc --help muestra el uso)\n"},
      {{"--help", "extra"}, "fotcalc: argumento de más: «extra» (fotcalc --help muestra el uso)\n"},
      {{"--version", "--help"}, "fotcalc: argumento de más: «--help» (fotcalc --help muestra el uso)\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The brackets keep an empty argument visible in a failure message, as "[]".
    for (const char* a : c.arguments) shown += std::string("[") + a + "]";
    SCOPED_TRACE(shown);
    const auto a = answer("fotcalc", c.arguments);
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, c.err);
  }
}

TEST(CommandLine, UsageIsOneScreenWithTheDataFolderAndTheVariables) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
  // whether the variable was set.
  const std::string kept = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/datos/de/prueba", 1);
  // The summary of the program list, as a sentence.
  struct Case {
    const char* program;
    const char* summary;
    const char* what_it_does;
  };
  // The first summary already starts with a capital and only gains the full stop; the second also
  // has "la" raised to "La".
  const Case cases[] = {
      {"muf", "MUF, FOT y LUF hora a hora entre su estación y una estación DX",
       "MUF, FOT y LUF hora a hora entre su estación y una estación DX."},
      {"fotcalc", "la frecuencia óptima media (FOT) de un salto ionosférico",
       "La frecuencia óptima media (FOT) de un salto ionosférico."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const auto lines = lines_of(usage_text({c.program, c.summary}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("Uso: ") + c.program + " [--help | --version]");
    EXPECT_EQ(lines[1], c.what_it_does);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(characters(line), 80u) << line;
    // Matches only from the start of a line, so the indentation and the places where the text
    // wraps are checked too.
    const auto has_line = [&](const std::string& start) {
      for (const auto& line : lines)
        if (line.starts_with(start)) return true;
      return false;
    };
    EXPECT_TRUE(has_line("  /datos/de/prueba/soltraza"));
    EXPECT_TRUE(has_line(std::string("VAL.FS...) en la carpeta actual. «soltraza ") + c.program + "» lo arranca"));
    for (const char* variable :
         {"SOLTRAZA_DISPLAY", "SOLTRAZA_CLOCK", "SOLTRAZA_KEYS", "SOLTRAZA_DUMP", "SOLTRAZA_DRIVE_C"})
      EXPECT_TRUE(has_line(std::string("  ") + variable + "  ")) << variable;
    EXPECT_TRUE(has_line("  --help "));
    EXPECT_TRUE(has_line("  --version "));
  }
  // Unset and set to empty are different states, so a variable that was missing is removed again.
  if (old) {
    ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace soltraza::display
