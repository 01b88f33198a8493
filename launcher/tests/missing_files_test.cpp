// A program started in a folder without the supplied files says, once at
// its end, which of them it looked for and did not find, and where the
// suite's copies are; in a seeded folder it says nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/testing/headless_run.h"
#include "common/testing/temp_folder.h"

namespace soltraza {
namespace {

namespace fs = std::filesystem;
const std::string data = std::string(SOLTRAZA_SOURCE_DIR) + "/data";

TEST(MissingFiles, AProgramSaysWhichSuppliedFilesItDidNotFind) {
  struct Case {
    const char* program;
    const char* keys;
    bool seeded;
    std::string said;
  };
  // muf: the title, then the stations, the date, the Wolf number (none in
  // WOLF: asked again, 100), the path, the DX prefix and the chart, Q ends.
  const char* muf_keys = "x\n12\n15\n\n100\n1\nK\n\nQ";
  const Case cases[] = {
      {"muf", muf_keys, false,
       "muf: no encontró en esta carpeta MUF.PRE, QTH.DAT, WOLF y LATLONG; las copias de la suite están en " + data +
           "\n"},
      {"muf", muf_keys, true, ""},
      {"orbica", "\n\n\n\n\n\n\n<Esc>", false,
       "orbica: no encontró en esta carpeta QTH.DAT y WOLF; las copias de la suite están en " + data + "\n"},
      {"sfilog", "\n", false,
       "sfilog: no encontró en esta carpeta WOLF; las copias de la suite están en " + data + "\n"},
      {"fotcalc", "N", false, ""},  // it reads no file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.seeded ? ", seeded" : ", empty"));
    testing::HeadlessSession session(c.program);
    if (c.seeded)
      for (const auto& entry : fs::directory_iterator(data))
        if (entry.is_regular_file())
          session.put_file(entry.path().filename().string(), testing::read_bytes(entry.path()));
    EXPECT_EQ(session.run(c.keys), 0) << session.error_output();
    EXPECT_EQ(session.error_output(), c.said);
  }
}

}  // namespace
}  // namespace soltraza
