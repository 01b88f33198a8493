// The window's picture as the X server holds it, read back through a
// connection of the test's own: after a first screen, after a change of a
// few rows and after the window is made another size, every pixel of the
// window is what the test states (the cells' PC colours, each frame pixel as
// a whole-number block, black around the picture), with SDL's software
// renderer and with an OpenGL renderer.
#include <gtest/gtest.h>

#if SOLTRAZA_WINDOW_BUILT && SOLTRAZA_TEST_X11
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/display/tests/window_virtual_x.h"
#include "common/display/window.h"

namespace soltraza::display {
namespace {

using namespace std::chrono_literals;

// The colours of the PC's sixteen.
constexpr std::uint32_t black = 0x000000, blue = 0x0000AA, light_green = 0x55FF55, light_red = 0xFF5555,
                        yellow = 0xFFFF55, white = 0xFFFFFF;
constexpr std::uint8_t full_block = 0xDB;

// Where the picture of 640 x 200 frame pixels lies in a window of a size.
struct Placement {
  int width;
  int height;
  int scale_x;
  int scale_y;
  int left;
  int top;
};

// What the window must show: the colour of each cell (row, column) stated,
// black elsewhere.
using Cells = std::map<std::pair<int, int>, std::uint32_t>;

std::uint32_t expected_pixel(const Cells& cells, const Placement& p, int x, int y) {
  if (x < p.left || y < p.top || x >= p.left + 640 * p.scale_x || y >= p.top + 200 * p.scale_y) return black;
  const int column = (x - p.left) / p.scale_x / 8 + 1, row = (y - p.top) / p.scale_y / 8 + 1;
  const auto at = cells.find({row, column});
  return at == cells.end() ? black : at->second;
}

// A window not yet all on the screen cannot be read: an error of the
// server, taken as no picture yet, not as the end of the test.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

class XReader {
 public:
  explicit XReader(const std::string& display) : x_(XOpenDisplay(display.c_str())) { XSetErrorHandler(ignore_x_error); }
  ~XReader() {
    if (x_) XCloseDisplay(x_);
  }
  bool open() const { return x_ != nullptr; }

  // The window's size and pixels (0xRRGGBB, row by row) as the server has them.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };
  Picture read(Window window) const {
    Picture picture;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x_, window, &attributes)) return picture;
    XImage* image = XGetImage(x_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      if (mask == 0) return 0u;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      const unsigned long top = mask >> shift;
      return static_cast<unsigned>(((pixel >> shift) & top) * 255 / top);
    };
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        picture.pixels.push_back(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                                 channel(p, image->blue_mask));
      }
    XDestroyImage(image);
    return picture;
  }

 private:
  Display* x_;
};

// The window's pixels wrong against the statement, as a line ("" when none).
std::string wrong_pixels(const XReader::Picture& got, const Cells& cells, const Placement& p) {
  if (got.width != p.width || got.height != p.height)
    return "window " + std::to_string(got.width) + "x" + std::to_string(got.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const std::uint32_t want = expected_pixel(cells, p, x, y);
      const std::uint32_t have = got.pixels[static_cast<std::size_t>(y * got.width + x)];
      if (have != want && wrong++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "first at %d,%d: %06X, not %06X", x, y, have, want);
        first = text;
      }
    }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels wrong, " + first;
}

// The one window of the process.
SDL_Window* the_window() {
  for (Uint32 id = 1; id < 100000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

Window x_window_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

TEST(WindowReadBack, TheServerHoldsTheStatedPictureAfterChangesAndResizes) {
  if (!testing::on_path("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  struct Renderer {
    const char* asked;  // SDL_RENDER_DRIVER, or nullptr for the window's own choice
    const char* name;   // the renderer the window must then have
  };
  const Renderer renderers[] = {{nullptr, "software"}, {"opengl", "opengl"}};
  // The first window fills 1920 x 1200 of the screen; then other sizes, each
  // with its scale and the picture in its middle.
  const Placement first{1920, 1200, 3, 6, 0, 0};
  const Placement resized[] = {
      {640, 400, 1, 2, 0, 0},   {1000, 700, 1, 2, 180, 150}, {1300, 480, 1, 2, 330, 40},
      {1290, 1010, 2, 5, 5, 5}, {1920, 1080, 2, 5, 320, 40},
  };
  const char* saved = std::getenv("SDL_RENDER_DRIVER");
  const std::string saved_driver = saved ? saved : "";
  for (const Renderer& renderer : renderers) {
    SCOPED_TRACE(renderer.asked ? renderer.asked : "default");
    testing::VirtualX x("2000x1200x24");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", x.display().c_str(), 1);
    if (renderer.asked)
      setenv("SDL_RENDER_DRIVER", renderer.asked, 1);
    else
      unsetenv("SDL_RENDER_DRIVER");
    auto window = make_window_display(Settings{}, "readback");
    ASSERT_TRUE(window) << "no window opened";
    SDL_Window* sdl_window = the_window();
    ASSERT_TRUE(sdl_window);
    SDL_RendererInfo info{};
    SDL_Renderer* sdl_renderer = SDL_GetRenderer(sdl_window);
    const std::string name = sdl_renderer && SDL_GetRendererInfo(sdl_renderer, &info) == 0 ? info.name : "";
    if (name != renderer.name) {
      // Only OpenGL may be missing (a machine without it): the window then
      // goes on with what it could make.
      EXPECT_STREQ(renderer.asked, "opengl") << "the window's renderer is \"" << name << '"';
      window->finish(screen::Screen{}, 0);
      continue;
    }
    XReader reader(x.display());
    ASSERT_TRUE(reader.open());

    screen::Screen screen;
    screen.set_cursor_visible(false);
    Cells cells;
    const auto put = [&](int row, int column, std::uint8_t ch, std::uint8_t attribute, std::uint32_t colour) {
      screen.put_char(row, column, ch, attribute);
      cells[{row, column}] = colour;
    };
    // The picture reaches the server by the end of a pause (an OpenGL
    // renderer's a moment later).
    const auto expect_shown = [&](const Placement& p, const char* when) {
      SCOPED_TRACE(when);
      SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
      std::string wrong = "not read";
      for (int i = 0; i < 20 && !wrong.empty(); ++i) {
        window->pause(50ms, screen);
        wrong = wrong_pixels(reader.read(x_window_of(sdl_window)), cells, p);
      }
      EXPECT_EQ(wrong, "");
    };

    for (int c = 1; c <= 80; ++c) put(1, c, full_block, 0x0C, light_red);
    put(12, 40, ' ', 0x1F, blue);
    put(25, 80, full_block, 0x0F, white);
    expect_shown(first, "first screen");

    // A few rows change: part of the first, one in the middle.
    for (int c = 1; c <= 40; ++c) put(1, c, full_block, 0x0A, light_green);
    put(13, 1, full_block, 0x0E, yellow);
    expect_shown(first, "rows changed");

    bool red = false;
    for (const Placement& p : resized) {
      SDL_SetWindowSize(sdl_window, p.width, p.height);
      SDL_SetWindowPosition(sdl_window, 0, 0);  // all of it on the screen, to be read
      expect_shown(p, "resized");
      red = !red;
      put(13, 1, full_block, red ? 0x0C : 0x0F, red ? light_red : white);
      expect_shown(p, "resized, a cell changed");
    }
    window->finish(screen::Screen{}, 0);
  }
  if (saved_driver.empty())
    unsetenv("SDL_RENDER_DRIVER");
  else
    setenv("SDL_RENDER_DRIVER", saved_driver.c_str(), 1);
}

}  // namespace
}  // namespace soltraza::display
#endif
