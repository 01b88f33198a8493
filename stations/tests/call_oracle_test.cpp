// Every call of the super check partial file (MASTER.SCP) searched in the
// supplied LATLONG, against the country that the DXCC country file (cty.dat,
// both of Debian's hamradio-files) gives it by its own rules, read here from
// the country file itself:
//   - an alias that starts with '=' is a whole call and must match exactly;
//   - any other alias is a prefix: the longest alias that begins the call
//     gives its entity;
//   - the zone and place overrides after an alias, (#) [#] <#/#> {aa} ~#~,
//     are not part of it;
// and the portable forms by the contest rules that loggers follow: the
// designators /P /M /MM /AM /QRP /A are not prefixes; CALL/digit is the call's
// prefix with that digit (N8BJQ/1 is N1); of PREFIX/CALL and CALL/PREFIX the
// shorter part is the prefix the call is worked from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "stations/call_search.h"
#include "stations/station_table.h"

namespace soltraza {
namespace {

namespace fs = std::filesystem;

const fs::path country_files = "/usr/share/hamradio-files";
const fs::path supplied_dir = fs::path(SOLTRAZA_SOURCE_DIR) / "data";

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string trimmed(const std::string& t) {
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
}

std::string capitals(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return t;
}

// The country file's entities (by their primary prefix), prefixes and whole calls.
class CountryFile {
 public:
  explicit CountryFile(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find(';', start), text.size());
      entity(text.substr(start, end - start));
      start = end + 1;
    }
  }

  // The entity of a call by the country file's rules; empty when none.
  std::string of_call(const std::string& call) const {
    if (const auto it = calls_.find(call); it != calls_.end()) return it->second;
    if (call.find('/') != std::string::npos) return of_portable(call);
    return of_prefix(call);
  }

  // The entity of the longest prefix that begins the text.
  std::string of_prefix(const std::string& text) const {
    for (std::size_t n = text.size(); n > 0; --n)
      if (const auto it = prefixes_.find(text.substr(0, n)); it != prefixes_.end()) return it->second;
    return "";
  }

  // The entity a record of LATLONG stands for: a listed call's, or that of
  // its prefix (a call area, W2, is the entity of the longest prefix that
  // begins it; an entity known only by its primary prefix, VP8/G, that one).
  std::string of_record(const std::string& prefix, bool listed) const {
    if (listed) return calls_.count(prefix) ? calls_.at(prefix) : "";
    if (const auto it = primaries_.find(prefix); it != primaries_.end()) return it->second;
    return of_prefix(prefix);
  }

 private:
  void entity(const std::string& block) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int i = 0; i < 8; ++i) {
      const std::size_t colon = block.find(':', start);
      if (colon == std::string::npos) return;
      fields.push_back(trimmed(block.substr(start, colon - start)));
      start = colon + 1;
    }
    std::string primary = fields[7];
    if (!primary.empty() && primary[0] == '*') primary.erase(0, 1);
    primary = capitals(primary);
    primaries_.emplace(primary, primary);
    std::stringstream aliases(block.substr(start));
    for (std::string alias; std::getline(aliases, alias, ',');) {
      alias = trimmed(alias);
      // The overrides that may follow an alias are not part of it.
      alias = alias.substr(0, alias.find_first_of("([<{~"));
      if (alias.empty()) continue;
      // The first entity that lists a prefix or a call keeps it.
      if (alias[0] == '=')
        calls_.emplace(capitals(alias.substr(1)), primary);
      else
        prefixes_.emplace(capitals(alias), primary);
    }
  }

  std::string of_portable(const std::string& call) const {
    std::vector<std::string> parts;
    std::stringstream in(call);
    for (std::string part; std::getline(in, part, '/');)
      if (!part.empty()) parts.push_back(part);
    // How a call is worked is no prefix.
    for (std::size_t i = parts.size(); i-- > 1;)
      if (parts[i] == "P" || parts[i] == "M" || parts[i] == "MM" || parts[i] == "AM" || parts[i] == "QRP" ||
          parts[i] == "A")
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    if (parts.empty()) return "";
    std::string rest = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) rest += "/" + parts[i];
    if (rest != call) {
      if (const auto it = calls_.find(rest); it != calls_.end()) return it->second;
    }
    if (parts.size() == 1) return of_call(parts[0]);
    const std::string &first = parts[0], &second = parts[1];
    if (second.size() == 1 && second[0] >= '0' && second[0] <= '9') {
      // The call's prefix, to its digits, with the digit given: N8BJQ/1 is N1.
      const std::size_t last = first.find_last_of("0123456789");
      if (last == std::string::npos) return of_call(first);
      std::size_t digits = last;
      while (digits > 0 && first[digits - 1] >= '0' && first[digits - 1] <= '9') --digits;
      return of_prefix(first.substr(0, digits) + second);
    }
    const bool prefix_first = first.size() <= second.size();
    const std::string found = of_prefix(prefix_first ? first : second);
    return found.empty() ? of_call(prefix_first ? second : first) : found;
  }

  std::map<std::string, std::string> prefixes_, calls_, primaries_;
};

TEST(CallsOfMasterScp, TheSearchFindsTheEntityTheCountryFileGivesEachCall) {
  if (!fs::exists(country_files / "cty.dat") || !fs::exists(country_files / "MASTER.SCP"))
    GTEST_SKIP() << "no hamradio-files package";
  const CountryFile country(file_text(country_files / "cty.dat"));
  const stations::StationTable table(supplied_dir);
  std::stringstream scp(file_text(country_files / "MASTER.SCP"));
  std::size_t calls = 0;
  std::vector<std::string> differ;
  for (std::string line; std::getline(scp, line);) {
    const std::string call = capitals(trimmed(line));
    if (call.empty() || call[0] == '#') continue;
    ++calls;
    const std::string expected = country.of_call(call);
    const stations::CallMatch m = stations::find_call(table, call);
    std::string found;
    std::string record;
    if (m.way == stations::CallWay::listed) {
      record = "=" + m.listed->prefix;
      found = country.of_record(m.listed->prefix, true);
    } else if (m.way != stations::CallWay::none) {
      record = std::string(table.prefix(m.record));
      found = country.of_record(record, false);
    }
    if (found != expected) differ.push_back(call + " " + record + " " + found + " (" + expected + ")");
  }
  ASSERT_GT(calls, 80000u);
  // The calls where they part, for a reader, beside the test: call, record,
  // its entity, (the country file's).
  std::ofstream("calls-of-master-scp-that-differ.txt") << [&] {
    std::string all;
    for (const auto& d : differ) all += d + "\n";
    return all;
  }();
  EXPECT_LE(differ.size() * 1000, calls) << differ.size() << " of " << calls << " differ, the first: " << differ[0];
  std::cout << differ.size() << " of " << calls << " calls differ\n";
}

}  // namespace
}  // namespace soltraza
