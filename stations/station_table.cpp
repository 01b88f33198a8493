// LATLONG read once into memory and found by the beginnings of its prefixes.
#include "stations/station_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "common/files/field_reader.h"
#include "common/files/file_names.h"
#include "common/files/supplied_files.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::stations {

namespace {

// The bytes as the field reader sees them: NUL bytes left out, the file
// ended at byte 1Ah, each line cut to the reader's bound.
std::vector<char> as_the_reader_sees(std::string_view in) {
  std::vector<char> out;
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

// The bytes that end a run of a field: of a quoted text (a quote), of any
// other text (a comma), of a number (a comma or a blank), and for each the
// line breaks and the bytes the field reader treats apart (NUL, 1Ah).
struct Stops {
  std::array<bool, 256> table{};
  char ends[6] = {'\r', '\n', '\0', '\x1a', '\r', '\r'};
  constexpr explicit Stops(std::string_view more) {
    for (std::size_t i = 0; i < more.size(); ++i) ends[4 + i] = more[i];
    for (const char c : ends) table[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Stops quoted_stops("\"");
constexpr Stops text_stops(",");
constexpr Stops number_stops(", ");

// The fields of the file one after the other, by the rules of
// files::FieldReader, over bytes held whole. Bytes the reader treats apart
// (NUL, 1Ah) and a line longer than its bound make the scan odd, to be done
// again over the bytes as the reader sees them.
class FieldScan {
 public:
  FieldScan(std::string_view bytes, std::size_t at, std::size_t line_start)
      : b_(bytes), p_(at), line_start_(line_start) {}

  std::size_t at() const { return p_; }
  std::size_t line_start() const { return line_start_; }
  bool odd() const { return odd_; }

  // A text; false when nothing but blanks is left.
  bool text(std::size_t& from, std::size_t& to) {
    skip_blanks();
    if (p_ == b_.size()) return false;
    if (b_[p_] == '"') {
      // A quoted text ends at its closing quote or at the line end.
      from = ++p_;
      run(quoted_stops);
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
      run(text_stops);
      to = p_;
      take_one();
    }
    check_line();
    return true;
  }

  // A number's text; false when nothing but blanks and line ends is left.
  bool number(std::size_t& from, std::size_t& to) {
    while (p_ < b_.size() && (b_[p_] == ' ' || b_[p_] == '\r' || b_[p_] == '\n')) {
      if (b_[p_] == ' ')
        ++p_;
      else
        line_end();
    }
    if (p_ == b_.size()) return false;
    // The number runs to a blank, a comma or a line end.
    from = p_;
    run(number_stops);
    to = p_;
    if (p_ < b_.size() && b_[p_] == ' ')
      separator();
    else
      take_one();
    check_line();
    return true;
  }

 private:
  // To the next byte of the stops; an odd one makes the scan odd.
  void run(const Stops& stops) {
    const char* p = b_.data() + p_;
    const char* const end = b_.data() + b_.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time while sixteen are left.
    // A byte below 20h or one of the field's own stops may end the run;
    // the table below says which does.
    const __m128i control = _mm_set1_epi8(0x1f);
    const __m128i own_a = _mm_set1_epi8(stops.ends[4]), own_b = _mm_set1_epi8(stops.ends[5]);
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, control), v),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, own_a), _mm_cmpeq_epi8(v, own_b)));
      const int mask = _mm_movemask_epi8(hit);
      if (mask != 0) {
        p += __builtin_ctz(static_cast<unsigned>(mask));
        break;
      }
      p += 16;
    }
#endif
    while (p < end && !stops.table[static_cast<unsigned char>(*p)]) ++p;
    p_ = static_cast<std::size_t>(p - b_.data());
    if (p < end && (*p == '\0' || *p == '\x1a')) odd_ = true;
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

// A number text that may be beyond single precision; any other is read
// without fail.
constexpr std::array<bool, 256> exponent_letters = [] {
  std::array<bool, 256> e{};
  e['E'] = e['e'] = e['D'] = e['d'] = true;
  return e;
}();
bool may_overflow(std::string_view t) {
  if (t.size() > 30) return true;
  bool letter = false;
  for (const char c : t) letter |= exponent_letters[static_cast<unsigned char>(c)];
  return letter;
}

// The number of a field's text; none beyond single precision.
std::optional<float> number_of(std::string_view t) {
  if (!may_overflow(t)) return text::text_to_number(t);
  try {
    return text::text_to_number(t);
  } catch (const Fault&) {
    return std::nullopt;
  }
}

// A record of one line in the form tools/latlong writes,
// "PREFIX","NAME",LAT,LON and CR LF (or LF), found from the bits of the
// line at once: where its prefix ends and the next line starts. Any other
// line (false) goes by the field rule.
struct CommonLine {
  std::size_t prefix_to, next;
};
inline bool common_line([[maybe_unused]] std::string_view b, [[maybe_unused]] std::size_t s,
                        [[maybe_unused]] CommonLine& line) {
#if defined(__SSE2__)
  // Where the quotes, commas and blanks are, a bit each, sixteen bytes at a
  // time to the line's first byte below 20h (of 64 at most).
  const char* const p = b.data() + s;
  const __m128i quotes = _mm_set1_epi8('"'), commas = _mm_set1_epi8(','), blanks = _mm_set1_epi8(' ');
  const __m128i controls = _mm_set1_epi8(0x1f);
  std::uint64_t quote = 0, comma = 0, blank = 0;
  int end = -1;
  for (int k = 0; k < 4 && b.size() - s >= static_cast<std::size_t>(16 * (k + 1)); ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto bits = [&](__m128i hit) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
    };
    quote |= bits(_mm_cmpeq_epi8(v, quotes));
    comma |= bits(_mm_cmpeq_epi8(v, commas));
    blank |= bits(_mm_cmpeq_epi8(v, blanks));
    if (const std::uint64_t control = bits(_mm_cmpeq_epi8(_mm_min_epu8(v, controls), v))) {
      end = __builtin_ctzll(control);
      break;
    }
  }
  // The line ends there with CR LF or LF.
  if (end < 0 || static_cast<std::size_t>(end) + 2 > b.size() - s) return false;
  int feed = end;
  if (p[end] == '\r' && p[end + 1] == '\n')
    feed = end + 1;
  else if (p[end] != '\n')
    return false;
  const std::uint64_t in_line = (std::uint64_t{1} << end) - 1;
  quote &= in_line;
  comma &= in_line;
  // Four quotes, the first at the start.
  const std::uint64_t after_first = quote & (quote - 1);
  const std::uint64_t after_second = after_first & (after_first - 1);
  const std::uint64_t after_third = after_second & (after_second - 1);
  if ((quote & 1) == 0 || after_third == 0 || (after_third & (after_third - 1)) != 0) return false;
  const int q1 = __builtin_ctzll(after_first);
  const int q2 = __builtin_ctzll(after_second);
  const int q3 = __builtin_ctzll(after_third);
  if (q2 != q1 + 2 || !((comma >> (q1 + 1)) & 1) || !((comma >> (q3 + 1)) & 1)) return false;
  // After the name: its comma, the latitude, one comma, the longitude, no blank.
  const std::uint64_t beyond = ~((std::uint64_t{2} << (q3 + 1)) - 1);
  const std::uint64_t last_comma = comma & beyond;
  if ((blank & in_line & beyond) != 0 || last_comma == 0 || (last_comma & (last_comma - 1)) != 0) return false;
  const int c = __builtin_ctzll(comma & beyond);
  if (c == q3 + 2 || c + 1 == end) return false;
  line = {s + static_cast<std::size_t>(q1), s + static_cast<std::size_t>(feed) + 1};
  return true;
#else
  return false;
#endif
}

// A record the file cut short (the end record, with the fields it gave); a
// prefix too long or too far from the record's start to be kept in place.
constexpr std::uint8_t cut_short = 1, prefix_elsewhere = 2;

}  // namespace

StationTable::Mapping::Mapping(Mapping&& other) noexcept
    : address(std::exchange(other.address, nullptr)), size(std::exchange(other.size, 0)) {}

StationTable::Mapping& StationTable::Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    if (address) ::munmap(address, size);
    address = std::exchange(other.address, nullptr);
    size = std::exchange(other.size, 0);
  }
  return *this;
}

StationTable::Mapping::~Mapping() {
  if (address) ::munmap(address, size);
}

StationTable::StationTable(const std::filesystem::path& folder) {
  // The file is mapped, not copied: only the pages the search reads are
  // brought in, the prefixes and a few lines of the listed calls.
  if (const auto path = files::find_file(folder, "LATLONG")) {
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) files::note_unopened(folder, "LATLONG", errno);  // said when a program ends
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      found_ = true;
      const auto size = static_cast<std::size_t>(info.st_size);
      if (size > 0 && size < (std::size_t{1} << 32)) {
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address != MAP_FAILED) {
          mapping_.address = address;
          mapping_.size = size;
          bytes_ = std::string_view(static_cast<const char*>(address), size);
        } else {
          files::note_unopened(folder, "LATLONG", errno);
          found_ = false;
        }
      } else if (size > 0) {
        found_ = false;  // beyond what the table indexes
      }
    }
    if (fd >= 0) ::close(fd);
  } else {
    files::note_unopened(folder, "LATLONG", ENOENT);
  }
  load();
}

StationTable StationTable::from_bytes(std::string bytes) {
  StationTable table{FromBytes{}};
  table.found_ = true;
  table.held_.assign(bytes.begin(), bytes.end());
  table.bytes_ = std::string_view(table.held_.data(), table.held_.size());
  table.load();
  return table;
}

void StationTable::load() {
  if (!scan_prefixes()) {
    // Odd bytes: the scan again over what the field reader would read.
    held_ = as_the_reader_sees(bytes_);
    bytes_ = std::string_view(held_.data(), held_.size());
    mapping_ = Mapping();
    records_.clear();
    scan_prefixes();
  }
  index_prefixes();
}

bool StationTable::scan_prefixes() {
  records_.reserve(bytes_.size() / 32 + 1);
  std::size_t at = 0, line_start = 0;
  for (;;) {
    // Lines of the usual form one after the other.
    CommonLine line{};
    while (at == line_start && common_line(bytes_, at, line)) {
      Entry e;
      e.at = static_cast<std::uint32_t>(at);
      set_prefix(e, at + 1, line.prefix_to);
      records_.push_back(e);
      at = line_start = line.next;
      if (line.prefix_to - e.at - 1 == end_prefix.size() && bytes_.substr(e.at + 1, end_prefix.size()) == end_prefix) {
        listed_from_ = at;
        listed_to_ = bytes_.size();
        return true;
      }
    }
    // Any other record by the field rule: the prefix, the name and the two
    // numbers (a number beyond range is found when the record is read).
    Entry e;
    e.at = static_cast<std::uint32_t>(at);
    FieldScan scan(bytes_, at, line_start);
    std::size_t from = 0, to = 0;
    bool whole = false;
    if (scan.text(from, to)) {
      set_prefix(e, from, to);
      whole = scan.text(from, to) && scan.number(from, to) && scan.number(from, to);
    }
    if (scan.odd()) return false;
    at = scan.at();
    line_start = scan.line_start();
    if (!whole) {
      // The file ran out before its end record: the end record, with the
      // fields read so far.
      e.flags |= cut_short;
      records_.push_back(e);
      listed_from_ = listed_to_ = bytes_.size();
      return true;
    }
    records_.push_back(e);
    if (prefix(records_.size() - 1) == end_prefix) {
      listed_from_ = at;
      listed_to_ = bytes_.size();
      return true;
    }
  }
}

void StationTable::set_prefix(Entry& e, std::size_t from, std::size_t to) const {
  if (from - e.at > 255 || to - from > 255) {
    e.flags |= prefix_elsewhere;
    return;
  }
  e.prefix_from = static_cast<std::uint8_t>(from - e.at);
  e.prefix_size = static_cast<std::uint8_t>(to - from);
}

StationTable::Fields StationTable::fields(std::size_t i) const {
  const Entry& e = records_[i];
  FieldScan scan(bytes_, e.at, e.at);
  std::size_t from = 0, to = 0;
  Fields f;
  if (!scan.text(from, to) || !scan.text(from, to)) return f;
  f.name = bytes_.substr(from, to - from);
  if (!scan.number(from, to)) return f;
  f.lat = number_of(bytes_.substr(from, to - from));
  if (!scan.number(from, to)) return f;
  f.lon = number_of(bytes_.substr(from, to - from));
  return f;
}

std::size_t StationTable::bucket_of(std::string_view t) {
  return (static_cast<unsigned char>(t[0]) * 64u + static_cast<unsigned char>(t[1])) % buckets;
}

void StationTable::index_prefixes() {
  // A record's prefix, from its kept place where it has one.
  const auto prefix_of = [&](std::size_t i) {
    const Entry& e = records_[i];
    return e.flags == 0 ? bytes_.substr(e.at + e.prefix_from, e.prefix_size) : prefix(i);
  };
  const auto none = static_cast<std::uint32_t>(records_.size());
  // The records of each bucket counted, then put in their buckets from the
  // last one back, so that each bucket is in file order.
  bucket_start_.assign(buckets + 1, 0);
  first_with_byte_.fill(none);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const std::string_view p = prefix_of(i);
    if (p.size() >= 2) ++bucket_start_[bucket_of(p) + 1];
    if (p.size() == 1) one_character_.push_back(static_cast<std::uint32_t>(i));
    if (!p.empty() && first_with_byte_[static_cast<unsigned char>(p[0])] == none)
      first_with_byte_[static_cast<unsigned char>(p[0])] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t b = 0; b < buckets; ++b) bucket_start_[b + 1] += bucket_start_[b];
  bucket_records_.resize(bucket_start_[buckets]);
  for (std::size_t i = records_.size(); i-- > 0;)
    if (const std::string_view p = prefix_of(i); p.size() >= 2)
      bucket_records_[--bucket_start_[bucket_of(p) + 1]] = static_cast<std::uint32_t>(i);
  // Each bucket's start now stands one place on.
  for (std::size_t b = 0; b < buckets; ++b) bucket_start_[b] = bucket_start_[b + 1];
  bucket_start_[buckets] = static_cast<std::uint32_t>(bucket_records_.size());
}

std::string_view StationTable::prefix(std::size_t i) const {
  const Entry& e = records_[i];
  if (e.flags & cut_short) return end_prefix;
  if (e.flags & prefix_elsewhere) {
    FieldScan scan(bytes_, e.at, e.at);
    std::size_t from = 0, to = 0;
    scan.text(from, to);
    return bytes_.substr(from, to - from);
  }
  return bytes_.substr(e.at + e.prefix_from, e.prefix_size);
}

void StationTable::read(std::size_t i, PrefixRecord& rec) const {
  rec.prefix = std::string(prefix(i));
  // A field not given (or a number beyond range) shows the one read before
  // it: the latest record back that gave it.
  std::optional<std::string_view> name;
  std::optional<float> lat, lon;
  for (std::size_t j = i + 1; j-- > 0 && !(name && lat && lon);) {
    const Fields f = fields(j);
    if (!name) name = f.name;
    if (!lat) lat = f.lat;
    if (!lon) lon = f.lon;
  }
  if (name) rec.name = std::string(*name);
  if (lat) rec.lat_deg = *lat;
  if (lon) rec.lon_deg = *lon;
}

PrefixRecord StationTable::record(std::size_t i) const {
  PrefixRecord rec;
  read(i, rec);
  return rec;
}

std::optional<std::size_t> StationTable::first_beginning_with(std::string_view t, std::size_t from) const {
  if (t.empty()) return from < records_.size() ? std::optional<std::size_t>(from) : std::nullopt;
  if (t.size() == 1 && from == 0) {
    const std::size_t i = first_with_byte_[static_cast<unsigned char>(t[0])];
    return i < records_.size() ? std::optional<std::size_t>(i) : std::nullopt;
  }
  if (t.size() < 2) {
    for (std::size_t i = from; i < records_.size(); ++i)
      if (prefix(i).starts_with(t)) return i;
    return std::nullopt;
  }
  const std::size_t b = bucket_of(t);
  const auto first = bucket_records_.begin() + bucket_start_[b];
  const auto last = bucket_records_.begin() + bucket_start_[b + 1];
  for (auto it = std::lower_bound(first, last, from); it != last; ++it)
    if (prefix(*it).starts_with(t)) return *it;
  return std::nullopt;
}

std::optional<std::size_t> StationTable::longest_beginning_of(std::string_view call) const {
  std::optional<std::size_t> best;
  std::size_t best_size = 0;
  if (call.size() >= 2) {
    const std::size_t b = bucket_of(call);
    for (std::size_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) {
      const std::size_t i = bucket_records_[k];
      const std::string_view p = prefix(i);
      if (p.size() > best_size && i != end_record() && call.starts_with(p)) {
        best = i;
        best_size = p.size();
      }
    }
  }
  if (best || call.empty()) return best;
  for (const std::uint32_t i : one_character_)
    if (i != end_record() && prefix(i)[0] == call[0]) return i;
  return std::nullopt;
}

bool StationTable::is_prefix(std::string_view t) const {
  if (t.empty()) return false;
  if (t.size() == 1) {
    for (const std::uint32_t i : one_character_)
      if (i != end_record() && prefix(i) == t) return true;
    return false;
  }
  const std::size_t b = bucket_of(t);
  for (std::size_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) {
    const std::size_t i = bucket_records_[k];
    if (i != end_record() && prefix(i) == t) return true;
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
  const std::string_view all = bytes_;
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

const StationTable& FolderTable::current() {
  std::string identity;
  if (const auto path = files::find_file(folder_, "LATLONG")) {
    struct stat info {};
    if (::stat(path->c_str(), &info) == 0)
      identity = path->string() + "|" + std::to_string(info.st_dev) + "|" + std::to_string(info.st_ino) + "|" +
                 std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) + "." +
                 std::to_string(info.st_mtim.tv_nsec);
  }
  if (!table_ || identity != identity_) {
    table_.reset();
    table_.emplace(folder_);
    identity_ = identity;
  }
  return *table_;
}

}  // namespace soltraza::stations
