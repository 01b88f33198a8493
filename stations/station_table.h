#pragma once
// LATLONG in memory, read once: its records in file order to and with the end
// record, exactly as the DX search reads them one after the other (the field
// rule of the suite, a number beyond range keeping the value read before it,
// a file cut short ending in the end record), found by how their prefixes
// begin; and the calls listed one by one after the end record, where the
// prefix search never reads.
//
// The listed calls follow the end record one a line, each record's first
// field the call with a '=' before it ("=KC4USV","Antártida",-77.85,-166.76),
// in the order of their bytes, as tools/latlong writes them: a call is found
// by halving the lines, so a line out of order may hide calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stations/station_files.h"

namespace soltraza::stations {

class StationTable {
 public:
  // LATLONG of the folder. A missing or unreadable file is a table of the
  // end record alone (file_found() false), as the search of a missing file
  // ends at once. The file stays mapped while the table lives: a program
  // that runs long takes its table from a FolderTable, which reads a file
  // replaced meanwhile anew.
  explicit StationTable(const std::filesystem::path& folder = ".");
  // The same from the bytes of a file.
  static StationTable from_bytes(std::string bytes);

  bool file_found() const { return found_; }

  // The records, the end record last (one the file lacked is added).
  std::size_t size() const { return records_.size(); }
  std::size_t end_record() const { return records_.size() - 1; }
  std::string_view prefix(std::size_t i) const;

  // Record i as reading the file record by record into rec leaves it: a
  // field the file did not give (a number beyond range, the fields of a
  // record the file cut short) keeps the value read before it, and rec's own
  // where nothing was read before.
  void read(std::size_t i, PrefixRecord& rec) const;
  PrefixRecord record(std::size_t i) const;

  // The first record from index `from` on, in file order, whose prefix
  // begins with the text (the end record too); none when no record does.
  std::optional<std::size_t> first_beginning_with(std::string_view text, std::size_t from = 0) const;

  // The longest record whose prefix (of one character or more) begins the
  // call, the first in file order of equal ones; never the end record.
  std::optional<std::size_t> longest_beginning_of(std::string_view call) const;

  // True when a record's prefix is the text itself (the end record aside).
  bool is_prefix(std::string_view text) const;

  // The record of a call listed one by one (the call in capitals, without
  // its '='), as listed; none when it is not listed or its line cannot be
  // read as a record.
  std::optional<PrefixRecord> listed_call(std::string_view call) const;

 private:
  struct FromBytes {};
  explicit StationTable(FromBytes) {}
  void load();
  bool scan_prefixes();
  void index_prefixes();

  // A record: where it starts in the bytes and where its prefix lies from
  // there (a prefix beyond these bounds is read again from the record).
  struct Entry {
    std::uint32_t at = 0;
    std::uint8_t prefix_from = 0;
    std::uint8_t prefix_size = 0;
    std::uint8_t flags = 0;
  };
  void set_prefix(Entry& e, std::size_t from, std::size_t to) const;
  // The fields of a record read again from its bytes; unset: not given.
  struct Fields {
    std::optional<std::string_view> name;
    std::optional<float> lat, lon;
  };
  Fields fields(std::size_t i) const;

  // The file's bytes: mapped, or held (bytes given, or the bytes of an odd
  // file as the field reader sees them).
  struct Mapping {
    void* address = nullptr;
    std::size_t size = 0;
    Mapping() = default;
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&& other) noexcept;
    ~Mapping();
  };
  Mapping mapping_;
  std::vector<char> held_;
  std::string_view bytes_;
  bool found_ = false;
  std::vector<Entry> records_;
  std::size_t listed_from_ = 0;  // the lines after the end record
  std::size_t listed_to_ = 0;

  // The records of two characters or more, by their first two, in file
  // order; those of one character.
  static constexpr std::size_t buckets = 2048;
  static std::size_t bucket_of(std::string_view text);
  std::vector<std::uint32_t> bucket_start_;
  std::vector<std::uint32_t> bucket_records_;
  std::vector<std::uint32_t> one_character_;
  // The first record whose prefix begins with each byte; size(): none.
  std::array<std::uint32_t, 256> first_with_byte_{};
};

// The table of a folder for a program that searches again and again (muf):
// read at the first search, and again only when LATLONG has changed since
// (another file, another size or time), so that a file rewritten meanwhile is
// read anew and never through the pages of the one it replaced.
class FolderTable {
 public:
  explicit FolderTable(std::filesystem::path folder = ".") : folder_(std::move(folder)) {}
  const StationTable& current();

 private:
  std::filesystem::path folder_;
  std::optional<StationTable> table_;
  std::string identity_;  // the file, its size and its time as last read
};

}  // namespace soltraza::stations
