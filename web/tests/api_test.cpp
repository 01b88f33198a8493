// The API's answers: the same objects as the command line's for the same
// question, the stations and the offers as LATLONG holds them, the activity
// as WOLF and VAL.FS hold it, and every refusal naming its parameter.
#include "web/api.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/tests/cli_process.h"
#include "web/tests/web_data.h"

namespace soltraza::web {
namespace {

namespace fs = std::filesystem;
using cli_test::run_cli;

// Each test has its own folder with the supplied files and an Api on it in this process; the
// command line runs on the same folder, so both answer from the same data.
class ApiTest : public ::testing::Test {
 protected:
  // Runs after api_ has been built, so the Api is made before the files are copied in and the
  // tests rely on it reading them when asked. The fixed clock makes queries without fecha fall on
  // one known day.
  void SetUp() override {
    web_test::copy_supplied_files(folder_.path());
    ::setenv("SOLTRAZA_CLOCK", "12-15-2026 14:30:00", 1);
  }
  // The variable belongs to the whole process, so it is taken away before another test can see it,
  // also after a test that set a clock of its own.
  void TearDown() override { ::unsetenv("SOLTRAZA_CLOCK"); }

  // A path the API does not have gives status -1, which no real answer carries, so a test can tell
  // it from a refusal.
  Answer get(std::string_view path, std::string_view query) {
    const auto a = api_.answer(path, query);
    if (!a) return {-1, "", ""};
    return *a;
  }
  // Runs the real command in the test's folder with the same data and clock as the Api. A failed
  // command is reported but does not end the test; the caller still compares what was printed.
  std::string cli_output(const std::vector<std::string>& args) {
    const auto r = run_cli(args, folder_.path(),
                           {{"SOLTRAZA_DATA_DIR", folder_.path().string()}, {"SOLTRAZA_CLOCK", "12-15-2026 14:30:00"}});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // Declared before api_, which takes its path, and so also destroyed after it.
  testing::TempFolder folder_;
  Api api_{folder_.path()};
};

TEST_F(ApiTest, PrevisionIsTheCommandsJson) {
  struct Case {
    std::string query;
    std::vector<std::string> args;
  };
  // The pairs cover the ways of writing a parameter: "%2C" and a plain comma both stand for the
  // command's comma, a switch may come bare or as 1, and largo=0 matches the command without
  // --largo. Where fecha is absent on both sides, the day comes from the fixed clock.
  const Case cases[] = {
      {"desde=EA4&hasta=W2&fecha=2026-12-15&actividad=100",
       {"prevision", "EA4", "W2", "--fecha", "2026-12-15", "--actividad", "100", "--json"}},
      {"desde=40.4%2C-3.7&hasta=FN20&fecha=2026-06-21&actividad=F145&largo",
       {"prevision", "40.4,-3.7", "FN20", "--fecha", "2026-06-21", "--actividad", "F145", "--largo", "--json"}},
      {"desde=-&hasta=JA1&oeste-positivo=1", {"prevision", "-", "JA1", "--oeste-positivo", "--json"}},
      {"desde=IU3JDN&hasta=VK2&largo=0", {"prevision", "IU3JDN", "VK2", "--json"}},
      {"desde=EA4&hasta=JA1&bandas=30m,17m,12m", {"prevision", "EA4", "JA1", "--bandas", "30m,17m,12m", "--json"}},
      {"desde=EA4&hasta=JA1&fecha=2026-12-15&dias=7&hora=08",
       {"prevision", "EA4", "JA1", "--fecha", "2026-12-15", "--dias", "7", "--hora", "08", "--json"}},
      {"desde=EA4&hasta=W2&dias=3&largo", {"prevision", "EA4", "W2", "--dias", "3", "--largo", "--json"}},
      {"desde=DL50DA&hasta=FN20&indicativo", {"prevision", "DL50DA", "FN20", "--indicativo", "--json"}},
  };
  for (const auto& c : cases) {
    // Names the query in a failure message, since the checks below are the same for each case.
    SCOPED_TRACE(c.query);
    const Answer a = get("/api/prevision", c.query);
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    // Compared byte for byte, so a change of key order, rounding or final line break on one side
    // alone fails.
    EXPECT_EQ(a.body, cli_output(c.args));
  }
}

TEST_F(ApiTest, PrevisionValuesAreMufsChart) {
  // EA4 to W2 on 15 December at Wolf 100: the hours of muf's chart
  // (as its table shows them) at 0, 10 and 14 UTC, and the amateur bands
  // between their LUF and MUF.
  const Answer a = get("/api/prevision", "desde=EA4&hasta=W2&fecha=2026-12-15&actividad=100");
  // Local time at the far end is five hours behind UTC: 0 gives 19, 10 gives 5 and 14 gives 9. At
  // 14 the LUF of 6.4 and the MUF of 24 let in 7 to 21 and leave out 5.3 and 24.9; at 0 the 1.8
  // band counts although it equals the LUF.
  for (
      const char* hour :
      {R"j({"utc":0,"hora_local":0,"hora_local_dx":19,"muf":10,"fot":7,"luf":1.8,"abierta":true,"bandas":[1.8,3.5,5.3,7]})j",
       R"j({"utc":10,"hora_local":10,"hora_local_dx":5,"muf":17,"fot":13,"luf":5.6,"abierta":true,"bandas":[7,10.1,14]})j",
       R"j({"utc":14,"hora_local":14,"hora_local_dx":9,"muf":24,"fot":19,"luf":6.4,"abierta":true,"bandas":[7,10.1,14,18.1,21]})j"}) {
    SCOPED_TRACE(hour);
    // Looks for the hour's whole object anywhere in the answer, so the hours not listed here are
    // not checked.
    EXPECT_NE(a.body.find(hour), std::string::npos);
  }
}

TEST_F(ApiTest, MapaIsTheCommandsJsonAndPicture) {
  // The empty text stands for the map with neither switch; the other two are added to both sides
  // under the same name, as "--plano" and "&plano".
  for (const std::string projection : {"", "azimutal", "plano"}) {
    SCOPED_TRACE(projection);
    std::vector<std::string> args = {"mapa", "EA4", "--fecha", "2026-12-15", "--hora", "14", "--actividad", "100"};
    std::string query = "desde=EA4&fecha=2026-12-15&hora=14&actividad=100";
    if (!projection.empty()) {
      args.push_back("--" + projection);
      query += "&" + projection;
    }
    args.push_back("--json");
    const Answer json = get("/api/mapa", query);
    // A map's JSON may be long, so a failure shows just its first 200 bytes, enough for an error
    // message.
    EXPECT_EQ(json.status, 200) << json.body.substr(0, 200);
    EXPECT_EQ(json.body, cli_output(args));
  }

  struct Case {
    std::string query;
    std::vector<std::string> args;
  };
  // These go to the picture instead of the JSON, with the options that change it: a half hour, the
  // long path, the scale, the target station and the colour, where color=1 is the command's bare
  // --color.
  const Case cases[] = {
      {"desde=EA4&fecha=2026-12-15&hora=14&actividad=100",
       {"EA4", "--fecha", "2026-12-15", "--hora", "14", "--actividad", "100"}},
      {"desde=JN11&fecha=2026-06-21&hora=18:30&largo&escala=2",
       {"JN11", "--fecha", "2026-06-21", "--hora", "18:30", "--largo", "--escala", "2"}},
      {"desde=EA4&fecha=2026-12-15&hora=14&actividad=100&azimutal&hasta=JA1",
       {"EA4", "--fecha", "2026-12-15", "--hora", "14", "--actividad", "100", "--azimutal", "--hasta", "JA1"}},
      {"desde=EA4&fecha=2026-12-15&hora=14&actividad=100&plano&color=1",
       {"EA4", "--fecha", "2026-12-15", "--hora", "14", "--actividad", "100", "--plano", "--color"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const Answer png = get("/api/mapa.png", c.query);
    // A refused picture has a JSON error as its body, so printing it on failure shows the reason.
    EXPECT_EQ(png.status, 200) << png.body;
    EXPECT_EQ(png.content_type, "image/png");
    std::vector<std::string> args = {"mapa"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--png", "cli.png"});
    // Called for its effect: the picture goes to cli.png in the test's folder, each case writing
    // over the one before, and the text printed is not used. The exit status is still checked.
    cli_output(args);
    // The bytes of the file must agree, not just the pixels, so both sides have to encode the
    // picture in the same way.
    EXPECT_EQ(png.body, folder_.read("cli.png"));
  }
}

// The records of LATLONG whose prefix begins with the text, in file order,
// read straight from the file.
std::vector<std::string> prefixes_beginning(const fs::path& latlong, const std::string& text) {
  // Read as binary, a line may keep its "\r"; that does no harm, as only the part before the first
  // comma is used.
  std::ifstream in(latlong, std::ios::binary);
  std::vector<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    std::string prefix = line.substr(0, line.find(','));
    // Takes the quotes off: "EA4" with them is 5 characters, and the 3 from position 1 are the
    // prefix. The size test keeps size() - 2 from wrapping round on a field that is a lone quote.
    if (prefix.size() >= 2 && prefix.front() == '"') prefix = prefix.substr(1, prefix.size() - 2);
    // The ZZZ record marks the end of the list; whatever follows it is not a station.
    if (prefix == "ZZZ") break;
    // rfind from position 0 can match only at the start. It minds the case, so the caller passes
    // "W" although the query says "w".
    if (prefix.rfind(text, 0) == 0) found.push_back(prefix);
  }
  return found;
}

TEST_F(ApiTest, BuscarGivesTheStationAndTheOffers) {
  const Answer a = get("/api/buscar", "q=EA4");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(
      a.body,
      R"j({"entrada":"EA4","estacion":{"forma":"prefijo","nombre":"EA4","lugar":"España 4 (Centro)","lat":40.42,"lon":-3.7},)j"
      R"j("ofertas":[{"prefijo":"EA4","nombre":"España 4 (Centro)","lat":40.42,"lon":-3.7}],"busqueda":"prefijo"})j"
      "\n");

  // A prefix that many records begin: the first twelve, in file order.
  const Answer w = get("/api/buscar", "q=w");
  std::vector<std::string> offered;
  // The colon and quote in the searched text matter: "prefijo" also appears as a value, in "forma"
  // and "busqueda", and must not be taken for an offer.
  for (std::size_t at = w.body.find("\"prefijo\":\""); at != std::string::npos;
       at = w.body.find("\"prefijo\":\"", at + 1)) {
    // 11 is the length of the text searched for, so start is the first character of the prefix.
    const std::size_t start = at + 11;
    offered.push_back(w.body.substr(start, w.body.find('"', start) - start));
  }
  std::vector<std::string> expected = prefixes_beginning(folder_.path() / "LATLONG", "W");
  // Stops the test when the file has too few records; resize would otherwise fill the list up with
  // empty names, and the comparison would mislead.
  ASSERT_GE(expected.size(), 12u);
  expected.resize(12);
  EXPECT_EQ(offered, expected);

  // A whole call: the longest record that begins it, alone.
  const Answer call = get("/api/buscar", "q=ea4abc");
  EXPECT_EQ(
      call.body,
      R"j({"entrada":"ea4abc","estacion":{"forma":"prefijo","nombre":"EA4","lugar":"España 4 (Centro)","lat":40.42,"lon":-3.7},)j"
      R"j("ofertas":[{"prefijo":"EA4","nombre":"España 4 (Centro)","lat":40.42,"lon":-3.7}],"busqueda":"registro"})j"
      "\n");

  // The position is the centre of the small square. IN80 starts at 40 north, 4 west; "d" adds 3
  // times 5 minutes of longitude and "k" 10 times 2.5 of latitude; half a square more gives
  // 40.4375 and -3.708333.
  const Answer locator = get("/api/buscar", "q=IN80dk");
  EXPECT_EQ(
      locator.body,
      R"j({"entrada":"IN80dk","estacion":{"forma":"localizador","nombre":"IN80dk","lugar":"","lat":40.4375,"lon":-3.708333},"ofertas":[],"busqueda":null})j"
      "\n");
  // With the switch on, the longitude comes back with the sign it was given: 3.7 in, 3.7 out.
  const Answer west = get("/api/buscar", "q=40.4,3.7&oeste-positivo");
  EXPECT_EQ(
      west.body,
      R"j({"entrada":"40.4,3.7","estacion":{"forma":"coordenadas","nombre":"40.4,3.7","lugar":"","lat":40.4,"lon":3.7},"ofertas":[],"busqueda":null})j"
      "\n");
  // A search that finds no station is still an answer: status 200, a null station and the reason
  // in mensaje. The same text as desde of a forecast is a 400.
  const Answer none = get("/api/buscar", "q=95,0");
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(
      none.body,
      R"j({"entrada":"95,0","estacion":null,"mensaje":"latitud fuera de -89..89: 95,0","ofertas":[],"busqueda":null})j"
      "\n");
}

TEST_F(ApiTest, ActividadIsWolfAndTheLastDaysOfTheLog) {
  // Ten days of log, with the flux equal to 100 plus the day: 101 on 12-01 up to 110 on 12-10. The
  // answer is to hold the last eight, from 103 to 110.
  std::string log;
  for (int day = 1; day <= 10; ++day)
    log +=
        " " + std::to_string(100 + day) + "           12-" + (day < 10 ? "0" : "") + std::to_string(day) + "-2026\r\n";
  folder_.write("VAL.FS", log);
  ::setenv("SOLTRAZA_CLOCK", "01-02-2027 12:00:00", 1);
  const Answer a = get("/api/actividad", "");
  EXPECT_EQ(a.status, 200);
  // WOLF's date is 12-24-2026, nine days before the clock's 01-02-2027.
  EXPECT_EQ(
      a.body.substr(0, a.body.find(",\"registro\"")),
      R"j({"wolf":105,"flujo":150,"entrada":"F150","fecha":"12-24-2026","edad_dias":9,"edad_desde":"12-24-2026","edad_de":"fecha","antiguo":true)j");
  // The brackets at both ends are part of the text searched for, so a ninth day before or after
  // these would fail.
  EXPECT_NE(a.body.find(R"j("registro":[{"fecha":"12-03-2026","flujo":103},{"fecha":"12-04-2026","flujo":104},)j"
                        R"j({"fecha":"12-05-2026","flujo":105},{"fecha":"12-06-2026","flujo":106},)j"
                        R"j({"fecha":"12-07-2026","flujo":107},{"fecha":"12-08-2026","flujo":108},)j"
                        R"j({"fecha":"12-09-2026","flujo":109},{"fecha":"12-10-2026","flujo":110}],)j"),
            std::string::npos)
      << a.body;

  // With both files gone the path still answers: the activity's fields are null and the log is an
  // empty list.
  fs::remove(folder_.path() / "WOLF");
  fs::remove(folder_.path() / "VAL.FS");
  EXPECT_EQ(
      get("/api/actividad", "").body,
      R"j({"wolf":null,"flujo":null,"entrada":null,"fecha":null,"edad_dias":null,"edad_desde":null,"edad_de":null,"antiguo":null,"registro":[],)j" +
          a.body.substr(a.body.find("\"fuentes\"")));

  // The sources are those soltraza flujo bajar fetches from, the default first.
  const std::string help = cli_output({"flujo", "bajar", "--help"});
  const std::string sources = a.body.substr(a.body.find("\"fuentes\""));
  std::size_t listed = 0;
  // Takes each address out of the JSON; 7 is the length of the text searched for. Each must also
  // stand in the command's help, so a source known to the API alone fails.
  for (std::size_t at = sources.find("\"url\":\""); at != std::string::npos; at = sources.find("\"url\":\"", at + 1)) {
    const std::string url = sources.substr(at + 7, sources.find('"', at + 7) - at - 7);
    SCOPED_TRACE(url);
    EXPECT_NE(help.find(url), std::string::npos);
    ++listed;
  }
  // Without this, an answer with no address at all would pass, as the loop would check nothing.
  EXPECT_GE(listed, 2u);
  const std::string head = R"j("fuentes":[{"nombre":")j";
  // Must hold before the name is cut out below, since the cut starts at head.size().
  ASSERT_EQ(sources.substr(0, head.size()), head);
  const std::string first = sources.substr(head.size(), sources.find('"', head.size()) - head.size());
  EXPECT_NE(help.find("por defecto " + first), std::string::npos) << first;
}

TEST_F(ApiTest, AhoraIsTheCommandsJson) {
  struct Case {
    std::string query;
    std::vector<std::string> args;
  };
  // The second case gives no station, date or activity on either side, so it compares the defaults
  // of the API and of the command as well.
  const Case cases[] = {
      {"desde=EA4&fecha=2026-12-15&hora=14&actividad=100",
       {"ahora", "EA4", "--fecha", "2026-12-15", "--hora", "14", "--actividad", "100", "--json"}},
      {"hora=3&banda=20m&orden=distancia",
       {"ahora", "--hora", "3", "--banda", "20m", "--orden", "distancia", "--json"}},
      {"desde=JN58td&orden=muf&oeste-positivo&actividad=F90",
       {"ahora", "JN58td", "--orden", "muf", "--oeste-positivo", "--actividad", "F90", "--json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const Answer a = get("/api/ahora", c.query);
    EXPECT_EQ(a.status, 200) << a.body.substr(0, 200);
    EXPECT_EQ(a.body, cli_output(c.args));
  }
}

TEST_F(ApiTest, TheRestOfThePaths) {
  const Answer v = get("/api/version", "");
  EXPECT_EQ(v.status, 200);
  EXPECT_NE(v.body.find(R"j("azimutal":true)j"), std::string::npos);
  // A path is matched whole: an unknown one and a known one with a slash at the end both give no
  // answer, which the server turns into a 404.
  EXPECT_EQ(get("/api/otra", "").status, -1);
  EXPECT_EQ(get("/api/prevision/", "").status, -1);
}

// One refused query with the parameter to be blamed and the whole message. The message is pasted
// into the expected JSON as it stands, so it must hold no quote or backslash, which would need
// escaping.
struct Refusal {
  std::string path;
  std::string query;
  std::string parameter;
  std::string message;
};

TEST_F(ApiTest, EveryRefusalNamesItsParameter) {
  // Some cases are there for a limit: an empty hasta counts as missing, 99999999999 does not fit
  // in 32 bits, and hora=24 is one past the last hour. Others show that the path matters: escala
  // is unknown to /api/mapa but has a range in /api/mapa.png, and the same station search that
  // gives 200 in buscar is refused here.
  const Refusal cases[] = {
      {"/api/prevision", "hasta=W2", "desde", "falta el parámetro desde"},
      {"/api/prevision", "desde=EA4", "hasta", "falta el parámetro hasta"},
      {"/api/prevision", "desde=EA4&hasta=", "hasta", "falta el parámetro hasta"},
      {"/api/prevision", "desde=EA4&hasta=W2&fecha=2026-02-30", "fecha",
       "fecha no válida: 2026-02-30 (fecha AAAA-MM-DD)"},
      {"/api/prevision", "desde=EA4&hasta=W2&actividad=0", "actividad",
       "actividad no válida: 0 (el número de Wolf ha de ser mayor que 0)"},
      {"/api/prevision", "desde=EA4&hasta=W2&actividad=F1234", "actividad",
       "actividad no válida: F1234 (actividad F y el flujo en 1 a 3 cifras)"},
      {"/api/prevision", "desde=EA4&hasta=W2&largo=2", "largo",
       "largo: valor no válido: 2 (sin valor, 1 o 0, si o no, true o false)"},
      {"/api/prevision", "desde=EA4&hasta=-", "hasta", "hasta no puede ser - (QTH.DAT es la estación de origen)"},
      {"/api/prevision", "desde=95,0&hasta=W2", "desde", "latitud fuera de -89..89: 95,0"},
      {"/api/prevision", "desde=EA4&hasta=HELLO", "hasta", "no es prefijo de LATLONG ni indicativo: HELLO"},
      {"/api/prevision", "desde=EA4&hasta=W2&hora=12", "hora",
       "hora va con dias (sin ella la previsión da las 24 horas)"},
      {"/api/prevision", "desde=EA4&hasta=W2&bandas=13", "bandas",
       "banda no válida: 13 (bandas LISTA, separada por comas: 1.8 3.5 5.3 7 10.1 14 18.1 21 24.9 28 50 MHz o 160m 80m "
       "60m 40m 30m 20m 17m 15m 12m 10m 6m)"},
      {"/api/prevision", "desde=EA4&hasta=W2&dias=40", "dias", "número de días no válido: 40 (dias N, de 1 a 31)"},
      {"/api/prevision", "desde=EA4&hasta=W2&dias=99999999999", "dias",
       "número de días no válido: 99999999999 (dias N, de 1 a 31)"},
      {"/api/prevision", "desde=EA4&hasta=W2&dias=2&hora=7:30", "hora",
       "hora no válida: 7:30 (hora HH, una hora entera UTC: la previsión es hora a hora)"},
      {"/api/ahora", "orden=x", "orden", "orden no válido: x (azimut, distancia o muf)"},
      {"/api/ahora", "banda=7,14", "banda", "banda es una sola banda: 7,14"},
      {"/api/ahora", "hora=7:30", "hora",
       "hora no válida: 7:30 (hora HH, una hora entera UTC: la previsión es hora a hora)"},
      {"/api/ahora", "desde=HELLO", "desde", "no es prefijo de LATLONG ni indicativo: HELLO"},
      {"/api/ahora", "hasta=W2", "hasta", "parámetro desconocido: hasta"},
      {"/api/mapa", "desde=EA4&azimutal&plano", "plano", "azimutal y plano no van juntos"},
      {"/api/mapa", "desde=EA4&hasta=W2", "hasta", "hasta va con azimutal o plano"},
      {"/api/mapa.png", "desde=EA4&color", "color", "color va con azimutal o plano"},
      {"/api/mapa", "desde=EA4&azimutal&hasta=-", "hasta", "hasta no puede ser - (QTH.DAT es la estación de origen)"},
      {"/api/prevision", "desde=EA4&desde=W2", "desde", "parámetro repetido: desde"},
      {"/api/mapa", "fecha=2026-12-15", "desde", "falta el parámetro desde"},
      {"/api/mapa", "desde=EA4&hora=24", "hora", "hora no válida: 24 (hora HH o HH:MM, UTC)"},
      {"/api/mapa", "desde=EA4&hora=12:5", "hora", "hora no válida: 12:5 (hora HH o HH:MM, UTC)"},
      {"/api/mapa", "desde=EA4&actividad=0.5", "actividad",
       "actividad no válida: 0.5 (el número de Wolf ha de ser al menos 1)"},
      {"/api/mapa", "desde=EA4&escala=2", "escala", "parámetro desconocido: escala"},
      {"/api/mapa.png", "desde=EA4&escala=9", "escala", "escala no válida: 9 (de 1 a 8)"},
      {"/api/mapa.png", "desde=EA4&escala=0", "escala", "escala no válida: 0 (de 1 a 8)"},
      {"/api/buscar", "", "q", "falta el parámetro q"},
      {"/api/buscar", "q=EA&x=1", "x", "parámetro desconocido: x"},
      {"/api/actividad", "dias=3", "dias", "parámetro desconocido: dias"},
      {"/api/version", "v", "v", "parámetro desconocido: v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + "?" + c.query);
    const Answer a = get(c.path, c.query);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    // The whole body is compared, with its line break, so an extra field or another order of the
    // two would fail.
    std::string expected = "{\"error\":\"" + c.message + "\",\"parametro\":\"" + c.parameter + "\"}\n";
    EXPECT_EQ(a.body, expected);
  }
}

TEST_F(ApiTest, AMissingWolfAsksForTheActivity) {
  // Removed after the fixture has copied it and before the first question, so the Api has not read
  // it yet in this test.
  fs::remove(folder_.path() / "WOLF");
  const Answer a = get("/api/prevision", "desde=EA4&hasta=W2");
  // A 400 and not a server error: the client can mend it by giving actividad, which the last check
  // of this test does.
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(
      a.body,
      R"j({"error":"WOLF no se pudo leer o no tiene una actividad válida: indique actividad","parametro":"actividad"})j"
      "\n");
  EXPECT_EQ(get("/api/prevision", "desde=EA4&hasta=W2&actividad=100").status, 200);
}

TEST_F(ApiTest, AChangedLatlongIsReadAgain) {
  get("/api/buscar", "q=XX9");
  // The new file holds XX9 and keeps the ZZZ end mark. Its longitudes count west as positive, so
  // the 20 written here is expected as -20 in the answer.
  folder_.write("LATLONG", "\"XX9\",\"Nowhere\",10,20\r\n\"EA4\",\"Madrid\",40.4,3.7\r\n\"ZZZ\",\"FIN\",0,0\r\n");
  // The files are looked at once a second.
  ::usleep(1100 * 1000);
  // Asked of the same Api object as before the change, so the new station can come only from a
  // second reading of the file.
  const Answer a = get("/api/buscar", "q=XX9");
  EXPECT_NE(a.body.find(R"j("nombre":"XX9","lugar":"Nowhere","lat":10,"lon":-20)j"), std::string::npos) << a.body;
}

}  // namespace
}  // namespace soltraza::web
