// The key scripts of the user's guide still reach the screens the guide
// shows: tools/guide/generate.sh is run into a scratch folder, and the final
// dump of every script must hold the texts that name its screen (or, for the
// title, its pixels). A screen that changes fails here, so the guide is
// made again and read over rather than left describing an older screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/headless_run.h"
#include "common/testing/temp_folder.h"

namespace soltraza::guide_test {
namespace {
namespace fs = std::filesystem;
using testing::read_bytes;

const fs::path source_dir = SOLTRAZA_SOURCE_DIR;
const fs::path keys_dir = source_dir / "tools/guide/keys";

struct Text {
  int row;
  int col;
  std::string text;
};

struct Screen {
  std::string picture;  // keys/PICTURE.keys, docs/img/PICTURE.png
  std::string mode;
  std::vector<Text> texts;
  std::string same_pixels_as = {};  // a PBM of the tree the screen must equal
};

// What each picture of the guide shows, as the guide describes it.
const std::vector<Screen> screens = {
    {"muf-titulo", "graphics", {}, "data/previews/MUF.PRE.pbm"},
    {"muf-ayuda",
     "text80",
     {{23, 40, " PULSAR [L] PARA ACTUALIZAR QTH.DAT "}, {24, 40, "   PULSA UNA TECLA PARA CONTINUAR   "}}},
    {"muf-personalizar",
     "text80",
     {{3, 22, " RUTINA PARA PERSONALIZAR SOLTRAZA "},
      {5, 1, "    [ Datos en disco ]  QTH: EA4ABC / Madrid  ===  LAT,LON: 40.4 / 3.7"},
      {16, 28, " LONGITUD local:? 3.7"},
      {21, 27, " ¿ ESTAS SEGURO [S/N] ? "}}},
    {"muf-entrada",
     "text80",
     {{6, 31, "INDICATIVO LOCAL "},
      {6, 48, "EA4ABC"},
      {15, 32, "FLUJO SOLAR ± : 145"},
      {21, 1, "W2            EE.UU. 2 (NY, NJ)"},
      {21, 69, "¿ (S/N) ?"}}},
    {"muf-grafica",
     "graphics",
     {{1, 1, "Dia: 15 de DICIEMBRE - WOLF: 100  F.S.: 145 - Desde EA4ABC"},
      {2, 1, "Camino CORTO Azi. 295 Dist. a W2 5812 Kms.  F-SALTOS: 2"},
      {5, 44, "¿ Opcion: I/C/L/T/O/M/Q/R/F1 ?"},
      {22, 1, "00 01 02 03 04 05 06 07 08 09 10 11 s2 13 14 15 16 17 18 19 20 p1 22 23 00 GMT."},
      {23, 1, "00 01 02 03 04 05 06 07☻08 09 10 11 12 13 14 15 16☺17 18 19 20 21 22 23 00 HSLo"},
      {24, 1, "19 20 21 22 23 00 01 02 03 04 05 06 ☻7 08 09 10 11 12 13 14 15 ☺6 17 18 19 HSDX"}}},
    {"muf-lecturas",
     "graphics",
     {{3, 3, "☻Orto:  7:35  ☺Ocaso: 16:44 Hs. en EA4ABC"},
      {4, 4, "☻Orto: 12:17  ☺Ocaso: 21:25 Hs. en DX"},
      {1, 64, "12-15-2026"},
      {2, 76, "M 24"},
      {3, 76, "O 19"},
      {4, 76, "L  6"}}},
    {"muf-tabla",
     "text80",
     {{1, 8, "HSL     MUF    FOT    mFU   p."},
      {6, 42, "* │ 15:00 │  24  │  19  │   6  │ + │"},
      {20, 65, "Lat.SOL -23.1"},
      {23, 20, "PULSA <RETURN> PARA VOLVER A LA GRAFICA"}}},
    {"muf-tabla-largo", "text80", {{18, 6, "Camino LARGO"}, {12, 5, "│  9:00 │  11  │  10  │  10  │ ? │"}}},
    {"muf-circuito",
     "graphics",
     {{1, 21, " C I R C U I T O  y  L I N E A  G R I S "},
      {23, 26, "< MUF:24 - FOT:19 - LUF: 6 >"},
      {24, 22, " PULSA RETURN PARA CAMBIAR PANTALLA "}}},
    {"orbica-entradas",
     "text40",
     {{3, 13, "O R B I C A R T"}, {9, 9, "INDICATIVO LOCAL EA4ABC"}, {21, 11, "Nùmero de WOLF ? 100"}}},
    {"orbica-mapa",
     "graphics",
     {{1, 29, " O R B I C A R T  v 2.5 "},
      {20, 5, "BANDAS  RECOMENDADAS"},
      {22, 8, "10  15  20 :40:"},
      {24, 3, "¿ L / W / R / H+ / Esc ?"},
      {24, 33, "Hora Solar:  15"}}},
    {"sfilog-registro",
     "text80",
     {{20, 1, "Reg. 25                     Flujo Solar: 150            Fecha: 12-14-2026"},
      {22, 21, "AÑADIR NUEVOS VALORES DE FLUJO SOLAR"},
      {24, 15, "FLUJO SOLAR: ? 152"}}},
    {"sfilog-medias",
     "text80",
     {{8, 23, "ACTUAL"}, {8, 66, "ANTERIOR"}, {12, 1, "MEDIA DEL FLUJO SOLAR CALCULADO (Ultimos 8 dias)  150"}}},
    {"fluxmean-serie",
     "text40",
     {{1, 8, "FLUJO SOLAR y Nº DE WOLF"}, {6, 11, "DIA   3 :   ? 60"}, {9, 11, "DIA   5 :   ? 155"}}},
    {"fluxmean-medias",
     "text40",
     {{8, 16, "FLUJO SOLAR"}, {13, 16, "Nº DE WOLF"}, {22, 1, "<M> REINICIALIZA <RET> GRABAR Y SALIR?"}}},
    {"fotcalc",
     "text80",
     {{16, 20, "FOT MEDIA = 23.7  --  POR CAPA  --  F2"}, {21, 45, "QUIERES OTRO CALCULO  ¿(S/N)?"}}},
};

// A dump file read back: its header, 25 rows and the attribute rows.
testing::Dump read_dump(const fs::path& file) {
  testing::Dump dump;
  std::istringstream in(read_bytes(file));
  std::getline(in, dump.header);
  std::string line;
  for (int r = 0; r < 25 && std::getline(in, line); ++r) dump.rows.push_back(line);
  if (std::getline(in, line))
    while (std::getline(in, line)) dump.attributes.push_back(line);
  return dump;
}

// Width and height of a PNG (the words of its header chunk), "WxH".
std::string png_size(const fs::path& file) {
  const std::string bytes = read_bytes(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return "no PNG";
  auto word = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return std::to_string(word(16)) + "x" + std::to_string(word(20));
}

TEST(GuidePictures, EveryKeyScriptReachesTheScreenItShows) {
  testing::TempFolder scratch;
  const fs::path pictures = scratch.path() / "img";
  const fs::path dumps = scratch.path() / "dumps";
  const std::string command = "sh '" + (source_dir / "tools/guide/generate.sh").string() + "' --bin '" +
                              SOLTRAZA_BIN_DIR + "' --out '" + pictures.string() + "' --dumps '" + dumps.string() +
                              "' > '" + (scratch.path() / "log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_bytes(scratch.path() / "log");

  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.picture);
    const testing::Dump dump = read_dump(dumps / screen.picture / "final.txt");
    ASSERT_TRUE(dump.present());
    EXPECT_EQ(dump.mode(), screen.mode);
    for (const Text& t : screen.texts) {
      SCOPED_TRACE("row " + std::to_string(t.row) + ", column " + std::to_string(t.col));
      EXPECT_EQ(dump.at(t.row, t.col, static_cast<int>(testing::utf8_length(t.text))), t.text);
    }
    if (!screen.same_pixels_as.empty()) {
      EXPECT_TRUE(read_bytes(dumps / screen.picture / "final.pbm") == read_bytes(source_dir / screen.same_pixels_as));
    }
    EXPECT_EQ(png_size(pictures / (screen.picture + ".png")), "640x400");
  }
  // The map of soltraza mapa, the same picture as orbica's, and the maps
  // around the station and flat.
  EXPECT_EQ(png_size(pictures / "soltraza-mapa.png"), "640x400");
  EXPECT_EQ(png_size(pictures / "soltraza-azimutal.png"), "720x780");
  EXPECT_EQ(png_size(pictures / "soltraza-plano.png"), "720x440");
}

// A key script added to the guide comes with the texts of its screen here,
// and a screen checked here has its script.
TEST(GuidePictures, EveryKeyScriptHasTheTextsOfItsScreen) {
  std::set<std::string> scripts;
  for (const auto& entry : fs::directory_iterator(keys_dir))
    if (entry.path().extension() == ".keys") scripts.insert(entry.path().stem().string());
  std::set<std::string> checked;
  for (const Screen& screen : screens) checked.insert(screen.picture);
  EXPECT_EQ(scripts, checked);
}

// The pictures a text points at (![...](PREFIXNAME.png)), by name.
std::set<std::string> pictures_shown(const fs::path& text, const std::string& prefix) {
  const std::string bytes = read_bytes(text);
  const std::regex picture("!\\[[^\\]]*\\]\\(" + prefix + "([-a-z0-9]+)\\.png\\)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), picture); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// The guide shows every picture made for it and no other; the README's
// pictures are among them.
TEST(GuidePictures, TheGuideShowsEveryPictureMadeForIt) {
  std::set<std::string> made = {"soltraza-mapa", "soltraza-azimutal", "soltraza-plano"};
  for (const Screen& screen : screens) made.insert(screen.picture);
  EXPECT_EQ(pictures_shown(source_dir / "docs/guia.md", "img/"), made);
  const std::set<std::string> readme = pictures_shown(source_dir / "README.md", "docs/img/");
  EXPECT_FALSE(readme.empty());
  for (const std::string& name : readme) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(made.count(name));
  }
}

}  // namespace
}  // namespace soltraza::guide_test
