#include "propagation/wolf_file.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "common/files/field_reader.h"
#include "common/files/file_names.h"
#include "common/files/file_ops.h"
#include "common/files/file_text.h"
#include "common/text/fault.h"
#include "common/text/number_text.h"

namespace soltraza::propagation {

float wolf_from_flux(float flux_sfu) {
  // The flux above the quiet-sun level, scaled by 4 x 0.00089.
  const float a = 63.75f - flux_sfu;
  const float b = a * 0.00356f;
  // The discriminant of the quadratic, 0.529984 being 0.728 squared.
  const float c = 0.529984f - b;
  if (c < 0.0f) throw Fault(ErrorNumber::illegal_function_call, "square root of a negative number");
  // The positive root: 561.7977 = 1 / 0.00178, 408.98874 = 0.728 / 0.00178.
  return std::sqrt(c) * 561.7977f - 408.98874f;
}

float flux_from_wolf(float wolf) {
  const float linear = 0.728f * wolf;
  const float square = wolf * wolf;
  const float quadratic = 0.00089f * square;
  const float flux = (linear + quadratic) + 63.75f;
  return static_cast<float>(text::round_whole(flux));
}

namespace {
// Characters 2 to 4 of a text (fewer when it is shorter).
std::string_view characters_2_to_4(std::string_view text) {
  return text.size() < 2 ? std::string_view{} : text.substr(1, 3);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

SolarActivity interpret_wolf_field(std::string_view text) {
  SolarActivity activity;
  // A flux marked by its letter: the number after it, at most three characters.
  if (!text.empty() && (text[0] == 'F' || text[0] == 'f')) {
    activity.typed_flux = text::text_to_number(characters_2_to_4(text));
    activity.flux_entered = true;
    // A flux with no Wolf number (a minus sign after the letter) leaves R as
    // it was; the sign is no digit, so the whole text decides below.
    try {
      activity.wolf = static_cast<float>(text::round_whole(wolf_from_flux(activity.typed_flux)));
    } catch (const Fault&) {
    }
  }
  // Only a digit right after the letter makes it a flux.
  if (text.size() >= 2 && !is_digit(text[1])) activity.flux_entered = false;
  // Otherwise the whole text is the Wolf number itself.
  if (!activity.flux_entered) activity.wolf = text::text_to_number(text);
  return activity;
}

float field_flux(std::string_view field1) { return text::text_to_number(characters_2_to_4(field1)); }

std::string flux_field(float flux_sfu) {
  std::string field = text::number_text(static_cast<float>(text::round_whole(flux_sfu)));
  field[0] = 'F';
  return field;
}

std::string bare_wolf_line(std::string_view field1, std::string_view date) {
  std::string line(field1);
  line += ',';
  line += date;
  line += "\r\n";
  return line;
}

std::string quoted_wolf_line(std::string_view field1, std::string_view date) {
  files::FileText out;
  out.quoted_text(field1).quoted_text(date).end_record();
  return out.bytes();
}

void write_wolf_bare(const files::WriterLock&, const std::filesystem::path& dir, std::string_view field1,
                     std::string_view date) {
  files::replace_file(files::resolve_for_write(dir, wolf_file_name), bare_wolf_line(field1, date));
}

void write_wolf_quoted(const files::WriterLock&, const std::filesystem::path& dir, std::string_view field1,
                       std::string_view date) {
  files::replace_file(files::resolve_for_write(dir, wolf_file_name), quoted_wolf_line(field1, date));
}

WolfFields read_wolf_fields(const std::filesystem::path& dir) {
  auto reader = files::open_field_reader(dir, wolf_file_name);
  WolfFields fields;
  fields.field1 = reader.read_text();
  // A hand-made line may hold field 1 alone: the date then stays empty.
  try {
    fields.date = reader.read_text();
  } catch (const Fault&) {
  }
  return fields;
}

std::string read_wolf_field1(const std::filesystem::path& dir) {
  auto reader = files::open_field_reader(dir, wolf_file_name);
  return reader.read_text();
}

}  // namespace soltraza::propagation

namespace soltraza::propagation {

namespace {

// The day of a date text mm-dd-yyyy of the calendar, exactly; none for any other text.
std::optional<std::chrono::sys_days> suite_date(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 3, 6}, lengths[3] = {2, 2, 4};
  for (int k = 0; k < 3; ++k) {
    for (std::size_t i = starts[k]; i < starts[k] + lengths[k]; ++i) {
      if (!is_digit(text[i])) return std::nullopt;
      parts[k] = parts[k] * 10 + (text[i] - '0');
    }
  }
  const std::chrono::year_month_day day{std::chrono::year(parts[2]),
                                        std::chrono::month(static_cast<unsigned>(parts[0])),
                                        std::chrono::day(static_cast<unsigned>(parts[1]))};
  if (!day.ok()) return std::nullopt;
  return std::chrono::sys_days(day);
}

std::string suite_date_text(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

}  // namespace

std::optional<WolfAge> wolf_age(const std::filesystem::path& dir, std::chrono::sys_days today) {
  std::optional<std::filesystem::path> path;
  WolfFields fields;
  try {
    path = files::find_file(dir, wolf_file_name);
    if (!path) return std::nullopt;
    fields = read_wolf_fields(dir);
  } catch (const Fault&) {
    return std::nullopt;
  }
  WolfAge age;
  std::optional<std::chrono::sys_days> since = suite_date(fields.date);
  age.from_field = since.has_value();
  if (!since) {
    // A date written otherwise (or none): the day the file last changed.
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return std::nullopt;
    since = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::from_time_t(info.st_mtime));
  }
  age.days = static_cast<long>((today - *since).count());
  age.since = suite_date_text(*since);
  return age;
}

}  // namespace soltraza::propagation
