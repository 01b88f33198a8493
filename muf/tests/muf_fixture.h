#pragma once
// Fixture files and key scripts of the muf screen tests, and a console of
// the test's own process for what no screen dump can show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/console/console.h"
#include "common/display/environment.h"
#include "common/display/headless.h"
#include "common/testing/headless_run.h"

namespace soltraza::muf_test {

inline const std::string qth_dat = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";
inline const std::string wolf_file = "F150,12-21-1994\r\n";
// EA before the longer prefixes that begin with it; a record at 180 W and
// one past it.
inline const std::string latlong_end_record = "ZZZ,\"FIN DE TABLA\",0,0\r\n";
inline const std::string latlong =
    "EA,\"ESPANA\",40.4,3.7\r\n"
    "EA6,\"BALEARES\",39.5,-2.9\r\n"
    "EA8,\"CANARIAS\",28.1,15.4\r\n"
    "K,\"ESTADOS UNIDOS\",40.7,74\r\n"
    "KH6,\"HAWAII\",21.3,157.9\r\n"
    "XX8,\"BORDE\",-10,180\r\n"
    "XX9,\"LEJOS\",10,180.5\r\n" +
    latlong_end_record;

// The three station files.
inline void put_station_files(testing::HeadlessSession& session) {
  session.put_file("QTH.DAT", qth_dat);
  session.put_file("WOLF", wolf_file);
  session.put_file("LATLONG", latlong);
}

// Any key but I leaves the title for the entry screen.
inline const std::string skip_title = "x";
// The stored station, 15 December, the Wolf number from WOLF, short path.
inline const std::string stored_entries = "\n12\n15\n\n1\n";
// From the title to the chart of the circuit to K.
inline const std::string to_chart_k = skip_title + stored_entries + "K\n\n";

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A console on the headless display in the test's process, with a key
// script, in a folder of its own that is the current directory meanwhile.
class InProcessConsole : public ::testing::Test {
 protected:
  void start(const std::string& keys) {
    dir_ = std::filesystem::temp_directory_path() /
           ("muf_in_process_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "work");
    std::ofstream(dir_ / "keys") << keys;
    display::Settings settings;
    settings.display = "headless";
    settings.clock_start = display::parse_clock_text("12-21-1994 10:00:00");
    settings.keys_path = (dir_ / "keys").string();
    settings.dump_dir = dir_.string();
    display_ = std::make_unique<display::HeadlessDisplay>(settings, "muf");
    console_ = std::make_unique<console::Console>(*display_, screen_);
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_ / "work");
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }
  void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "work" / name, std::ios::binary) << bytes;
  }

  // The characters of a row from a column on: the text cells, or in the
  // graphics mode what was printed there since the last clear (0 elsewhere).
  std::string printed(int row, int from, int count) const {
    std::string out;
    for (int c = from; c < from + count; ++c)
      out += static_cast<char>(screen_.mode() == screen::Mode::graphics ? screen_.graphics_char_at(row, c)
                                                                        : screen_.char_at(row, c));
    return out;
  }

  std::filesystem::path dir_, previous_dir_;
  screen::Screen screen_;
  std::unique_ptr<display::HeadlessDisplay> display_;
  std::unique_ptr<console::Console> console_;
};

}  // namespace soltraza::muf_test
