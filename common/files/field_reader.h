#pragma once
// Reading a text file field by field, the way the programs read QTH.DAT,
// LATLONG, WOLF and VAL.FS, and line by line.
//
// Characters: CR LF, a lone LF and a lone CR each end a line; byte 1Ah ends
// the file; NUL bytes are ignored; a line keeps at most max_line_bytes bytes
// and the rest of a longer line is skipped. The file is read in pieces, so
// memory stays bounded whatever the file holds.
//
// Fields: after a field, a comma that follows it is taken with it, and a field
// that ends at a line end takes the line end, so the next read goes on with
// the next field, on the same line or the next one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace soltraza::files {

class FieldReader {
 public:
  static constexpr std::size_t max_line_bytes = 65536;

  // Opens the file for reading. A missing file is a Fault (file not found); a
  // folder or anything but a regular file a Fault (path/file access error),
  // never taken for a missing one; other failures are Faults too.
  explicit FieldReader(const std::filesystem::path& path);
  // A reader over bytes held in memory (the same rules as a file).
  static FieldReader from_bytes(std::string bytes);
  // The bytes of a reader over bytes, given back whole (the reader is then
  // at its end).
  std::string release_bytes();

  FieldReader(FieldReader&& other) noexcept;
  FieldReader& operator=(FieldReader&& other) noexcept;
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;
  ~FieldReader();

  // A number: blanks and line ends before it are skipped; it ends at a blank,
  // a comma or a line end (blanks after it are skipped, then one comma or line
  // end is taken); its text is read by the text-to-number rule. A value beyond
  // single precision is a Fault (after the field has been taken). Nothing but
  // blanks and line ends left: Fault (input past end).
  float read_number();

  // A text: blanks before it are skipped; a text that starts with a double
  // quote runs to the closing quote or the line end, the quotes removed (then
  // blanks are skipped and one comma or line end is taken); any other text
  // runs to the next comma or line end, which is taken. A line end right away
  // gives an empty text. Nothing but blanks left: Fault (input past end).
  std::string read_text();

  // The rest of the current line as it stands; the line end is taken.
  // At the end of the file: Fault (input past end).
  std::string read_line();

  // True when nothing is left to read (NUL bytes do not count).
  bool at_end();

  // The reader standing at the start of a line whose bytes and line end
  // (CR LF or LF) are all read in already, and that holds only ordinary
  // bytes (no NUL, CR or 1Ah) within the line's bound: that line without its
  // end, which take_whole_line then takes with its end. Else empty, and the
  // line is to be read field by field.
  std::optional<std::string_view> whole_line();
  void take_whole_line(std::string_view line);

  // Every byte read from the file from now on is added to into as well (the
  // file as it was read, for a later look at whether it changed); into must
  // outlive the reading.
  void keep_bytes_read(std::string& into) { kept_ = &into; }

  // The size of the file when it was opened (of the bytes, for a reader
  // over bytes): room to make before reading it.
  std::size_t size_when_opened() const { return size_when_opened_; }

  // The bytes of over-long lines skipped so far.
  std::size_t cut_bytes() const { return cut_bytes_; }

  // Every byte the reads take from now on, as the file holds them, is kept
  // until take_recording gives them and stops keeping them. The bytes given
  // stay valid until the next start_recording (which reuses their room).
  void start_recording();
  const std::string& take_recording();

 private:
  FieldReader();

  // The next character: a byte other than NUL, CR, LF and 1Ah, or one of these.
  static constexpr int line_end = -2;
  static constexpr int end = -1;
  int peek();
  void advance();

  int raw_peek();
  void raw_next();
  bool refill();

  // Takes the ordinary bytes that follow in the buffer (none of NUL, CR, LF,
  // 1Ah, stop or also_stop, within the line's bound) into field at once: what
  // peek and advance would do byte by byte.
  void take_ordinary(std::string& field, char stop, char also_stop);

  // After a field that stopped at a blank or a closing quote: blanks, then
  // one comma or line end.
  void take_separator();
  void skip_blanks();

  int fd_ = -1;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  std::size_t line_bytes_ = 0;
  std::size_t cut_bytes_ = 0;
  bool recording_ = false;
  std::string recorded_;
  std::size_t record_from_ = 0;  // where the recorded bytes start in buffer_
  std::filesystem::path path_;
  std::size_t size_when_opened_ = 0;
  std::string* kept_ = nullptr;
};

// Opens the file of that name (without case) in dir: Fault (file not found)
// when there is none, and the Faults of find_file when the folder cannot be
// listed or the name is no file.
FieldReader open_field_reader(const std::filesystem::path& dir, std::string_view name);

}  // namespace soltraza::files
