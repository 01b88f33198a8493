// VAL.FS and WOLF with their writers as real processes on real files: six
// imports at once, sfilog left open while an import adds days, a writer
// killed between the two files, a writer that finds the files in use, a log
// or WOLF that is a FIFO or a folder, a folder whose names cannot be listed,
// and the word on an old WOLF. What each run leaves is read back here byte by
// byte, not through the suite's own reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cli/commands.h"
#include "cli/tests/cli_process.h"
#include "common/console/display.h"
#include "common/files/file_calls.h"
#include "common/files/writer_lock.h"
#include "common/testing/file_call_sweep.h"
#include "common/testing/in_process_console.h"
#include "common/testing/temp_folder.h"
#include "fluxlog/sfilog.h"

namespace soltraza::cli_test {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempFolder;

void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A log line as sfilog writes it: " 150", blanks to column 15, the date.
std::string log_line(const std::string& value, const std::string& date) {
  std::string line = " " + value + " ";
  line.resize(14, ' ');
  return line + date + "\r\n";
}

// The records of a log's bytes: value and date of each line.
std::vector<std::pair<double, std::string>> records_in(const std::string& bytes) {
  std::vector<std::pair<double, std::string>> records;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 15) continue;
    records.emplace_back(std::stod(line.substr(0, 14)), line.substr(14));
  }
  return records;
}

// WOLF as the writers of the log leave it: the mean of the last eight
// records (of those there are, when fewer), rounded half away from zero.
std::string wolf_of_log(const std::string& log_bytes, const std::string& date) {
  const auto records = records_in(log_bytes);
  const std::size_t from = records.size() > 8 ? records.size() - 8 : 0;
  double sum = 0;
  for (std::size_t i = from; i < records.size(); ++i) sum += records[i].first;
  const long flux = std::lround(sum / static_cast<double>(records.size() - from));
  return "\"F" + std::to_string(flux) + "\",\"" + date + "\"\r\n";
}

// Sets the time a file was last changed to seconds before now (or before a
// time of the commands' clock): files left by an earlier run.
void changed_ago(const fs::path& file, long seconds, time_t now = ::time(nullptr)) {
  const timespec times[2] = {{0, UTIME_OMIT}, {now - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

const std::string clock_text = "12-23-1994 10:00:00";
const std::string today = "12-23-1994";
const std::string old_log = log_line("140", "12-14-1994") + log_line("145", "12-15-1994") +
                            log_line("150", "12-16-1994") + log_line("155", "12-17-1994") +
                            log_line("160", "12-18-1994") + log_line("150", "12-19-1994") +
                            log_line("148", "12-20-1994");
// The mean of the seven, 1048 / 7.
const std::string old_wolf = "\"F150\",\"12-20-1994\"\r\n";

// ---- Processes ----------------------------------------------------------------

struct Launch {
  std::string program;  // of the build's bin folder, or an absolute path
  std::vector<std::string> args;
  fs::path dir;
  std::map<std::string, std::string> env;
  // As root, without the capabilities that pass over permission bits, so that
  // a folder of mode 0300 cannot be listed by it either.
  bool bound_by_permissions = false;
};

struct Started {
  pid_t pid = -1;
  fs::path out, err;
};

struct Ended {
  int status = -1;
  std::string out, err;
};

extern "C" char** environ;

Started start(const Launch& l, const fs::path& output_dir, int index) {
  Started s;
  s.out = output_dir / ("out" + std::to_string(index));
  s.err = output_dir / ("err" + std::to_string(index));
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (!entry.starts_with("SOLTRAZA_")) env_strings.push_back(entry);
  }
  for (const auto& [k, v] : l.env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string exe = l.program.starts_with('/') ? l.program : std::string(SOLTRAZA_BIN_DIR) + "/" + l.program;
  std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
  for (const auto& a : l.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  s.pid = ::fork();
  if (s.pid == 0) {
    const int out = ::open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0) ::_exit(126);
    ::dup2(none, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (l.bound_by_permissions && ::geteuid() == 0 &&
        (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
      ::_exit(125);
    if (::chdir(l.dir.c_str()) != 0) ::_exit(126);
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return s;
}

Ended finish(const Started& s) {
  int status = 0;
  while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_bytes(s.out), read_bytes(s.err)};
}

// A data folder for the flux files, and a folder beside it for the tables,
// the outputs and the screens of the runs.
class Folders {
 public:
  Folders() {
    fs::create_directory(root_.path() / "data");
    fs::create_directory(root_.path() / "aside");
  }
  ~Folders() {
    // A folder made unlistable is made ordinary again to be removed.
    std::error_code ec;
    fs::permissions(data(), fs::perms::owner_all, ec);
  }
  fs::path data() const { return root_.path() / "data"; }
  fs::path aside() const { return root_.path() / "aside"; }
  std::string file(const std::string& name) const { return read_bytes(data() / name); }
  void put(const std::string& name, const std::string& bytes) const { write_bytes(data() / name, bytes); }
  // The log and WOLF an earlier run left, agreeing.
  void put_old_files() const {
    put("VAL.FS", old_log);
    put("WOLF", old_wolf);
    changed_ago(data() / "VAL.FS", 3600);
    changed_ago(data() / "WOLF", 3600);
  }
  // A two-column table of days, beside the data folder.
  std::string table(const std::string& name, const std::vector<std::pair<std::string, std::string>>& days) const {
    std::string text;
    for (const auto& [date, value] : days) text += date + " " + value + "\n";
    write_bytes(aside() / name, text);
    return (aside() / name).string();
  }

  Launch flujo(std::vector<std::string> args) const {
    args.insert(args.begin(), "flujo");
    return {"soltraza-cli", args, data(), {{"SOLTRAZA_DATA_DIR", data().string()}, {"SOLTRAZA_CLOCK", clock_text}}};
  }
  Launch cli(std::vector<std::string> args, const std::string& clock = clock_text) const {
    return {"soltraza-cli", args, data(), {{"SOLTRAZA_DATA_DIR", data().string()}, {"SOLTRAZA_CLOCK", clock}}};
  }
  // A screen program in the headless display in the data folder.
  Launch screen(const std::string& program, const std::string& keys) {
    const fs::path dumps = aside() / ("dumps" + std::to_string(++screens_));
    fs::create_directory(dumps);
    write_bytes(dumps / "keys", keys);
    return {program,
            {},
            data(),
            {{"SOLTRAZA_DISPLAY", "headless"},
             {"SOLTRAZA_KEYS", (dumps / "keys").string()},
             {"SOLTRAZA_DUMP", dumps.string()},
             {"SOLTRAZA_CLOCK", clock_text},
             {"SOLTRAZA_DRIVE_C", aside().string()}}};
  }
  // Row r (1-based) of the last screen of the last screen program run.
  std::string last_screen_row(int r) const {
    std::istringstream dump(read_bytes(aside() / ("dumps" + std::to_string(screens_)) / "final.txt"));
    std::string line;
    for (int i = 0; i <= r && std::getline(dump, line);) ++i;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }

  Ended run(const Launch& l) { return finish(start(l, aside(), ++runs_)); }

 private:
  TempFolder root_;
  int runs_ = 0;
  int screens_ = 0;
};

// Whether a process of this test bound by permissions cannot list a folder of
// mode 0300: as any user but root always; as root only where it may give up
// the capabilities that pass over permission bits.
bool unlistable_folders_can_be_made() {
  static const bool can = [] {
    Folders f;
    fs::permissions(f.data(), fs::perms::owner_write | fs::perms::owner_exec);
    const Ended ls = f.run({"/bin/ls", {"."}, f.data(), {}, true});
    return ls.status != 0 && ls.status != 125 && ls.status != 127;
  }();
  return can;
}

// ---- Six writers at once ------------------------------------------------------

TEST(FluxPair, SixWritersStartedTogetherKeepEveryDay) {
  Folders folders;
  folders.put_old_files();
  // Writer k imports 300 days of a year of its own.
  std::vector<std::set<std::string>> days_of(6);
  std::vector<Started> writers;
  for (int k = 0; k < 6; ++k) {
    std::vector<std::pair<std::string, std::string>> days;
    for (int i = 0; i < 300; ++i) {
      char date[16], suite_date[16];
      const int month = i / 28 + 1, day = i % 28 + 1;
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2010 + k, month, day);
      std::snprintf(suite_date, sizeof suite_date, "%02d-%02d-%04d", month, day, 2010 + k);
      days.emplace_back(date, std::to_string(100 + k + i % 50));
      days_of[static_cast<std::size_t>(k)].insert(suite_date);
    }
    const std::string table = folders.table("table" + std::to_string(k), days);
    writers.push_back(start(folders.flujo({"importar", table}), folders.aside(), 100 + k));
  }
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const Ended ended = finish(writers[static_cast<std::size_t>(k)]);
    // With the 10 s wait every writer gets its turn.
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_NE(ended.out.find("Días nuevos: 300;"), std::string::npos) << ended.out;
  }
  const std::string log = folders.file("VAL.FS");
  std::set<std::string> logged;
  for (const auto& [value, date] : records_in(log)) logged.insert(date);
  EXPECT_EQ(records_in(log).size(), 7u + 6 * 300);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    for (const std::string& day : days_of[static_cast<std::size_t>(k)]) EXPECT_TRUE(logged.contains(day)) << day;
  }
  EXPECT_EQ(folders.file("WOLF"), wolf_of_log(log, today));
}

// ---- sfilog open while another writer adds days -------------------------------

class SfilogOpen : public testing::InProcessConsole {
 protected:
  void TearDown() override {
    ::unsetenv("SOLTRAZA_DRIVE_C");
    InProcessConsole::TearDown();
  }
};

TEST_F(SfilogOpen, TheDaysImportedMeanwhileAreKeptAndOursAdded) {
  start("152\n12-21-1994\n160\n12-23-1994\n0\n", clock_text);
  ::setenv("SOLTRAZA_DRIVE_C", (dir_ / "C").c_str(), 1);
  const fs::path work = dir_ / "work";
  write_bytes(work / "VAL.FS", old_log);
  write_bytes(work / "WOLF", old_wolf);
  changed_ago(work / "VAL.FS", 3600);
  changed_ago(work / "WOLF", 3600);
  sfilog::LogSession s;
  sfilog::start_up(*console_, s);
  sfilog::read_previous(*console_, s);
  ASSERT_TRUE(sfilog::read_log(*console_, s));
  sfilog::list_log(*console_, s);
  sfilog::add_values(*console_, s);
  sfilog::compute_means(*console_, s);
  sfilog::show_results(*console_, s);

  // While sfilog shows its results, an import adds 21 December (the value
  // typed here too) and 22 December.
  write_bytes(dir_ / "table", "1994-12-21 152\n1994-12-22 149\n");
  const ProcessResult import = run_cli({"flujo", "importar", (dir_ / "table").string()}, work,
                                       {{"SOLTRAZA_DATA_DIR", work.string()}, {"SOLTRAZA_CLOCK", clock_text}});
  ASSERT_EQ(import.status, 0) << import.err;
  ASSERT_NE(import.out.find("Días nuevos: 2;"), std::string::npos) << import.out;

  sfilog::leave(*console_, s);
  // The imported days stay; of ours, 21 December is there already.
  const std::string log = read_bytes(work / "VAL.FS");
  EXPECT_EQ(log,
            old_log + log_line("152", "12-21-1994") + log_line("149", "12-22-1994") + log_line("160", "12-23-1994"));
  // (150 + 155 + 160 + 150 + 148 + 152 + 149 + 160) / 8 = 153
  EXPECT_EQ(read_bytes(work / "WOLF"), "\"F153\",\"12-23-1994\"\r\n");
  EXPECT_EQ(read_bytes(work / "WOLF"), wolf_of_log(log, today));
}

// ---- A writer that finds the files in use --------------------------------------

TEST(FluxPair, ASecondWriterWaitsForTheFirst) {
  Folders folders;
  folders.put_old_files();
  const std::string table = folders.table("table", {{"1994-12-21", "152"}});
  std::optional<files::WriterLock> held = files::take_writer_lock(folders.data(), 0);
  ASSERT_TRUE(held);
  const Started waiting = start(folders.flujo({"importar", table}), folders.aside(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Still waiting: nothing written yet.
  EXPECT_EQ(folders.file("VAL.FS"), old_log);
  held.reset();
  const Ended ended = finish(waiting);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(folders.file("VAL.FS"), old_log + log_line("152", "12-21-1994"));
}

TEST(FluxPair, AfterTenSecondsInUseEachWriterSaysSoAndWritesNothing) {
  Folders folders;
  folders.put_old_files();
  const std::string table = folders.table("table", {{"1994-12-21", "152"}});
  const auto held = files::take_writer_lock(folders.data(), 0);
  ASSERT_TRUE(held);
  // The commands wait 10 s of the machine's clock, side by side.
  const Started import = start(folders.flujo({"importar", table}), folders.aside(), 1);
  const Started fit = start(folders.flujo({"ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado",
                                           "14:24.5", "--grabar"}),
                            folders.aside(), 2);
  const Ended imported = finish(import), fitted = finish(fit);
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.err, "soltraza flujo importar: VAL.FS está en uso por otro programa; no se cambia nada\n");
  EXPECT_EQ(fitted.status, 1);
  EXPECT_EQ(fitted.err, "soltraza flujo ajustar: WOLF está en uso por otro programa; no se graba\n");
  // The screens wait 10 s of their own clock (the headless one's, at once).
  for (const auto& [program, keys, row] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"sfilog", "152\n\n0\n", "ERROR: VAL.FS EN USO POR OTRO PROGRAMA"},
           {"fluxmean", "150\n\n\n", "ERROR: WOLF EN USO POR OTRO PROGRAMA"}}) {
    SCOPED_TRACE(program);
    const Ended ended = folders.run(folders.screen(program, keys));
    EXPECT_EQ(ended.status, 1) << ended.err;
    EXPECT_EQ(folders.last_screen_row(25), row);
  }
  EXPECT_EQ(folders.file("VAL.FS"), old_log);
  EXPECT_EQ(folders.file("WOLF"), old_wolf);
}

// ---- A writer killed between the two files -------------------------------------

// The import of the days (in a child of this test, killed at each of its file
// calls in turn) or sfilog typing them, and then the next import: whatever
// the kill left, the next run leaves the log with the days and WOLF its mean.
TEST(FluxPair, AWriterKilledAtAnyFileCallIsPutRightByTheNextRun) {
  Folders folders;
  const std::string table = folders.table("table", {{"1994-12-21", "152"}, {"1994-12-22", "149"}});
  const std::string new_log = old_log + log_line("152", "12-21-1994") + log_line("149", "12-22-1994");
  ::setenv("SOLTRAZA_DATA_DIR", folders.data().c_str(), 1);
  ::setenv("SOLTRAZA_CLOCK", clock_text.c_str(), 1);
  ::setenv("SOLTRAZA_DRIVE_C", folders.aside().c_str(), 1);
  const std::vector<std::string> import_args = {"importar", table};
  int wolf_behind = 0;
  for (const bool by_sfilog : {false, true}) {
    for (long at = 0;; ++at) {
      SCOPED_TRACE(std::string(by_sfilog ? "sfilog" : "flujo importar") + ", killed at file call " +
                   std::to_string(at));
      folders.put_old_files();
      const bool killed = testing::killed_at_file_call(at, [&] {
        if (by_sfilog) {
          // sfilog's whole run in the child, in the data folder.
          if (::chdir(folders.data().c_str()) != 0) ::_exit(4);
          const fs::path keys = folders.aside() / "keys";
          write_bytes(keys, "152\n12-21-1994\n149\n12-22-1994\n0\n");
          display::Settings settings;
          settings.display = "headless";
          settings.clock_start = display::parse_clock_text(clock_text);
          settings.keys_path = keys.string();
          settings.dump_dir = folders.aside().string();
          testing::RecordingDisplay display(settings, "sfilog");
          screen::Screen screen;
          console::Console con(display, screen);
          con.text_mode(80);
          try {
            sfilog::run(con);
          } catch (const console::ProgramEnd&) {
          }
        } else {
          if (!std::freopen("/dev/null", "w", stdout)) ::_exit(4);
          if (cli::flujo_command(import_args) != 0) ::_exit(5);
        }
      });
      const std::string log = folders.file("VAL.FS");
      EXPECT_TRUE(log == old_log || log == new_log) << log;
      if (log == new_log && folders.file("WOLF") == old_wolf) ++wolf_behind;
      const Ended next = folders.run(folders.flujo(import_args));
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(folders.file("VAL.FS"), new_log);
      // The mean of the last eight, (145 + 150 + 155 + 160 + 150 + 148 + 152 +
      // 149) / 8 = 151.125.
      EXPECT_EQ(folders.file("WOLF"), "\"F151\",\"12-23-1994\"\r\n");
      if (!killed) break;
    }
  }
  ::unsetenv("SOLTRAZA_DATA_DIR");
  ::unsetenv("SOLTRAZA_CLOCK");
  ::unsetenv("SOLTRAZA_DRIVE_C");
  // Both writers were killed between the log and WOLF at least once.
  EXPECT_GE(wolf_behind, 2);
}

// ---- What is no regular file ----------------------------------------------------

TEST(FluxPair, AFifoOrAFolderIsNeverReadAsNothingNorReplaced) {
  struct Case {
    std::string label;
    std::string name;  // VAL.FS or WOLF, made a FIFO (through a link) or a folder
    bool through_link;
    bool folder;
  };
  const std::vector<Case> cases = {
      {"VAL.FS a FIFO", "VAL.FS", false, false},  {"VAL.FS a link to a FIFO", "VAL.FS", true, false},
      {"VAL.FS a folder", "VAL.FS", false, true}, {"val.fs a folder", "val.fs", false, true},
      {"WOLF a FIFO", "WOLF", false, false},      {"WOLF a link to a FIFO", "WOLF", true, false},
      {"WOLF a folder", "WOLF", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const bool log = c.name != "WOLF";
    const std::string read_error = "ERROR: NO SE PUDO LEER VAL.FS";
    struct Writer {
      std::string what;
      std::function<Launch(Folders&, const std::string& table)> launch;
      int status;       // when the log is what is not a file; WOLF: as below
      std::string err;  // the one line of a command (empty for the screens)
      std::string row;  // the last row of a screen
    };
    const std::vector<Writer> writers = {
        {"flujo importar",
         [](Folders& f, const std::string& t) {
           return f.flujo({"importar", t});
         },
         1,
         log ? "soltraza flujo importar: " + read_error + "; no se cambia nada\n"
             : "soltraza flujo importar: ERROR: NO SE PUDO GRABAR WOLF\n",
         ""},
        {"sfilog", [](Folders& f, const std::string&) { return f.screen("sfilog", "152\n12-21-1994\n0\n"); }, 0, "",
         log ? read_error : "ERROR: NO SE PUDO GRABAR WOLF"},
    };
    for (const Writer& w : writers) {
      SCOPED_TRACE(w.what);
      Folders folders;
      folders.put_old_files();
      const fs::path odd = folders.data() / c.name;
      fs::remove(folders.data() / (log ? "VAL.FS" : "WOLF"));
      if (c.folder) {
        fs::create_directory(odd);
      } else {
        const fs::path fifo = c.through_link ? folders.aside() / "pipe" : odd;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (c.through_link) fs::create_symlink(fifo, odd);
      }
      const std::string table = folders.table("table", {{"1994-12-21", "152"}});
      const Ended ended = folders.run(w.launch(folders, table));
      EXPECT_EQ(ended.status, w.status) << ended.err;
      EXPECT_EQ(ended.err, w.err);
      if (!w.row.empty()) {
        EXPECT_EQ(folders.last_screen_row(25), w.row);
      }
      // What stands there stays as it was; the other file too, unless sfilog
      // could write the log beside a WOLF it cannot replace.
      EXPECT_TRUE(c.folder ? fs::is_directory(fs::symlink_status(odd))
                           : fs::is_fifo(c.through_link ? folders.aside() / "pipe" : odd));
      if (log) {
        EXPECT_EQ(folders.file("WOLF"), old_wolf);
      } else {
        EXPECT_EQ(folders.file("VAL.FS"), w.what == "sfilog" ? old_log + log_line("152", "12-21-1994") : old_log);
      }
    }
    // fluxmean and flujo ajustar write WOLF alone: refused the same way.
    if (!log) {
      Folders folders;
      folders.put_old_files();
      fs::remove(folders.data() / "WOLF");
      ASSERT_EQ(::mkfifo((folders.data() / "WOLF").c_str(), 0600), 0);
      const Ended fit = folders.run(folders.flujo(
          {"ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado", "14:24.5", "--grabar"}));
      EXPECT_EQ(fit.status, 1);
      EXPECT_EQ(fit.err, "soltraza flujo ajustar: ERROR: NO SE PUDO GRABAR WOLF\n");
      const Ended mean = folders.run(folders.screen("fluxmean", "150\n\n\n"));
      EXPECT_EQ(mean.status, 0);
      EXPECT_EQ(folders.last_screen_row(25), "ERROR: NO SE PUDO GRABAR WOLF");
      EXPECT_TRUE(fs::is_fifo(folders.data() / "WOLF"));
    }
  }
}

// ---- A folder whose names cannot be listed -------------------------------------

// The prefix list in a folder that cannot be listed: found through its exact
// spelling, and said as unreadable (never "not found") under another one.
TEST(FluxPair, APrefixListInAFolderThatCannotBeListed) {
  if (!unlistable_folders_can_be_made())
    GTEST_SKIP() << "as root without the capability to give up reading any folder, no folder is unlistable here";
  for (const std::string spelling : {"LATLONG", "latlong"}) {
    SCOPED_TRACE(spelling);
    Folders folders;
    fs::copy_file(std::string(SOLTRAZA_SOURCE_DIR) + "/data/LATLONG", folders.data() / spelling);
    fs::permissions(folders.data(), fs::perms::owner_write | fs::perms::owner_exec);
    Launch launch = folders.cli({"prevision", "EA4", "W2", "--fecha", "2026-12-15", "--actividad", "100"});
    launch.bound_by_permissions = true;
    const Ended ended = folders.run(launch);
    fs::permissions(folders.data(), fs::perms::owner_all);
    if (spelling == "LATLONG") {
      EXPECT_EQ(ended.status, 0) << ended.err;
      EXPECT_NE(ended.out.find("W2 (EE.UU. 2"), std::string::npos) << ended.out;
    } else {
      EXPECT_EQ(ended.status, 1);
      EXPECT_EQ(ended.err, "soltraza prevision: no se pudo leer LATLONG en " + folders.data().string() +
                               ": no se puede ver lo que hay en la carpeta\n");
    }
  }
}

TEST(FluxPair, AFolderThatCannotBeListedIsNoEmptyFolder) {
  if (!unlistable_folders_can_be_made())
    GTEST_SKIP() << "as root without the capability to give up reading any folder, no folder is unlistable here";
  struct Case {
    std::string label;
    std::string log_name;  // the spelling of the log in the folder
    bool readable;         // found through its exact name
  };
  for (const Case& c :
       std::vector<Case>{{"VAL.FS of that spelling", "VAL.FS", true}, {"the log spelt val.fs", "val.fs", false}}) {
    SCOPED_TRACE(c.label);
    for (const bool by_sfilog : {false, true}) {
      SCOPED_TRACE(by_sfilog ? "sfilog" : "flujo importar");
      Folders folders;
      folders.put_old_files();
      fs::rename(folders.data() / "VAL.FS", folders.data() / c.log_name);
      const std::string table = folders.table("table", {{"1994-12-21", "152"}});
      fs::permissions(folders.data(), fs::perms::owner_write | fs::perms::owner_exec);
      Launch launch = by_sfilog ? folders.screen("sfilog", "152\n12-21-1994\n0\n") : folders.flujo({"importar", table});
      launch.bound_by_permissions = true;
      const Ended ended = folders.run(launch);
      fs::permissions(folders.data(), fs::perms::owner_all);
      if (c.readable) {
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(folders.file("VAL.FS"), old_log + log_line("152", "12-21-1994"));
        // (155 + 160 + 150 + 148 + 152 + 145 + 150 + 140) / 8 = 150
        EXPECT_EQ(folders.file("WOLF"), wolf_of_log(folders.file("VAL.FS"), today));
        continue;
      }
      if (by_sfilog) {
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(folders.last_screen_row(25), "ERROR: NO SE PUDO LEER VAL.FS");
      } else {
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.err, "soltraza flujo importar: ERROR: NO SE PUDO LEER VAL.FS; no se cambia nada\n");
      }
      EXPECT_EQ(folders.file(c.log_name), old_log);
      EXPECT_EQ(folders.file("WOLF"), old_wolf);
    }
  }
}

// ---- How old WOLF is -----------------------------------------------------------

TEST(FluxPair, AnOldWolfIsSaidByTheCommandsThatTakeIt) {
  struct Case {
    std::string label;
    std::string wolf;
    int changed_days_ago;
    std::string said;  // after "aviso: "; empty: nothing
  };
  const std::vector<Case> cases = {
      {"four days old by its date", "F150,12-11-2026\r\n", 0, "WOLF es de hace 4 días (del 12-11-2026)"},
      {"three days old: nothing said", "\"F150\",\"12-12-2026\"\r\n", 0, ""},
      {"dated tomorrow: nothing said", "F150,12-16-2026\r\n", 0, ""},
      {"no date: its last change, 9 days ago", "85\r\n", 9, "WOLF es de hace 9 días (cambiado el 12-06-2026)"},
      {"a date of no calendar: its last change", "F150,02-30-2026\r\n", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Folders folders;
    fs::copy_file(std::string(SOLTRAZA_SOURCE_DIR) + "/data/mapab.pic", folders.data() / "mapab.pic");
    folders.put("WOLF", c.wolf);
    // The commands' clock: 15 December 2026, 12:00 UTC.
    const std::string clock = "12-15-2026 12:00:00";
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 15;
    noon.tm_hour = 12;
    changed_ago(folders.data() / "WOLF", c.changed_days_ago * 86400L, ::timegm(&noon));
    struct Command {
      std::string name;
      std::vector<std::string> args;
    };
    const std::vector<Command> commands = {
        {"prevision", {"prevision", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15"}},
        {"mapa", {"mapa", "40.4,-3.7", "--fecha", "2026-12-15", "--hora", "12", "--csv"}},
        {"flujo ajustar",
         {"flujo", "ajustar", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--observado", "14:24.5"}},
    };
    for (const Command& command : commands) {
      SCOPED_TRACE(command.name);
      const Ended ended = folders.run(folders.cli(command.args, clock));
      EXPECT_EQ(ended.status, 0) << ended.err;
      EXPECT_EQ(ended.err, c.said.empty() ? "" : "soltraza " + command.name + ": aviso: " + c.said + "\n");
    }
    // With the activity given, WOLF is not taken and nothing is said.
    const Ended given = folders.run(
        folders.cli({"prevision", "40.4,-3.7", "40.7,-74", "--fecha", "2026-12-15", "--actividad", "100"}, clock));
    EXPECT_EQ(given.err, "");
  }
}

}  // namespace
}  // namespace soltraza::cli_test
