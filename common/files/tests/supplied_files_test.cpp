// The supplied files a program looked for in its folder and could not open,
// said in the lines it ends with.
#include "common/files/supplied_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/field_reader.h"
#include "common/files/file_calls.h"
#include "common/testing/temp_folder.h"
#include "common/text/fault.h"

namespace soltraza::files {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

TEST(SuppliedFiles, TheMissingAreNamedInOneLineTheUnreadableEachInItsOwn) {
  TempFolder supplied, work, elsewhere;
  for (const char* name : {"PERDIDO.A", "SEGUNDO.B", "PERMISO.C", "NO.MIRADO"}) supplied.write(name, "copia");
  work.write("PERMISO.C", "no se deja leer");
  work.write("PRESENTE.D", "se lee");
  supplied.write("PRESENTE.D", "copia");
  const fs::path kept = fs::current_path();
  ASSERT_EQ(::chdir(work.path().c_str()), 0);
  set_file_call_hook([](FileCall call, const fs::path& path) {
    return call == FileCall::open_read && path.filename() == "PERMISO.C" ? EACCES : 0;
  });
  // Looked for as the programs look: by name without case, in ".".
  for (const char* name : {"perdido.a", "PERMISO.C", "PRESENTE.D", "SEGUNDO.B", "PROPIO.E", "PERDIDO.A"}) {
    try {
      (void)open_field_reader(".", name);
    } catch (const Fault&) {
    }
  }
  // Another folder's files are not this folder's.
  try {
    (void)open_field_reader(elsewhere.path(), "NO.MIRADO");
  } catch (const Fault&) {
  }
  set_file_call_hook({});
  ASSERT_EQ(::chdir(kept.c_str()), 0);

  const std::vector<std::string> expected = {
      "prueba: no encontró en esta carpeta perdido.a y SEGUNDO.B; las copias de la suite están en " +
          supplied.path().string(),
      "prueba: no se pudo leer PERMISO.C: permiso denegado",
  };
  EXPECT_EQ(unopened_supplied_lines("prueba", supplied.path()), expected);
}

TEST(SuppliedFiles, AProgramOutsideASuiteHasNoSuppliedFolderNorBuiltManual) {
  // The tests are neither installed nor among the build's programs.
  EXPECT_FALSE(supplied_folder());
  EXPECT_FALSE(built_manual_page());
  EXPECT_EQ(manual_page_words(), "la página de manual soltraza(1).");
}

}  // namespace
}  // namespace soltraza::files
