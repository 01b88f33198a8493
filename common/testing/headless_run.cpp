/*
 * Runs a program without a terminal and gives a test its results. A HeadlessSession owns a scratch
 * folder with the program's working folder and its dumps; run writes the keys to a file, points
 * the program to everything through environment variables, and waits for it to end. After that,
 * dump parses a text dump into a Dump, whose rows and columns count from 1, and compare_golden
 * checks bytes against a stored file.
 */
#include "common/testing/headless_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/testing/program_command.h"

extern char** environ;

namespace soltraza::testing {

namespace fs = std::filesystem;

namespace {
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that can't be opened reads as empty, just like an empty one.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Byte offset of the n-th UTF-8 character of s.
std::size_t utf8_offset(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  while (i < s.size() && n > 0) {
    // Steps over the first byte of a character, then its continuation bytes (10xxxxxx). In "aéb",
    // where é takes two bytes, n = 2 gives offset 3; an n past the end gives the size of s.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}

std::string header_field(const std::string& header, const std::string& key) {
  const auto at = header.find(key + "=");
  if (at == std::string::npos) return {};
  const auto start = at + key.size() + 1;
  // The last field has no space after it: find then gives npos, and substr stops at the end of the
  // header.
  return header.substr(start, header.find(' ', start) - start);
}
}  // namespace

std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

const std::string& Dump::row(int r) const {
  // Static, since a reference to it is returned for a row that doesn't exist.
  static const std::string none;
  if (r < 1 || r > static_cast<int>(rows.size())) return none;
  return rows[static_cast<std::size_t>(r - 1)];
}

std::string Dump::at(int r, int c, int count) const {
  const auto& line = row(r);
  const auto from = utf8_offset(line, static_cast<std::size_t>(c - 1));
  // Columns are characters, not bytes. Both offsets stop at the end of the line, so a short row
  // gives a shorter or empty text.
  const auto to = utf8_offset(line, static_cast<std::size_t>(c - 1 + count));
  return line.substr(from, to - from);
}

int Dump::attribute(int r, int c) const {
  if (r < 1 || r > static_cast<int>(attributes.size())) return -1;
  // Two hex digits a cell: column 5 starts at digit 8, and "1F" gives 31.
  return std::stoi(attributes[static_cast<std::size_t>(r - 1)].substr(static_cast<std::size_t>((c - 1) * 2), 2),
                   nullptr, 16);
}

int Dump::beeps() const {
  const auto v = header_field(header, "beeps");
  return v.empty() ? -1 : std::stoi(v);
}
std::string Dump::mode() const { return header_field(header, "mode"); }
std::string Dump::cursor() const { return header_field(header, "cursor"); }

HeadlessSession::HeadlessSession(std::string program) : program_(std::move(program)) {
  std::string templ = (fs::temp_directory_path() / "soltraza-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  root_ = templ;
  work_ = root_ / "work";
  dumps_ = root_ / "dumps";
  fs::create_directories(work_);
  fs::create_directories(dumps_);
}

HeadlessSession::~HeadlessSession() {
  if (!std::getenv("SOLTRAZA_KEEP_TEST_DIRS")) {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

void HeadlessSession::put_file(const std::string& name, const std::string& bytes) { write_bytes(work_ / name, bytes); }

std::string HeadlessSession::file(const std::string& name) const { return read_bytes(work_ / name); }

bool HeadlessSession::has_file(const std::string& name) const { return fs::exists(work_ / name); }

int HeadlessSession::run(const std::string& keys, const std::string& clock,
                         const std::map<std::string, std::string>& environment) {
  // Dumps of an earlier run would pass for this one's. The working folder is kept, so files carry
  // over from run to run.
  for (const auto& entry : fs::directory_iterator(dumps_)) fs::remove_all(entry.path());
  const auto keys_path = root_ / "keys.txt";
  write_bytes(keys_path, keys);
  const auto err_path = root_ / "stderr.txt";

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    // The caller's own SOLTRAZA_ settings are dropped, so a run depends only on what is set below.
    if (eq == std::string::npos || entry.starts_with("SOLTRAZA_")) continue;
    env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["SOLTRAZA_DISPLAY"] = "headless";
  env["SOLTRAZA_KEYS"] = keys_path.string();
  env["SOLTRAZA_DUMP"] = dumps_.string();
  if (!clock.empty()) env["SOLTRAZA_CLOCK"] = clock;
  env["SOLTRAZA_DRIVE_C"] = (root_ / "C").string();
  // Last, so a test can override any setting made above.
  for (const auto& [k, v] : environment) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers lead into env_strings, so they are taken only once it is complete; growing it
  // could move the strings.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const std::string exe = std::string(SOLTRAZA_BIN_DIR) + "/" + program_;
  std::vector<std::string> command = program_command(exe);
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // From here to execve this is the child: it enters the working folder, sends its error output
    // to a file and ties its input and output to /dev/null.
    if (chdir(work_.c_str()) != 0) _exit(126);
    const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, 0);
      dup2(null_fd, 1);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit leaves the parent's exit handlers and unwritten
    // buffers alone in this copy of the process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  stderr_ = read_bytes(err_path);
  // A death by signal is told as a shell does: signal 11 gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Dump HeadlessSession::dump(const std::string& name) const {
  Dump d;
  std::istringstream in(read_bytes(dumps_ / (name + ".txt")));
  std::string line;
  // A dump that wasn't written gives an empty Dump: rows read as empty, attribute and beeps as -1.
  if (!std::getline(in, d.header)) return d;
  for (int r = 0; r < 25 && std::getline(in, line); ++r) d.rows.push_back(line);
  if (std::getline(in, line))
    while (std::getline(in, line)) d.attributes.push_back(line);
  return d;
}

std::string HeadlessSession::dump_file(const std::string& file_name) const { return read_bytes(dumps_ / file_name); }

std::string compare_golden(const std::string& actual, const fs::path& golden) {
  const auto actual_path =
      fs::path(golden).replace_filename(golden.stem().string() + "-actual" + golden.extension().string());
  // The first run stores its output but still returns a message; the next run with the same output
  // returns an empty string, which means a match.
  if (!fs::exists(golden)) {
    fs::create_directories(golden.parent_path());
    write_bytes(golden, actual);
    return "golden file was missing and has been written: " + golden.string();
  }
  if (read_bytes(golden) != actual) {
    write_bytes(actual_path, actual);
    return "differs from " + golden.string() + " (see " + actual_path.string() + ")";
  }
  // A match clears away the "-actual" file an earlier mismatch left; having none to remove is no
  // error.
  std::error_code ec;
  fs::remove(actual_path, ec);
  return {};
}

}  // namespace soltraza::testing
