// LATLONG read once into memory and found by the beginnings of its prefixes.
#include "stations/station_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "common/files/field_reader.h"
#include "common/files/file_names.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::stations {

namespace {

// The whole file; none when it cannot be opened or read.
std::optional<std::string> file_bytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.emplace();
    std::size_t got = 0;
    bytes->resize(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
      if (got == bytes->size()) bytes->resize(bytes->size() * 2);
      const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) bytes.reset();
      break;
    }
    if (bytes) bytes->resize(got);
  }
  ::close(fd);
  return bytes;
}

// The bytes as the field reader sees them: NUL bytes left out, the file
// ended at byte 1Ah, each line cut to the reader's bound.
std::string as_the_reader_sees(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t line = 0;
  for (const char c : in) {
    if (c == '\0') continue;
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      out.push_back(c);
      line = 0;
      continue;
    }
    if (line >= files::FieldReader::max_line_bytes) continue;
    out.push_back(c);
    ++line;
  }
  return out;
}

// What a byte is to the field rule.
enum Kind : std::uint8_t { ordinary, quote, comma, blank, line_break, odd };

constexpr std::array<std::uint8_t, 256> kinds = [] {
  std::array<std::uint8_t, 256> k{};
  k['"'] = quote;
  k[','] = comma;
  k[' '] = blank;
  k['\r'] = line_break;
  k['\n'] = line_break;
  k[0] = odd;
  k[0x1a] = odd;
  return k;
}();

// The fields of the file one after the other, by the rules of
// files::FieldReader, over bytes held whole. Bytes the reader treats apart
// (NUL, 1Ah) and a line longer than its bound make the scan odd, to be done
// again over the bytes as the reader sees them.
class FieldScan {
 public:
  FieldScan(std::string_view bytes, std::size_t at) : b_(bytes), p_(at), line_start_(at) {}

  std::size_t at() const { return p_; }
  bool odd() const { return odd_; }

  // A text; false when nothing but blanks is left.
  bool text(std::size_t& from, std::size_t& to) {
    skip_blanks();
    if (p_ == b_.size()) return false;
    if (b_[p_] == '"') {
      // A quoted text ends at its closing quote or at the line end.
      from = ++p_;
      while (p_ < b_.size() && in_quotes(kind(p_))) ++p_;
      to = p_;
      if (p_ < b_.size() && b_[p_] == '"') {
        ++p_;
        separator();
      } else if (p_ < b_.size()) {
        line_end();
      }
    } else {
      // Any other text ends at a comma or the line end.
      from = p_;
      while (p_ < b_.size() && (kind(p_) == ordinary || kind(p_) == quote || kind(p_) == blank)) ++p_;
      to = p_;
      take_one();
    }
    check_line();
    return true;
  }

  // A number's text; false when nothing but blanks and line ends is left.
  bool number(std::size_t& from, std::size_t& to) {
    while (p_ < b_.size() && (b_[p_] == ' ' || kind(p_) == line_break)) {
      if (b_[p_] == ' ')
        ++p_;
      else
        line_end();
    }
    if (p_ == b_.size()) return false;
    // The number runs to a blank, a comma or a line end.
    from = p_;
    while (p_ < b_.size() && (kind(p_) == ordinary || kind(p_) == quote)) ++p_;
    to = p_;
    if (p_ < b_.size() && b_[p_] == ' ')
      separator();
    else
      take_one();
    check_line();
    return true;
  }

 private:
  static bool in_quotes(std::uint8_t k) { return k == ordinary || k == comma || k == blank; }
  std::uint8_t kind(std::size_t i) {
    const std::uint8_t k = kinds[static_cast<unsigned char>(b_[i])];
    if (k == Kind::odd) odd_ = true;
    return k;
  }
  void skip_blanks() {
    while (p_ < b_.size() && b_[p_] == ' ') ++p_;
  }
  // CR LF, a lone CR or a lone LF.
  void line_end() {
    check_line();
    if (b_[p_] == '\r' && p_ + 1 < b_.size() && b_[p_ + 1] == '\n') ++p_;
    ++p_;
    line_start_ = p_;
  }
  // The comma or the line end that ends a field.
  void take_one() {
    if (p_ == b_.size()) return;
    if (b_[p_] == ',')
      ++p_;
    else
      line_end();
  }
  // After a closing quote or a blank: blanks, then one comma or line end.
  void separator() {
    skip_blanks();
    if (p_ < b_.size() && (b_[p_] == ',' || b_[p_] == '\r' || b_[p_] == '\n')) take_one();
  }
  // The line so far within the reader's bound.
  void check_line() {
    if (p_ - line_start_ > files::FieldReader::max_line_bytes) odd_ = true;
  }

  std::string_view b_;
  std::size_t p_;
  std::size_t line_start_;
  bool odd_ = false;
};

// A number text that may be beyond single precision; any other is read when
// asked for, which cannot fail.
bool may_overflow(std::string_view t) {
  return t.size() > 30 || t.find_first_of("EeDd") != std::string_view::npos;
}

}  // namespace

StationTable::StationTable(const std::filesystem::path& folder) {
  const auto path = files::find_file(folder, "LATLONG");
  std::optional<std::string> bytes;
  if (path) bytes = file_bytes(*path);
  found_ = bytes.has_value();
  load(bytes ? std::move(*bytes) : std::string());
}

StationTable StationTable::from_bytes(std::string bytes) {
  StationTable table{FromBytes{}};
  table.found_ = true;
  table.load(std::move(bytes));
  return table;
}

void StationTable::load(std::string bytes) {
  bytes_ = std::move(bytes);
  if (!scan_prefixes()) {
    // Odd bytes: the scan again over what the field reader would read.
    bytes_ = as_the_reader_sees(bytes_);
    records_.clear();
    scan_prefixes();
  }
  index_prefixes();
}

bool StationTable::scan_prefixes() {
  const std::size_t file_size = bytes_.size();
  FieldScan scan(bytes_, 0);
  records_.reserve(bytes_.size() / 32 + 1);
  std::int32_t lat_from = -1, lon_from = -1, name_from = -1;
  const auto span = [](std::size_t from, std::size_t to) {
    return Span{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)};
  };
  for (;;) {
    Entry e;
    const auto self = static_cast<std::int32_t>(records_.size());
    std::size_t from = 0, to = 0;
    bool whole = false;
    // The prefix, the name and the two numbers; a number beyond range keeps
    // the value before it.
    if (scan.text(from, to)) {
      e.prefix = span(from, to);
      if (scan.text(from, to)) {
        e.name = span(from, to);
        name_from = self;
        for (const bool lat : {true, false}) {
          if (!scan.number(from, to)) break;
          std::int32_t& field_from = lat ? lat_from : lon_from;
          (lat ? e.lat : e.lon) = span(from, to);
          const std::string_view t = std::string_view(bytes_).substr(from, to - from);
          bool readable = true;
          if (may_overflow(t)) {
            try {
              text::text_to_number(t);
            } catch (const Fault&) {
              readable = false;
            }
          }
          if (readable) field_from = self;
          whole = !lat;
        }
      }
    }
    if (scan.odd()) return false;
    e.name_from = name_from;
    e.lat_from = lat_from;
    e.lon_from = lon_from;
    if (!whole) {
      // The file ran out before its end record: the end record, with the
      // fields read so far.
      e.prefix = Span{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(end_prefix.size())};
      records_.push_back(e);
      bytes_.append(end_prefix);
      listed_from_ = listed_to_ = file_size;
      return true;
    }
    records_.push_back(e);
    if (text(e.prefix) == end_prefix) {
      listed_from_ = scan.at();
      listed_to_ = file_size;
      return true;
    }
  }
}

std::size_t StationTable::bucket_of(std::string_view t) {
  return (static_cast<unsigned char>(t[0]) * 64u + static_cast<unsigned char>(t[1])) % buckets;
}

void StationTable::index_prefixes() {
  bucket_start_.assign(buckets + 1, 0);
  for (const Entry& e : records_)
    if (e.prefix.size >= 2) ++bucket_start_[bucket_of(text(e.prefix)) + 1];
  for (std::size_t b = 0; b < buckets; ++b) bucket_start_[b + 1] += bucket_start_[b];
  bucket_records_.resize(bucket_start_[buckets]);
  std::vector<std::uint32_t> fill(bucket_start_.begin(), bucket_start_.end() - 1);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const std::string_view p = text(records_[i].prefix);
    if (p.size() >= 2)
      bucket_records_[fill[bucket_of(p)]++] = static_cast<std::uint32_t>(i);
    else if (p.size() == 1)
      one_character_.push_back(static_cast<std::uint32_t>(i));
  }
}

std::string_view StationTable::prefix(std::size_t i) const { return text(records_.at(i).prefix); }

float StationTable::number(Span s) const {
  try {
    return text::text_to_number(text(s));
  } catch (const Fault&) {
    return 0.0f;  // not reached: a number that may fail was tried at the load
  }
}

void StationTable::read(std::size_t i, PrefixRecord& rec) const {
  const Entry& e = records_.at(i);
  rec.prefix = std::string(text(e.prefix));
  if (e.name_from >= 0) rec.name = std::string(text(records_[static_cast<std::size_t>(e.name_from)].name));
  if (e.lat_from >= 0) rec.lat_deg = number(records_[static_cast<std::size_t>(e.lat_from)].lat);
  if (e.lon_from >= 0) rec.lon_deg = number(records_[static_cast<std::size_t>(e.lon_from)].lon);
}

PrefixRecord StationTable::record(std::size_t i) const {
  PrefixRecord rec;
  read(i, rec);
  return rec;
}

std::optional<std::size_t> StationTable::first_beginning_with(std::string_view t, std::size_t from) const {
  if (t.size() < 2) {
    for (std::size_t i = from; i < records_.size(); ++i)
      if (text(records_[i].prefix).starts_with(t)) return i;
    return std::nullopt;
  }
  const std::size_t b = bucket_of(t);
  const auto first = bucket_records_.begin() + bucket_start_[b];
  const auto last = bucket_records_.begin() + bucket_start_[b + 1];
  for (auto it = std::lower_bound(first, last, from); it != last; ++it)
    if (text(records_[*it].prefix).starts_with(t)) return *it;
  return std::nullopt;
}

std::optional<std::size_t> StationTable::longest_beginning_of(std::string_view call) const {
  std::optional<std::size_t> best;
  std::size_t best_size = 0;
  if (call.size() >= 2) {
    const std::size_t b = bucket_of(call);
    for (std::size_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) {
      const std::size_t i = bucket_records_[k];
      const std::string_view p = text(records_[i].prefix);
      if (p.size() > best_size && i != end_record() && call.starts_with(p)) {
        best = i;
        best_size = p.size();
      }
    }
  }
  if (best || call.empty()) return best;
  for (const std::uint32_t i : one_character_)
    if (i != end_record() && text(records_[i].prefix)[0] == call[0]) return i;
  return std::nullopt;
}

bool StationTable::is_prefix(std::string_view t) const {
  if (t.empty()) return false;
  if (t.size() == 1) {
    for (const std::uint32_t i : one_character_)
      if (i != end_record() && text(records_[i].prefix) == t) return true;
    return false;
  }
  const std::size_t b = bucket_of(t);
  for (std::size_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) {
    const std::size_t i = bucket_records_[k];
    if (i != end_record() && text(records_[i].prefix) == t) return true;
  }
  return false;
}

namespace {

bool is_break(char c) { return c == '\r' || c == '\n'; }

// The first field of a line, by the field rule.
std::string first_field(std::string_view line) {
  auto reader = files::FieldReader::from_bytes(std::string(line));
  try {
    return reader.read_text();
  } catch (const Fault&) {
    return {};
  }
}

}  // namespace

std::optional<PrefixRecord> StationTable::listed_call(std::string_view call) const {
  if (call.empty()) return std::nullopt;
  const std::string key = "=" + std::string(call);
  const std::string_view all(bytes_);
  const std::size_t begin = listed_from_, end = listed_to_;
  // The start of the first line that starts at or after x.
  const auto line_at = [&](std::size_t x) {
    if (x > begin && !is_break(all[x - 1]))
      while (x < end && !is_break(all[x])) ++x;
    while (x < end && is_break(all[x])) ++x;
    return x;
  };
  const auto line = [&](std::size_t s) {
    std::size_t e = s;
    while (e < end && !is_break(all[e])) ++e;
    return all.substr(s, e - s);
  };
  // Every line that starts before lo holds a call before the key, every one
  // that starts at hi or later one not before it.
  std::size_t lo = begin, hi = end;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t s = line_at(mid);
    if (s >= hi) {
      hi = mid;
    } else if (first_field(line(s)) < key) {
      lo = s + 1;
    } else {
      hi = s;
    }
  }
  const std::size_t s = line_at(lo);
  if (s >= end) return std::nullopt;
  auto reader = files::FieldReader::from_bytes(std::string(line(s)));
  PrefixRecord rec;
  try {
    if (reader.read_text() != key) return std::nullopt;
    rec.prefix = std::string(call);
    rec.name = reader.read_text();
    rec.lat_deg = reader.read_number();
    rec.lon_deg = reader.read_number();
  } catch (const Fault&) {
    return std::nullopt;  // not a whole record, or a number beyond range
  }
  return rec;
}

}  // namespace soltraza::stations
