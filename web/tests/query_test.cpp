// The query parser: what each query gives, and the parameter each bad one
// is refused for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/query.h"

namespace soltraza::web {
namespace {

// The pairs are compared as a vector, so their order in the query counts as well as their values.
struct Given {
  std::string raw;
  std::vector<std::pair<std::string, std::string>> parameters;
};

TEST(Query, DecodesTheAddressForm) {
  // Splitting comes before decoding: in desde=a%3Db%26c the coded = and & stay within the value.
  // Only the first = of a pair separates, so desde=x=y gives x=y. Names are decoded too, which
  // makes %64esde match desde, and the empty piece between two & is skipped.
  const Given cases[] = {
      {"", {}},
      {"desde=EA4&hasta=W2", {{"desde", "EA4"}, {"hasta", "W2"}}},
      {"desde=40.4%2C-3.7", {{"desde", "40.4,-3.7"}}},
      {"desde=40.4,+-3.7", {{"desde", "40.4, -3.7"}}},
      {"largo", {{"largo", ""}}},
      {"largo=&&desde=EA", {{"largo", ""}, {"desde", "EA"}}},
      {"desde=Espa%C3%B1a", {{"desde", "España"}}},
      {"desde=a%3Db%26c", {{"desde", "a=b&c"}}},
      {"%64esde=EA", {{"desde", "EA"}}},
      {"desde=x=y", {{"desde", "x=y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const Query q = parse_query(c.raw, {"desde", "hasta", "largo"});
    EXPECT_EQ(q.parameters(), c.parameters);
  }
}

// The parameter is what a caller can point at, the message what a person reads; both are compared
// exactly.
struct Refused {
  std::string raw;
  std::string parameter;
  std::string message;
};

TEST(Query, RefusesNamingTheParameter) {
  // Decoded values must be valid UTF-8 without control characters: %C3 is a lead byte alone,
  // %C0%80 an overlong form of NUL, %ED%A0%80 a surrogate. A name that cannot be decoded is
  // reported raw, as %zz, while one that decodes to bad bytes is shown with ? in their place. The
  // 2049 letters would also be an unknown name, so the last case shows that the total length is
  // checked first, with no parameter to name.
  const Refused cases[] = {
      {"hola=1", "hola", "parámetro desconocido: hola"},
      {"desde=EA&desde=W", "desde", "parámetro repetido: desde"},
      {"desde=%zz", "desde", "desde: valor mal codificado"},
      {"desde=%4", "desde", "desde: valor mal codificado"},
      {"desde=%", "desde", "desde: valor mal codificado"},
      {"desde=%00", "desde", "desde: valor con caracteres no válidos"},
      {"desde=%0A", "desde", "desde: valor con caracteres no válidos"},
      {"desde=%C3", "desde", "desde: valor con caracteres no válidos"},
      {"desde=%C0%80", "desde", "desde: valor con caracteres no válidos"},
      {"desde=%ED%A0%80", "desde", "desde: valor con caracteres no válidos"},
      {"desde=" + std::string(257, 'A'), "desde", "desde: valor demasiado largo"},
      {"%FF=1", "?", "parámetro desconocido: ?"},
      {"a%0Ab=1", "a?b", "parámetro desconocido: a?b"},
      {"%zz=1", "%zz", "nombre de parámetro mal codificado"},
      {std::string(2049, 'a'), "", "consulta demasiado larga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.substr(0, 60));
    try {
      parse_query(c.raw, {"desde", "hasta"});
      // Not fatal, so the remaining cases still run after one is wrongly accepted.
      ADD_FAILURE() << "accepted";
    } catch (const BadParameter& e) {
      EXPECT_EQ(e.parameter, c.parameter);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Query, BoundsTheNumberOfParameters) {
  std::string raw;
  // Builds p0=1& up to p16=1&, seventeen different names. All are allowed below, so neither the
  // unknown nor the repeated refusal can come before the bound.
  for (int i = 0; i < 17; ++i) raw += "p" + std::to_string(i) + "=1&";
  std::vector<std::string> names;
  for (int i = 0; i < 17; ++i) names.push_back("p" + std::to_string(i));
  // The names of the endpoint are a short list; here the bound itself is met.
  EXPECT_NO_THROW(parse_query("p0=1&p1=1", {"p0", "p1"}));
  try {
    parse_query(raw, {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11", "p12", "p13", "p14",
                      "p15", "p16"});
    ADD_FAILURE() << "17 parameters accepted";
  } catch (const BadParameter& e) {
    // The refusal names the first parameter over the bound: p0 to p15 make sixteen, and p16 is the
    // seventeenth.
    EXPECT_EQ(e.parameter, "p16");
    EXPECT_EQ(std::string(e.what()), "demasiados parámetros");
  }
}

TEST(Query, FlagsAndRequiredValues) {
  // A flag that is absent is off, but one present without a value is on, with or without the =.
  const std::pair<std::string, bool> flags[] = {{"", false},        {"largo", true},     {"largo=", true},
                                                {"largo=1", true},  {"largo=si", true},  {"largo=true", true},
                                                {"largo=0", false}, {"largo=no", false}, {"largo=false", false}};
  for (const auto& [raw, on] : flags) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(parse_query(raw, {"largo"}).flag("largo"), on);
  }
  try {
    // The parser is given only names, so it has no way to know that largo is a flag; the value is
    // judged when flag() reads it.
    parse_query("largo=quizá", {"largo"}).flag("largo");
    ADD_FAILURE() << "accepted";
  } catch (const BadParameter& e) {
    EXPECT_EQ(e.parameter, "largo");
    EXPECT_EQ(std::string(e.what()), "largo: valor no válido: quizá (sin valor, 1 o 0, si o no, true o false)");
  }
  // Absent, empty and bare all count as missing for required(), unlike flag(), where the last two
  // mean on.
  for (const std::string raw : {"", "desde=", "desde"}) {
    SCOPED_TRACE(raw);
    try {
      parse_query(raw, {"desde"}).required("desde");
      ADD_FAILURE() << "accepted";
    } catch (const BadParameter& e) {
      EXPECT_EQ(e.parameter, "desde");
      EXPECT_EQ(std::string(e.what()), "falta el parámetro desde");
    }
  }
}

TEST(Query, ShownTextIsShortAndPrintable) {
  EXPECT_EQ(shown_text("EA4"), "EA4");
  // The literal is split because a hex escape takes every hex digit after it: written together,
  // the b would become part of \x01.
  EXPECT_EQ(shown_text("a\x01"
                       "b\x7f"),
            "a?b?");
  // Each invalid byte becomes its own ?, while the valid two-byte letters of the next check are
  // kept whole.
  EXPECT_EQ(shown_text("\xff\xfe"), "??");
  EXPECT_EQ(shown_text("ñandú"), "ñandú");
  // Long text is cut at 40 with no sign that something was left out.
  EXPECT_EQ(shown_text(std::string(50, 'x')), std::string(40, 'x'));
}

}  // namespace
}  // namespace soltraza::web
