// The command line of the launcher's commands: options, values, positional
// arguments and the usage errors that name the bad argument.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace soltraza::cli {
namespace {

// Checks parse_arguments, help_text and error_line by calling them directly, without starting a
// process. The parsing and help tests share this one syntax: an option with a value, a flag, an
// option with a short form, and one or two positional arguments. The expected messages and help
// lines repeat its texts, so a change here must be carried into them.
const CommandSyntax syntax{
    "prueba",
    "DESDE HASTA [opciones]",
    "Una orden de prueba.",
    {{"--fecha", "AAAA-MM-DD", "día"}, {"--largo", "", "camino largo"}, {"--salida", "FICHERO", "fichero", "-o"}},
    1,
    2};

Arguments parse(std::vector<std::string> args) { return parse_arguments(syntax, args); }

TEST(ParseArguments, OptionsValuesAndPositionalArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> positional;
    std::optional<std::string> fecha;
    bool largo;
    std::optional<std::string> salida;
  };
  // A value may be joined by = or be the next word, and options may stand before, between or after
  // the positional arguments. After -- even --largo is positional, so the flag stays false.
  const Case cases[] = {
      {{"EA", "W2"}, {"EA", "W2"}, std::nullopt, false, std::nullopt},
      {{"EA", "--fecha", "2026-12-15", "W2"}, {"EA", "W2"}, "2026-12-15", false, std::nullopt},
      {{"--fecha=2026-12-15", "EA"}, {"EA"}, "2026-12-15", false, std::nullopt},
      {{"--largo", "EA", "-o", "x.csv"}, {"EA"}, std::nullopt, true, "x.csv"},
      {{"EA", "--salida=-"}, {"EA"}, std::nullopt, false, "-"},
      // A negative coordinate and a lone "-" are arguments, not options.
      {{"-33.9,18.4", "-"}, {"-33.9,18.4", "-"}, std::nullopt, false, std::nullopt},
      {{"--", "--largo"}, {"--largo"}, std::nullopt, false, std::nullopt},
      // The last of a repeated option wins.
      {{"EA", "--fecha", "2026-01-01", "--fecha", "2026-01-02"}, {"EA"}, "2026-01-02", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Arguments a = parse(c.args);
    EXPECT_EQ(a.positional(), c.positional);
    // An option that was not given must equal nullopt, not an empty string.
    EXPECT_EQ(a.value("--fecha"), c.fecha);
    EXPECT_EQ(a.has("--largo"), c.largo);
    // The short form is found under the long name: -o x.csv gives x.csv here.
    EXPECT_EQ(a.value("--salida"), c.salida);
  }
}

TEST(ParseArguments, UsageErrorsNameTheBadArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // VK2 is a third positional argument where two are allowed; --largo alone counts as none, hence
  // 0 of 1.
  const Case cases[] = {
      {{"EA", "--fecga", "2026-12-15"}, "opción desconocida: --fecga"},
      {{"EA", "-x"}, "opción desconocida: -x"},
      {{"EA", "--fecha"}, "falta el valor de --fecha AAAA-MM-DD"},
      {{"EA", "--largo=si"}, "la opción --largo no lleva valor"},
      {{"EA", "W2", "VK2"}, "sobra el argumento: VK2"},
      {{"--largo"}, "faltan argumentos: DESDE HASTA [opciones] (0 argumentos de 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    try {
      parse(c.args);
      // Without this, a line wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ParseArguments, DefaultsOnlyWhereTheLineHasNone) {
  Arguments line = parse({"EA", "W2", "--fecha", "2026-06-01"});
  // X is there because the syntax demands one positional argument; the merge must not carry it
  // over.
  line.add_defaults(parse({"X", "--fecha", "2026-12-15", "--largo"}));
  EXPECT_EQ(line.value("--fecha"), "2026-06-01");
  EXPECT_TRUE(line.has("--largo"));
  EXPECT_EQ(line.positional(), (std::vector<std::string>{"EA", "W2"}));
}

TEST(HelpText, UsageOptionsAndTheTwoStandardOnes) {
  const std::string help = help_text(syntax);
  EXPECT_TRUE(help.starts_with("Uso: soltraza prueba DESDE HASTA [opciones]\nUna orden de prueba.\n")) << help;
  // The descriptions line up: 18 characters and 4 spaces here, 20 and 2 for --salida.
  EXPECT_NE(help.find("  --fecha AAAA-MM-DD    día\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  -o, --salida FICHERO  fichero\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --help"), std::string::npos);
  EXPECT_NE(help.find("  --version"), std::string::npos);
}

TEST(ErrorLine, OneLinePrefixedWithTheCommand) {
  EXPECT_EQ(error_line("mapa", "fecha no válida: x"), "soltraza mapa: fecha no válida: x\n");
  // The line feed becomes a space, which keeps the error on one line.
  EXPECT_EQ(error_line("mapa", "dos\nlíneas"), "soltraza mapa: dos líneas\n");
  EXPECT_EQ(error_line("", "orden desconocida: x"), "soltraza: orden desconocida: x\n");
}

}  // namespace
}  // namespace soltraza::cli
