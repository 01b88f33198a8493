/*
 * Splits a byte stream, from a regular file or from bytes in memory, into numbers, texts and
 * lines. Bytes pass through three layers: refill loads a chunk, raw_peek and raw_next walk it, and
 * peek and advance hide NUL bytes, fold line ends and bound the line length. The field readers are
 * loops over peek and advance, with take_ordinary copying runs of plain bytes at once. The layers
 * share the buffer, its position and the count of bytes taken from the current line. Once the
 * ended flag is set, peek reports only the end.
 */
#include "common/files/field_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/files/file_calls.h"
#include "common/files/file_names.h"
#include "common/files/supplied_files.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::files {

namespace {

constexpr std::size_t read_chunk_bytes = 65536;
constexpr int end_of_file_byte = 0x1A;

[[noreturn]] void past_end() { throw Fault(ErrorNumber::input_past_end, "Input past end"); }

}  // namespace

FieldReader::FieldReader() = default;

FieldReader::FieldReader(const std::filesystem::path& path) {
  path_ = path;
  const int injected = injected_error(FileCall::open_read, path);
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the check below then
  // turns it away.
  fd_ = injected != 0 ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    const int error = injected != 0 ? injected : errno;
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) {
      throw Fault(ErrorNumber::file_not_found, "File not found: " + path.string());
    }
    if (error == EACCES || error == EPERM) {
      throw Fault(ErrorNumber::permission_denied, "Permission denied: " + path.string());
    }
    throw Fault(ErrorNumber::device_io_error, "Cannot open " + path.string());
  }
  // Only a regular file is a file to read.
  struct stat info {};
  // The destructor does not run when a constructor throws, so the descriptor is closed here by
  // hand.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw Fault(ErrorNumber::path_file_access_error, "Not a file: " + path.string());
  }
  size_when_opened_ = static_cast<std::size_t>(info.st_size);
}

FieldReader FieldReader::from_bytes(std::string bytes) {
  FieldReader reader;
  reader.buffer_ = std::move(bytes);
  reader.size_when_opened_ = reader.buffer_.size();
  return reader;
}

// Hands over the whole buffer, including bytes already read, and leaves the reader at its end.
std::string FieldReader::release_bytes() {
  ended_ = true;
  pos_ = 0;
  return std::exchange(buffer_, std::string());
}

// The source gives up its descriptor, so only one reader closes it, and is marked as ended.
FieldReader::FieldReader(FieldReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      pos_(std::exchange(other.pos_, 0)),
      ended_(std::exchange(other.ended_, true)),
      line_bytes_(std::exchange(other.line_bytes_, 0)),
      cut_bytes_(std::exchange(other.cut_bytes_, 0)),
      recording_(std::exchange(other.recording_, false)),
      recorded_(std::move(other.recorded_)),
      record_from_(std::exchange(other.record_from_, 0)),
      path_(std::move(other.path_)),
      size_when_opened_(other.size_when_opened_),
      kept_(std::exchange(other.kept_, nullptr)) {
  // A moved-from string has unspecified contents, so it is emptied explicitly.
  other.buffer_.clear();
}

FieldReader& FieldReader::operator=(FieldReader&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were overwritten; the self-assignment test keeps
    // this from closing the one being moved.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
    pos_ = std::exchange(other.pos_, 0);
    ended_ = std::exchange(other.ended_, true);
    line_bytes_ = std::exchange(other.line_bytes_, 0);
    cut_bytes_ = std::exchange(other.cut_bytes_, 0);
    recording_ = std::exchange(other.recording_, false);
    recorded_ = std::move(other.recorded_);
    record_from_ = std::exchange(other.record_from_, 0);
    path_ = std::move(other.path_);
    size_when_opened_ = other.size_when_opened_;
    kept_ = std::exchange(other.kept_, nullptr);
  }
  return *this;
}

FieldReader::~FieldReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Replaces the buffer, so raw_peek calls it only when every byte there is used up. Views from
// whole_line do not outlive it. Returns false at the end of the input and throws when a read
// fails.
bool FieldReader::refill() {
  if (fd_ < 0) return false;
  // The bytes recorded so far leave the buffer before it is filled anew.
  if (recording_) recorded_.append(buffer_, record_from_, pos_ - record_from_);
  record_from_ = 0;
  buffer_.resize(read_chunk_bytes);
  pos_ = 0;
  while (true) {
    const int injected = injected_error(FileCall::read, path_);
    if (injected != 0) errno = injected;
    const ssize_t got = injected != 0 ? -1 : ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      buffer_.resize(static_cast<std::size_t>(got));
      // Chunks are kept as read, before peek drops any bytes.
      if (kept_ != nullptr) kept_->append(buffer_);
      return true;
    }
    // An interrupted read is tried again; the buffer still has its full size, as it shrinks only
    // after a successful read.
    if (got < 0 && errno == EINTR) continue;
    buffer_.clear();
    if (got < 0) throw Fault(ErrorNumber::device_io_error, "Device I/O error");
    ::close(fd_);
    fd_ = -1;
    return false;
  }
}

int FieldReader::raw_peek() {
  if (ended_) return end;
  if (pos_ >= buffer_.size() && !refill()) {
    ended_ = true;
    return end;
  }
  // The cast makes byte 0xFF come out as 255 rather than as a negative number where char is
  // signed.
  return static_cast<unsigned char>(buffer_[pos_]);
}

// There is no bounds check here: callers must have just peeked at a byte.
void FieldReader::raw_next() { ++pos_; }

// Recording covers raw bytes, so NUL bytes and the cut part of a long line are included. Only a
// start position is stored; the bytes are copied when the buffer is replaced or the recording is
// taken.
void FieldReader::start_recording() {
  recorded_.clear();
  record_from_ = pos_;
  recording_ = true;
}

const std::string& FieldReader::take_recording() {
  if (recording_) recorded_.append(buffer_, record_from_, std::min(pos_, buffer_.size()) - record_from_);
  recording_ = false;
  return recorded_;
}

// More than a look: it moves past NUL bytes and the excess of a long line, so the position may
// change. It returns a byte, line_end or end.
int FieldReader::peek() {
  // The common case first: an ordinary byte of a line within its bound.
  if (!ended_ && pos_ < buffer_.size() && line_bytes_ < max_line_bytes) {
    const int byte = static_cast<unsigned char>(buffer_[pos_]);
    if (byte != 0 && byte != end_of_file_byte && byte != '\r' && byte != '\n') return byte;
  }
  while (true) {
    const int byte = raw_peek();
    if (byte == end) return end;
    if (byte == 0) {
      raw_next();
      continue;
    }
    if (byte == end_of_file_byte) {
      // Whatever follows this byte in the input is not read.
      ended_ = true;
      return end;
    }
    // Tested before the length bound, so a line of exactly max_line_bytes still ends normally with
    // nothing cut.
    if (byte == '\r' || byte == '\n') return line_end;
    if (line_bytes_ >= max_line_bytes) {
      // The rest of an over-long line is skipped.
      raw_next();
      ++cut_bytes_;
      continue;
    }
    return byte;
  }
}

void FieldReader::advance() {
  const int current = peek();
  if (current == end) return;
  if (current != line_end) {
    raw_next();
    ++line_bytes_;
    return;
  }
  // CR LF is one line end, NUL bytes between them ignored.
  const bool was_cr = raw_peek() == '\r';
  raw_next();
  line_bytes_ = 0;
  if (was_cr) {
    // raw_peek is needed because peek reports CR and LF alike as line_end. It also refills, so a
    // CR LF pair split across two chunks still counts as one. CR CR stays two line ends.
    int next = raw_peek();
    while (next == 0) {
      raw_next();
      next = raw_peek();
    }
    if (next == '\n') raw_next();
  }
}

// Copies only from the current buffer and may copy nothing, so callers follow it with peek, which
// refills or handles the special byte. With 10 bytes of room left in the line and 50 in the
// buffer, at most 10 are taken.
void FieldReader::take_ordinary(std::string& field, char stop, char also_stop) {
  if (ended_) return;
  const std::size_t room = line_bytes_ < max_line_bytes ? max_line_bytes - line_bytes_ : 0;
  const std::size_t last = std::min(buffer_.size(), pos_ + room);
  std::size_t i = pos_;
  while (i < last) {
    const char c = buffer_[i];
    if (c == stop || c == also_stop || c == '\r' || c == '\n' || c == '\0' || c == static_cast<char>(end_of_file_byte))
      break;
    ++i;
  }
  field.append(buffer_, pos_, i - pos_);
  line_bytes_ += i - pos_;
  pos_ = i;
}

bool FieldReader::at_end() { return peek() == end; }

// A shortcut that consumes nothing. No value does not mean the end: the line may be partly read,
// run past the buffer, be too long or hold a special byte, and then needs the bytewise methods.
std::optional<std::string_view> FieldReader::whole_line() {
  if (ended_ || line_bytes_ != 0 || pos_ >= buffer_.size()) return std::nullopt;
  const char* start = buffer_.data() + pos_;
  // The extra byte lets the line feed be found right after a line of full length.
  const std::size_t left = std::min(buffer_.size() - pos_, max_line_bytes + 1);
  const auto* line_feed = static_cast<const char*>(std::memchr(start, '\n', left));
  if (line_feed == nullptr) return std::nullopt;
  std::string_view line(start, static_cast<std::size_t>(line_feed - start));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > max_line_bytes) return std::nullopt;
  for (const char c : line)
    if (c == '\0' || c == '\r' || c == static_cast<char>(end_of_file_byte)) return std::nullopt;
  return line;
}

// The view must come from whole_line with no reading in between, as its address gives the
// position. For "AB" CR LF at position 10, the position goes to 12, then 13, then 14.
void FieldReader::take_whole_line(std::string_view line) {
  pos_ = static_cast<std::size_t>(line.data() - buffer_.data()) + line.size();
  if (buffer_[pos_] == '\r') ++pos_;
  ++pos_;  // the line feed
  line_bytes_ = 0;
}

void FieldReader::skip_blanks() {
  while (peek() == ' ') advance();
}

// Takes at most one comma or line end after the blanks. In "12 , 34" the comma goes with the 12;
// left in place, it would make the next field empty.
void FieldReader::take_separator() {
  skip_blanks();
  const int next = peek();
  if (next == ',' || next == line_end) advance();
}

float FieldReader::read_number() {
  // Blanks and line ends before the number are skipped.
  int c = peek();
  while (c == ' ' || c == line_end) {
    advance();
    c = peek();
  }
  if (c == end) past_end();
  // The number runs to a blank, a comma or a line end.
  std::string field;
  // Peeking after each run joins a number split between chunks: "12" at the end of one and "34" at
  // the start of the next give "1234".
  while (c != ' ' && c != ',' && c != line_end && c != end) {
    take_ordinary(field, ' ', ',');
    c = peek();
    if (c == ' ' || c == ',' || c == line_end || c == end) break;
    field.push_back(static_cast<char>(c));
    advance();
    c = peek();
  }
  if (c == ' ') {
    take_separator();
  } else if (c != end) {
    advance();
  }
  return text::text_to_number(field);
}

// Leading blanks are dropped, but blanks before the comma stay in an unquoted text: "  AB  ,C"
// gives "AB  ". Line ends are not skipped as in read_number, so an empty line yields an empty
// text.
std::string FieldReader::read_text() {
  skip_blanks();
  int c = peek();
  if (c == end) past_end();
  std::string field;
  if (c == '"') {
    // A quoted text ends at its closing quote or at the line end.
    advance();
    c = peek();
    while (c != '"' && c != line_end && c != end) {
      take_ordinary(field, '"', '"');
      c = peek();
      if (c == '"' || c == line_end || c == end) break;
      field.push_back(static_cast<char>(c));
      advance();
      c = peek();
    }
    if (c == '"') {
      advance();
      // Commas inside the quotes were kept as text; the one after them is the separator.
      take_separator();
    } else if (c == line_end) {
      advance();
    }
    return field;
  }
  // Any other text ends at a comma or the line end.
  while (c != ',' && c != line_end && c != end) {
    take_ordinary(field, ',', ',');
    c = peek();
    if (c == ',' || c == line_end || c == end) break;
    field.push_back(static_cast<char>(c));
    advance();
    c = peek();
  }
  if (c != end) advance();
  return field;
}

// Blanks, commas and quotes stay in the line. A last line without a line end is still returned,
// and the next call throws.
std::string FieldReader::read_line() {
  int c = peek();
  if (c == end) past_end();
  std::string line;
  while (c != line_end && c != end) {
    line.push_back(static_cast<char>(c));
    advance();
    c = peek();
  }
  if (c == line_end) advance();
  return line;
}

FieldReader open_field_reader(const std::filesystem::path& dir, std::string_view name) {
  const auto path = find_file(dir, name);
  if (!path) {
    note_unopened(dir, name, ENOENT);
    throw Fault(ErrorNumber::file_not_found, "File not found: " + std::string(name));
  }
  try {
    return FieldReader(*path);
  } catch (const Fault& fault) {
    const ErrorNumber number = fault.number();
    // The fault is turned back into an errno value for the note; other failures, such as a path
    // that is not a regular file, are noted as EIO. The caller still gets the original fault.
    note_unopened(dir, name,
                  number == ErrorNumber::permission_denied ? EACCES
                  : number == ErrorNumber::file_not_found  ? ENOENT
                                                           : EIO);
    throw;
  }
}

}  // namespace soltraza::files
