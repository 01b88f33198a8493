#pragma once
// The query of an address ("desde=EA4&hasta=W2&largo") as the API takes it:
// each parameter named once, from the endpoint's own list, its value decoded
// from the address's percent form and checked to be short, printable UTF-8.
// Anything else is a BadParameter naming the parameter, which the API answers
// with status 400.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soltraza::web {

inline constexpr std::size_t max_query_bytes = 2048;
inline constexpr std::size_t max_parameters = 16;
inline constexpr std::size_t max_value_bytes = 256;

// A parameter the request cannot be answered with; the message is one
// Spanish line that names it.
struct BadParameter : std::runtime_error {
  BadParameter(std::string name, const std::string& message)
      : std::runtime_error(message), parameter(std::move(name)) {}
  std::string parameter;  // as given (decoded), cut to a readable length
};

class Query {
 public:
  // The value of a parameter given once; nullopt when it was not given.
  std::optional<std::string_view> value(std::string_view name) const;
  // A parameter that is a switch: absent, or present with no value, 1, 0,
  // si, no, true or false. Any other value is a BadParameter.
  bool flag(std::string_view name) const;
  // The value of a parameter the endpoint cannot do without.
  std::string_view required(std::string_view name) const;

  const std::vector<std::pair<std::string, std::string>>& parameters() const { return parameters_; }

 private:
  friend Query parse_query(std::string_view raw, std::initializer_list<std::string_view> names);
  std::vector<std::pair<std::string, std::string>> parameters_;
};

// Parses the part of an address after "?" (without it). names are the
// parameters the endpoint takes.
Query parse_query(std::string_view raw, std::initializer_list<std::string_view> names);

// A text from a request made safe to repeat in a message: control and
// invalid bytes as "?", at most 40 characters.
std::string shown_text(std::string_view text);

}  // namespace soltraza::web
