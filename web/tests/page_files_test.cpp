// The page's files: only plain names inside the folder, only regular files
// of the known kinds, and no link that leads out.
#include "web/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/testing/temp_folder.h"

namespace soltraza::web {
namespace {

namespace fs = std::filesystem;

// Files served and files kept back sit side by side, so each refused case points at something that
// really exists, apart from the missing and overlong names.
TEST(PageFiles, GivesOnlyWhatIsInsideItsFolder) {
  testing::TempFolder top;
  fs::create_directories(top.path() / "page" / "img");
  // A directory with a known extension: its name alone would pass, so /x.js gives nothing only if
  // the kind of the entry is checked too.
  fs::create_directories(top.path() / "page" / "x.js");
  top.write("page/index.html", "<p>hola</p>");
  top.write("page/pagina.js", "let a;");
  top.write("page/img/sol.svg", "<svg/>");
  top.write("page/.oculto.txt", "oculto");
  top.write("page/notas.md", "notas");
  top.write("secreto.txt", "secreto");
  // Link targets are relative to the folder of the link: this one resolves to page/pagina.js and
  // is served, while ../secreto.txt resolves beside page and is not.
  fs::create_symlink("pagina.js", top.path() / "page" / "otra.js");
  fs::create_symlink("../secreto.txt", top.path() / "page" / "fuera.txt");
  // A link to a directory, so that /arriba/secreto.txt leaves the folder through plain names with
  // no dots in the request.
  fs::create_symlink("..", top.path() / "page" / "arriba");
  const PageFiles page(top.path() / "page");

  struct Case {
    std::string path;
    std::string body;  // empty: nothing given
    std::string type = {};
  };
  const Case cases[] = {
      {"/", "<p>hola</p>", "text/html; charset=utf-8"},
      {"/index.html", "<p>hola</p>", "text/html; charset=utf-8"},
      {"/pagina.js", "let a;", "text/javascript; charset=utf-8"},
      {"/img/sol.svg", "<svg/>", "image/svg+xml"},
      {"/otra.js", "let a;", "text/javascript; charset=utf-8"},  // a link that stays inside
      {"/fuera.txt", ""},
      {"/arriba/secreto.txt", ""},
      {"/../secreto.txt", ""},
      {"/img/../index.html", ""},
      {"/./index.html", ""},
      {"/.oculto.txt", ""},
      {"/notas.md", ""},
      {"/x.js", ""},
      {"//index.html", ""},
      {"/img/", ""},
      {"/index.html/", ""},
      {"/%2e%2e/secreto.txt", ""},
      {"/index.html?x=1", ""},
      {"index.html", ""},
      {"/no.html", ""},
      {"/" + std::string(300, 'a') + ".js", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto a = page.get(c.path);
    // An empty body marks a refusal, so this table cannot express a file that is served empty.
    if (c.body.empty()) {
      // The body is streamed only when the expectation fails, which is when there is an answer to
      // read.
      EXPECT_FALSE(a) << a->body;
      continue;
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(a->body, c.body);
    EXPECT_EQ(a->content_type, c.type);
  }
}

TEST(PageFiles, AMissingFolderGivesNothing) {
  const PageFiles page("/nonexistent/soltraza/web");
  EXPECT_FALSE(page.get("/"));
}

}  // namespace
}  // namespace soltraza::web
