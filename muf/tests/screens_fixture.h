#pragma once
// The graphics screens of muf driven in this process: a headless display
// with a key script and a fixed clock, a console, and the values of the
// circuit of Madrid to New York (15 December, R = 100).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/display/dump.h"
#include "common/display/environment.h"
#include "common/display/headless.h"
#include "common/render/png.h"
#include "common/testing/recording_display.h"
#include "common/text/cp437.h"
#include "muf/session.h"
#include "propagation/circuit_prediction.h"

namespace soltraza::muf_screens_test {

namespace fs = std::filesystem;

// Pictures that the tests leave for people to look at.
inline fs::path picture_dir() { return fs::path(SOLTRAZA_BIN_DIR).parent_path() / "dumps" / "muf-screens"; }

// The values of a computed circuit, as the entry, the DX search and the
// model leave them.
inline muf::MufSession computed_session(float lat_local, float lon_local, float lat_dx, float lon_dx, float month,
                                        float day, float wolf) {
  muf::MufSession s;
  s.local_call = "EA4";
  s.local_locality = "MADRID";
  s.lat_local_deg = lat_local;
  s.lon_local_deg = lon_local;
  s.month = month;
  s.day = day;
  s.day_copy = day;
  s.month_copy = month;
  s.month_name = " DICIEMBRE";
  s.wolf = wolf;
  s.solar_flux = 145.0f;
  s.activity_class = "  ALTA   ";
  s.path = muf::short_path;
  s.path_text = " Paso CORTO ";
  s.sunset_symbol = std::string(1, '\x01');
  s.sunrise_symbol = std::string(1, '\x02');
  s.dx_name = "K";
  s.dx_locality = "ESTADOS UNIDOS";
  s.lat_dx_deg = lat_dx;
  s.lon_dx_deg = lon_dx;
  s.lat_dx_found_deg = lat_dx;
  s.lon_dx_found_deg = lon_dx;
  muf::take_prediction(s, propagation::predict_circuit(muf::circuit_inputs(s)));
  return s;
}

// Madrid - New York: 40.4 N 3.7 W to 40.7 N 74 W, 15 December, R = 100, short path.
inline muf::MufSession example_session() { return computed_session(40.4f, 3.7f, 40.7f, 74.0f, 12.0f, 15.0f, 100.0f); }

// A screen-image file of the graphics mode from 640 x 200 pixels.
template <class PixelOn>
std::string graphics_image_file(PixelOn on) {
  std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'};
  std::string memory(16384, '\0');
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if (on(x, y))
        memory[static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  return bytes + memory;
}

// A text dump read back: the header, 25 rows of UTF-8 and, in the text
// modes, 25 rows of attribute bytes.
struct TextDump {
  std::string header;
  std::vector<std::string> rows;
  std::vector<std::string> attributes;
  // count characters from row r, column c (1-based), as UTF-8.
  std::string at(int r, int c, int count) const {
    const std::string& row = rows.at(static_cast<std::size_t>(r - 1));
    std::size_t pos = 0;
    for (int i = 1; i < c; ++i) text::next_utf8(row, pos);
    const std::size_t from = pos;
    for (int i = 0; i < count; ++i) text::next_utf8(row, pos);
    return row.substr(from, pos - from);
  }
  int attribute(int r, int c) const {
    return std::stoi(attributes.at(static_cast<std::size_t>(r - 1)).substr(static_cast<std::size_t>(2 * (c - 1)), 2),
                     nullptr, 16);
  }
};

// The headless display, with a look at the screen before every key poll
// (for pictures of screens that wait in a loop).
class WatchedDisplay : public console::Display {
 public:
  explicit WatchedDisplay(console::Display& inner) : inner_(inner) {}
  // Called with the screen and the number of the poll (from 0).
  std::function<void(const screen::Screen&, int)> on_poll;

  void refresh(const screen::Screen& s) override { inner_.refresh(s); }
  std::optional<console::Key> poll_key(const screen::Screen& s) override {
    if (on_poll) on_poll(s, polls_);
    ++polls_;
    return inner_.poll_key(s);
  }
  // Called with the screen at every pause of a counting loop.
  std::function<void(const screen::Screen&)> on_pause;
  void pause(std::chrono::microseconds d, const screen::Screen& s) override {
    if (on_pause) on_pause(s);
    inner_.pause(d, s);
  }
  console::Clock::time_point now() override { return inner_.now(); }
  void beep() override { inner_.beep(); }
  int run_child(const console::ChildCommand& c, const screen::Screen& s, console::Clock::time_point t) override {
    return inner_.run_child(c, s, t);
  }
  void finish(const screen::Screen& s, int status) override { inner_.finish(s, status); }

 private:
  console::Display& inner_;
  int polls_ = 0;
};

class ScreensTest : public ::testing::Test {
 protected:
  // A fresh folder as the current directory, the key script and the clock.
  void start(const std::string& keys, const std::string& clock = "12-15-1994 13:30:00") {
    dir_ = fs::temp_directory_path() / ("muf_screens_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dumps");
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream(dir_ / "keys", std::ios::binary) << keys;
    display::Settings settings;
    settings.display = "headless";
    settings.clock_start = display::parse_clock_text(clock);
    settings.keys_path = (dir_ / "keys").string();
    settings.dump_dir = (dir_ / "dumps").string();
    display_ = std::make_unique<testing::RecordingDisplay>(settings, "muf");
    watched_ = std::make_unique<WatchedDisplay>(*display_);
    console_ = std::make_unique<console::Console>(*watched_, screen_);
  }
  void TearDown() override {
    if (!old_dir_.empty()) fs::current_path(old_dir_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  console::Console& con() { return *console_; }

  void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  bool pixel(int x, int y) const { return screen_.pixel(x, y); }

  // The characters of a row as code page 437 (what was printed there).
  std::string row_text(int row, int from = 1, int count = -1) const {
    if (count < 0) count = screen_.columns() - from + 1;
    std::string out;
    for (int c = from; c < from + count; ++c) out += static_cast<char>(screen_.char_at(row, c));
    return out;
  }

  std::vector<std::uint8_t> memory() const {
    const auto m = screen_.memory();
    return {m.begin(), m.end()};
  }

  // The pixels of a dump NAME.pbm of the key script, 640 x 200.
  std::vector<std::uint8_t> dumped_pixels(const std::string& name) const {
    std::ifstream in(dir_ / "dumps" / (name + ".pbm"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string pbm = ss.str();
    const std::string header = "P4\n640 200\n";
    if (pbm.rfind(header, 0) != 0) return {};
    return {pbm.begin() + static_cast<std::ptrdiff_t>(header.size()), pbm.end()};
  }
  static bool dumped_pixel(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return (pixels.at(static_cast<std::size_t>(y * 80 + x / 8)) >> (7 - x % 8)) & 1;
  }

  TextDump dumped_text(const std::string& name) const {
    std::ifstream in(dir_ / "dumps" / (name + ".txt"), std::ios::binary);
    TextDump dump;
    std::string line;
    std::getline(in, dump.header);
    for (int r = 0; r < 25 && std::getline(in, line); ++r) dump.rows.push_back(line);
    std::getline(in, line);
    while (std::getline(in, line)) dump.attributes.push_back(line);
    return dump;
  }

  // Leaves the screen as a picture (and its text and pixels) for people.
  void save_picture(const std::string& name) const { save_picture_of(screen_, name); }
  static void save_picture_of(const screen::Screen& screen, const std::string& name) {
    fs::create_directories(picture_dir());
    display::write_dump(screen, 0, picture_dir(), name);
    if (screen.mode() == screen::Mode::text) render::write_screen_png(screen, picture_dir() / (name + ".png"));
  }

  fs::path dir_, old_dir_;
  screen::Screen screen_;
  std::unique_ptr<testing::RecordingDisplay> display_;  // records the screen at each pause
  std::unique_ptr<WatchedDisplay> watched_;
  std::unique_ptr<console::Console> console_;
};

}  // namespace soltraza::muf_screens_test
