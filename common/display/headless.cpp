/*
 * Plays a key script against a clock that moves only when the program polls, pauses or runs a
 * child, so a run takes no real waiting of its own. The constructor loads the script and, in a
 * child, the place its parent had reached. From then on the script index, the idle polls left and
 * the virtual time are the whole position. run_child passes that position on through the
 * environment and reads it back from a temporary file, which the child's finish writes.
 */
#include "common/display/headless.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/display/child_process.h"
#include "common/display/dump.h"
#include "common/text/fault.h"

namespace soltraza::display {

namespace {
using console::Clock;
using std::chrono::milliseconds;

// A child program of a headless run continues the same script and clock:
// the parent hands over where it stands and the child reports back.
constexpr const char* resume_variable = "SOLTRAZA_HEADLESS_RESUME";
constexpr const char* return_variable = "SOLTRAZA_HEADLESS_RETURN";

// Whole milliseconds are the unit parent and child exchange; any finer part of the time is
// dropped.
long long to_ms(Clock::time_point t) { return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count(); }
Clock::time_point from_ms(long long ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(milliseconds(ms)));
}

std::string read_whole(const std::filesystem::path& path) {
  // A folder opens as a stream that reads nothing: it is no script.
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw EnvironmentError("SOLTRAZA_KEYS: no se puede leer " + printable(path.string()) + ": es una carpeta");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EnvironmentError("SOLTRAZA_KEYS: no se puede leer " + printable(path.string()));
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw EnvironmentError("SOLTRAZA_KEYS: no se puede leer " + printable(path.string()));
  return s.str();
}
}  // namespace

HeadlessDisplay::HeadlessDisplay(const Settings& settings, std::string program_name)
    : program_name_(std::move(program_name)), keys_path_(settings.keys_path), dump_dir_(settings.dump_dir) {
  // Without a given start the clock begins on a whole second of the real time.
  now_ = settings.clock_start.value_or(std::chrono::floor<std::chrono::seconds>(Clock::now()));
  if (!keys_path_.empty()) items_ = parse_key_script(read_whole(keys_path_));
  // A dump folder that cannot be made would lose every dump silently.
  if (!dump_dir_.empty()) {
    std::error_code error;
    std::filesystem::create_directories(dump_dir_, error);
    // The error code above only keeps create_directories from throwing; this test decides, so a
    // folder that already existed is accepted too.
    if (!std::filesystem::is_directory(dump_dir_))
      throw EnvironmentError("SOLTRAZA_DUMP: no se pueden escribir volcados en " + printable(dump_dir_.string()));
  }
  // The fields are index, idle polls and milliseconds, in the order run_child writes them. They
  // replace the time set above, since the clock text has no fractions of a second.
  if (const char* resume = std::getenv(resume_variable)) {
    std::istringstream in(resume);
    long long ms = 0;
    std::size_t next = 0;
    long idle = 0;
    if (in >> next >> idle >> ms) {
      // An index past the end becomes the end, so the next poll with no idle left ends the
      // program.
      next_ = std::min(next, items_.size());
      idle_left_ = idle;
      now_ = from_ms(ms);
    }
    if (const char* back = std::getenv(return_variable)) return_path_ = back;
    // Both values have been copied into strings by now, so removing the variables leaves nothing
    // pointing at them.
    unsetenv(resume_variable);
    unsetenv(return_variable);
  }
}

// Each call yields one key or one empty poll. <idle 3> gives three empty polls of 1 ms each, <wait
// 2> a single empty poll that moves the clock 2 s. A dump takes no poll: the loop goes straight on
// to the next item, as it does after <idle 0>.
std::optional<console::Key> HeadlessDisplay::poll_key(const screen::Screen& screen) {
  for (;;) {
    if (idle_left_ > 0) {
      --idle_left_;
      now_ += milliseconds(1);
      return std::nullopt;
    }
    // Running out of script ends the program with status 0; an empty script does so at the first
    // poll.
    if (next_ >= items_.size()) throw console::ProgramEnd{0};
    const ScriptItem& item = items_[next_++];
    switch (item.kind) {
      case ScriptItem::Kind::key: return item.key;
      case ScriptItem::Kind::idle: idle_left_ = item.count; continue;
      case ScriptItem::Kind::wait: now_ += std::chrono::seconds(item.count); return std::nullopt;
      case ScriptItem::Kind::dump: dump(screen, item.name); continue;
    }
  }
}

void HeadlessDisplay::pause(std::chrono::microseconds duration, const screen::Screen&) { now_ += duration; }

void HeadlessDisplay::dump(const screen::Screen& screen, const std::string& name) {
  if (dump_dir_.empty()) return;
  write_dump(screen, beeps_, dump_dir_, name);
}

int HeadlessDisplay::run_child(const console::ChildCommand& command, const screen::Screen&,
                               Clock::time_point program_time) {
  // The user's shell needs a terminal to hand over.
  if (command.interactive) throw Fault(ErrorNumber::illegal_function_call, "no terminal for a shell");
  char report_template[] = "/tmp/soltraza-child-XXXXXX";
  const int report_fd = mkstemp(report_template);
  if (report_fd < 0) throw Fault(ErrorNumber::device_io_error, "no report file");
  // Only the name is needed: the child opens the file again by its path.
  close(report_fd);
  const std::string report = report_template;
  // The program's time may differ from the display's. If it is 10 s ahead and the child runs for 5
  // s, the child reports 15 s past now_, and taking off the 10 s leaves now_ 5 s later.
  const auto offset = program_time - now_;

  const auto environment =
      child_environment({"SOLTRAZA_CLOCK", "SOLTRAZA_DISPLAY"},
                        {"SOLTRAZA_DISPLAY=headless", "SOLTRAZA_CLOCK=" + clock_text(program_time),
                         std::string(resume_variable) + "=" + std::to_string(next_) + " " + std::to_string(idle_left_) +
                             " " + std::to_string(to_ms(program_time)),
                         std::string(return_variable) + "=" + report},
                        command);
  int status = 0;
  try {
    // No signal ends a headless run early: its child is waited for.
    status = run_and_wait(command, environment, [] { return 0; });
  } catch (...) {
    std::filesystem::remove(report);
    throw;
  }
  // Continue after the last key the child took, at the child's time.
  std::ifstream in(report);
  std::size_t next = 0;
  long idle = 0;
  long long ms = 0;
  // A child that ended without a report leaves the file empty; the read fails and the script and
  // clock stay where they were.
  if (in >> next >> idle >> ms) {
    next_ = std::min(next, items_.size());
    idle_left_ = idle;
    now_ = from_ms(ms) - offset;
  }
  in.close();
  std::filesystem::remove(report);
  return status;
}

void HeadlessDisplay::finish(const screen::Screen& screen, int) {
  if (finished_) return;
  finished_ = true;
  // A child puts its program name in the dump's name, so that it does not take the name \"final\"
  // its parent uses.
  dump(screen, return_path_.empty() ? "final" : program_name_ + "-final");
  if (!return_path_.empty()) {
    std::ofstream out(return_path_, std::ios::trunc);
    // The constructor's order again: index, idle polls, milliseconds. The parent's run_child reads
    // it.
    out << next_ << ' ' << idle_left_ << ' ' << to_ms(now_) << '\n';
  }
}

}  // namespace soltraza::display
