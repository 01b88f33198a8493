#pragma once
// End-to-end runs of a program in the headless display: a working folder
// with fixture files, a key script in, screen dumps and files out.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace soltraza::testing {

// One screen dump (NAME.txt) read back.
struct Dump {
  std::string header;                   // "mode=... cursor=R,C beeps=N"
  std::vector<std::string> rows;        // 25 rows, UTF-8, exactly as dumped
  std::vector<std::string> attributes;  // text modes: 25 rows of hex pairs

  bool present() const { return !rows.empty(); }
  // Row r (1-based) as UTF-8.
  const std::string& row(int r) const;
  // count characters from row r, column c (1-based), as UTF-8.
  std::string at(int r, int c, int count) const;
  // The attribute byte of a cell of the text modes.
  int attribute(int r, int c) const;
  int beeps() const;
  std::string mode() const;
  std::string cursor() const;  // "R,C"
};

class HeadlessSession {
 public:
  // A fresh temporary folder for the program named (in the build's bin folder).
  explicit HeadlessSession(std::string program);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // The program's current directory.
  const std::filesystem::path& work_dir() const { return work_; }
  const std::filesystem::path& dump_dir() const { return dumps_; }
  void put_file(const std::string& name, const std::string& bytes);
  // The bytes of a file of the working folder; empty when missing.
  std::string file(const std::string& name) const;
  bool has_file(const std::string& name) const;

  // Runs the program with the key script; returns its exit status.
  int run(const std::string& keys, const std::string& clock = "12-21-1994 10:00:00",
          const std::map<std::string, std::string>& environment = {});

  Dump dump(const std::string& name) const;
  Dump final_dump() const { return dump("final"); }
  // The raw bytes of a dump file (NAME.pbm, NAME.txt).
  std::string dump_file(const std::string& file_name) const;
  const std::string& error_output() const { return stderr_; }

 private:
  std::string program_;
  std::filesystem::path root_, work_, dumps_;
  std::string stderr_;
};

// Compares with a golden file under the source tree: a missing golden is
// written and the check fails; a mismatch leaves NAME-actual beside it.
// Returns an empty string on a match, else why.
std::string compare_golden(const std::string& actual, const std::filesystem::path& golden);

// Number of UTF-8 characters.
std::size_t utf8_length(const std::string& s);

}  // namespace soltraza::testing
