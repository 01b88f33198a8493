// The kill-at-every-call and error-injection sweep of the rewritten files,
// as figures: each scenario is run once killed (SIGKILL) at each of its file
// calls and once with each call failing with each error number, and every
// file it rewrites is then looked at: its old contents, its new ones, or
// anything else (torn or lost). Run: build/tools/reliability/file_sweep
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/console/display.h"
#include "common/files/file_calls.h"
#include "common/files/file_ops.h"
#include "common/testing/file_call_sweep.h"
#include "common/testing/in_process_console.h"
#include "fluxlog/sfilog.h"
#include "muf/personalise.h"
#include "muf/session.h"

namespace soltraza {
namespace {

namespace fs = std::filesystem;
using files::FileCall;

std::string log_line(const std::string& value, const std::string& date) {
  std::string line = " " + value + " ";
  // Pads to 14 characters, so that with the date of ten and the line end a record has 26 bytes
  // whatever the length of the value. A value of more than 12 characters would be cut.
  line.resize(14, ' ');
  return line + date + "\r\n";
}

std::string log_of(long records) {
  std::string bytes;
  // The values run from 140 to 159 and start again, so the last ones, which the expected mean
  // needs, can be worked out from the record number alone.
  for (long i = 0; i < records; ++i) bytes += log_line(std::to_string(140 + i % 20), "12-20-1994");
  return bytes;
}

std::string bulletin_of(const std::string& field) {
  std::string five;
  for (int i = 0; i < 5; ++i) five += "01-xxx-1994  18   " + field + "  15   3" + std::string(40, ' ') + "<QQ0QQQ>\r\n";
  return five;
}

// A file a scenario rewrites, with its contents before and after.
struct Watched {
  std::string name;  // relative to the working folder
  // Compared byte for byte. The two must differ, or a rewritten file would be counted as old.
  std::string old_bytes, new_bytes;
};

struct Tally {
  long calls = 0, kills = 0, injections = 0;
  // Runs with an injected error, split by whether row 25 showed a message; the two add up to
  // injections.
  long reported = 0, silent = 0;
  std::map<std::string, std::array<long, 3>> states;  // old, new, other (torn or missing)
  long temporaries_after_kill = 0;
  std::uintmax_t temporary_bytes_after_kill = 0;
  long temporaries_after_next_write = 0, temporaries_after_failure = 0;
  double seconds = 0;
};

// Drives a program in process over the watched files. Each measured run needs put, to restore the
// old files, and then start, to give the console its keys again; leaving out put is how the run
// after a kill meets what the kill left behind.
class Sweep : public testing::InProcessConsole {
 protected:
  fs::path work() const { return dir_ / "work"; }
  std::string file(const std::string& name) const {
    std::ifstream in(work() / name, std::ios::binary);
    // Stands for a missing file. It matches neither the old nor the new contents, so look counts
    // the file as lost.
    if (!in) return "\x01missing";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::vector<Watched>& files) {
    // Empties the whole working folder, not just the watched files, so temporaries of one run are
    // not counted in the next.
    for (const auto& entry : fs::directory_iterator(work())) fs::remove_all(entry.path());
    for (const auto& w : files) {
      // A watched name may hold folders, such as C/JQ/WWV.DAT, and the clearing above has removed
      // them.
      fs::create_directories((work() / w.name).parent_path());
      put_file(w.name, w.old_bytes);
    }
  }
  void look(const std::vector<Watched>& files, Tally& t) {
    for (const auto& w : files) {
      const std::string now = file(w.name);
      auto& s = t.states[w.name];
      // Index 0 is old, 1 new and 2 anything else, the order in which the counts are printed.
      ++s[now == w.old_bytes ? 0 : now == w.new_bytes ? 1 : 2];
    }
  }
  static std::uintmax_t temporary_bytes(const fs::path& folder, long& count) {
    std::uintmax_t bytes = 0;
    count = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string n = e.path().filename().string();
      // A temporary is a name that starts with a dot and ends in .tmp, with something between. If
      // the file writer names its temporaries otherwise, the counts here fall to zero unnoticed.
      if (n.size() > 4 && n[0] == '.' && n.ends_with(".tmp")) {
        ++count;
        bytes += fs::file_size(e.path());
      }
    }
    return bytes;
  }

  // Kills at each call, then each call failing with each error.
  Tally sweep(const std::string& name, const std::vector<Watched>& files, const std::string& keys,
              const std::function<void()>& run) {
    const auto started = std::chrono::steady_clock::now();
    Tally t;
    put(files);
    start(keys);
    // An undisturbed run that lists the file calls; each is a place to kill or to fail.
    t.calls = static_cast<long>(::soltraza::testing::file_calls_of(run).size());
    for (long at = 0;; ++at) {
      put(files);
      start(keys);
      // The loop has no upper limit of its own: it ends when the run finishes without reaching
      // call number at.
      if (!::soltraza::testing::killed_at_file_call(at, run)) break;
      ++t.kills;
      // Must come before the next write, which replaces the files and would hide what the kill did
      // to them.
      look(files, t);
      long count = 0;
      t.temporary_bytes_after_kill += temporary_bytes(work(), count);
      t.temporaries_after_kill += count;
      start(keys);
      // Runs without put, on the files as the kill left them, to see whether the next write clears
      // away the temporaries.
      run();  // the next write
      temporary_bytes(work(), count);
      t.temporaries_after_next_write += count;
    }
    put(files);
    start(keys);
    const auto calls = ::soltraza::testing::file_calls_of(run);
    for (const int error : {EIO, ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS}) {
      // The seven errors are each tried at each call, so a run of 10 calls gives 70 injections,
      // each from freshly restored files.
      for (std::size_t at = 0; at < calls.size(); ++at) {
        put(files);
        start(keys);
        ++t.injections;
        ::soltraza::testing::failed_at_file_call(static_cast<long>(at), error, run);
        look(files, t);
        const std::string last_row = row25();
        // Only these two words in the last row count as told to the user; silent runs are tallied
        // and printed but do not fail the test.
        if (last_row.find("ERROR") != std::string::npos || last_row.find("LEER") != std::string::npos) {
          ++t.reported;
        } else {
          ++t.silent;
        }
        long count = 0;
        temporary_bytes(work(), count);
        t.temporaries_after_failure += count;
      }
    }
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%-34s calls %4ld  kills %4ld  injected %5ld (told %5ld, silent %4ld)  %.1f s\n", name.c_str(), t.calls,
                t.kills, t.injections, t.reported, t.silent, t.seconds);
    for (const auto& [file_name, s] : t.states)
      std::printf("    %-14s old %5ld  new %5ld  torn or lost %ld\n", file_name.c_str(), s[0], s[1], s[2]);
    std::printf("    temporaries after the kills %ld (%ju bytes), after the next write %ld, after a failure %ld\n",
                t.temporaries_after_kill, t.temporary_bytes_after_kill, t.temporaries_after_next_write,
                t.temporaries_after_failure);
    return t;
  }
  std::string row25() const {
    std::string out;
    for (int c = 1; c <= screen_.columns(); ++c) out += static_cast<char>(screen_.char_at(25, c));
    return out;
  }
  void run_sfilog() {
    try {
      sfilog::run(*console_);
    } catch (const console::ProgramEnd&) {
    }
  }
};

TEST_F(Sweep, TheRewrittenFiles) {
  // The drive variable set next points inside the working folder, so put clears that drive too and
  // its WWV.DAT can be watched like the other files.
  start("");
  ::setenv("SOLTRAZA_DRIVE_C", (work() / "C").c_str(), 1);
  std::printf(
      "file calls killed (SIGKILL) one by one, then failed with EIO, ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, "
      "EROFS\n");

  // One save moves these along: station is the old QTH.DAT and becomes the new QTH.BAK, fresh
  // takes its place, and older disappears.
  const std::string station = "\"EA4XX\",\"MADRID\",40.4,3.7,0\r\n";
  const std::string older = "\"EA1AA\",\"OVIEDO\",43.4,5.8,0\r\n";
  const std::string fresh = "\"VK2XX\",\"SIDNEY\",-33.9,-151.2,0\r\n";
  Tally total;
  const auto add = [&](const Tally& t) {
    for (const auto& [n, s] : t.states)
      for (int i = 0; i < 3; ++i) total.states[n][static_cast<std::size_t>(i)] += s[static_cast<std::size_t>(i)];
    total.kills += t.kills;
    total.injections += t.injections;
  };
  // The keys type the same four values that fresh holds; changing one without the other makes each
  // completed write count as torn.
  add(sweep("muf personalisation (QTH.DAT/BAK)", {{"QTH.DAT", station, fresh}, {"QTH.BAK", older, station}},
            "VK2XX\nSIDNEY\n-33.9\n-151.2\nS", [&] {
              // A new session for each run, so nothing kept in memory carries over from the run
              // before.
              muf::MufSession s;
              muf::personalise_station(*console_, s);
            }));

  // At 26 bytes a record the logs have 182 bytes and 2.6 million, so a short rewrite and a long
  // one are both interrupted.
  for (const long records : {7L, 100000L}) {
    const std::string old_log = log_of(records);
    // The mean of the last eight: seven of the log and the new 152.
    float sum = 152.0f;
    for (long i = records - 7; i < records; ++i) sum += static_cast<float>(140 + i % 20);
    // Adding 0.5 before the cut to a whole number rounds halves up. With 7 records the sum is 1001
    // + 152 = 1153, the mean 144.125 and the result 144; with 100000 it is 1092 + 152 = 1244, the
    // mean 155.5 and the result 156.
    const std::string mean = std::to_string(static_cast<long>(sum * 0.125f + 0.5f));
    add(sweep("sfilog, a log of " + std::to_string(records) + " records",
              {{"VAL.FS", old_log, old_log + log_line("152", "12-21-1994")},
               {"WOLF", "\"F147\",\"12-20-1994\"\r\n", "\"F" + mean + "\",\"12-21-1994\"\r\n"},
               {"C/JQ/WWV.DAT", "old\r\n", bulletin_of("152")}},
              "152\n\n0\n", [&] { run_sfilog(); }));
  }
  long torn = 0;
  for (const auto& [n, s] : total.states) torn += s[2];
  std::printf("in all: %ld kills and %ld injected failures; files torn or lost: %ld\n", total.kills, total.injections,
              torn);
  // The one condition of the test: after each kill or error a file must hold its old or its new
  // contents. Temporaries left behind are figures for the reader, not failures.
  EXPECT_EQ(torn, 0);
  ::unsetenv("SOLTRAZA_DRIVE_C");
}

}  // namespace
}  // namespace soltraza
