// The DX search of a prefix or a call.
#include "stations/call_search.h"

#include <array>
#include <vector>

namespace soltraza::stations {

namespace {

// What follows a call to say how it is worked, not where.
bool is_operating_suffix(std::string_view part) {
  constexpr std::array<std::string_view, 6> suffixes = {"P", "M", "MM", "AM", "QRP", "A"};
  for (const std::string_view s : suffixes)
    if (part == s) return true;
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string_view> parts_of(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t slash = text.find('/');
    const std::string_view part = text.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return parts;
}

// The call with the number of its prefix (the last run of digits) made the
// digit: W1AW and 7 give W7AW. None for a call without a digit.
std::optional<std::string> in_call_area(std::string_view call, char digit) {
  std::size_t last = call.find_last_of("0123456789");
  if (last == std::string_view::npos) return std::nullopt;
  std::size_t first = last;
  while (first > 0 && is_digit(call[first - 1])) --first;
  return std::string(call.substr(0, first)) + digit + std::string(call.substr(last + 1));
}

CallMatch one_record(std::size_t record) {
  CallMatch m;
  m.way = CallWay::record;
  m.record = record;
  return m;
}

CallMatch listed(PrefixRecord rec) {
  CallMatch m;
  m.way = CallWay::listed;
  m.listed = std::move(rec);
  return m;
}

CallMatch full_call(const StationTable& table, std::string_view call);

// A call with slashes; none when its parts say nothing (then the whole text
// is searched as it stands).
std::optional<CallMatch> portable_call(const StationTable& table, std::string_view text) {
  std::vector<std::string_view> parts = parts_of(text);
  for (std::size_t i = parts.size(); i-- > 1;)
    if (is_operating_suffix(parts[i])) parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
  if (parts.empty()) return std::nullopt;
  std::string call(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) call += "/" + std::string(parts[i]);
  if (call != text)
    if (auto rec = table.listed_call(call)) return listed(std::move(*rec));
  if (parts.size() == 1) return find_call(table, call);
  const std::string_view first = parts[0], second = parts[1];
  if (second.size() == 1 && is_digit(second[0])) {
    // CALL/digit: the call in that area of its country.
    if (const auto area = in_call_area(first, second[0]))
      if (const auto i = table.longest_beginning_of(*area)) return one_record(*i);
    return find_call(table, first);
  }
  // PREFIX/CALL or CALL/PREFIX: the shorter part is where the call is
  // worked, when a record begins it (/C, /X are no prefixes: the call).
  const bool prefix_first = first.size() <= second.size();
  const std::string_view prefix = prefix_first ? first : second;
  if (const auto i = table.longest_beginning_of(prefix)) return one_record(*i);
  return find_call(table, prefix_first ? second : first);
}

CallMatch full_call(const StationTable& table, std::string_view call) {
  if (auto rec = table.listed_call(call)) return listed(std::move(*rec));
  if (call.find('/') != std::string_view::npos)
    if (auto m = portable_call(table, call)) return std::move(*m);
  if (const auto i = table.longest_beginning_of(call)) return one_record(*i);
  // Nothing begins the text: shorter, until records begin with it.
  for (std::size_t n = call.size(); n-- > 1;) {
    const std::string_view shorter = call.substr(0, n);
    if (const auto i = table.first_beginning_with(shorter)) {
      CallMatch m;
      m.way = CallWay::shortened;
      m.text = std::string(shorter);
      m.record = *i;
      return m;
    }
  }
  return {};
}

}  // namespace

CallMatch find_call(const StationTable& table, std::string_view text) {
  if (const auto i = table.first_beginning_with(text)) {
    CallMatch m;
    m.way = CallWay::prefix;
    m.text = std::string(text);
    m.record = *i;
    return m;
  }
  return full_call(table, text);
}

DxSearch::DxSearch(const StationTable& table, std::string_view text) : table_(table), match_(find_call(table, text)) {
  if (match_.way == CallWay::prefix || match_.way == CallWay::shortened || match_.way == CallWay::record)
    next_ = match_.record;
}

bool DxSearch::next_offer(PrefixRecord& rec) {
  if (match_.way == CallWay::listed && !listed_offered_) {
    listed_offered_ = true;
    rec = *match_.listed;
    return true;
  }
  if (next_) {
    const std::size_t i = *next_;
    table_.read(i, rec);
    // The records the text begins go on in file order; one record, or the
    // end record, is the last.
    next_.reset();
    if (match_.way != CallWay::record && i != table_.end_record())
      next_ = table_.first_beginning_with(match_.text, i + 1);
    return true;
  }
  table_.read(table_.end_record(), rec);
  return false;
}

}  // namespace soltraza::stations
