// How far to trust the MUF of prevision: its hours against the monthly
// medians of a full ionospheric model (VOACAP, cli/tests/reference) for ten
// circuits, as they are and after `flujo ajustar` with four observed hours.
// The figures are the ones the guide and the README quote; the test prints
// them and fails when they move away from what those pages say.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "cli/tests/cli_process.h"
#include "common/testing/temp_folder.h"

namespace soltraza::cli_test {
namespace {

struct ReferenceCircuit {
  std::string id, from, to;
  std::string from_lat, from_lon, to_lat, to_lon;  // north and east positive, as written
  int month = 0;
  std::string sunspot_number;
  std::vector<double> muf_utc;  // by UTC hour
};

std::string field(const std::string& object, const std::string& name) {
  std::smatch m;
  const std::regex shape("\"" + name + "\":\\s*(\"([^\"]*)\"|[-0-9.]+)");
  if (!std::regex_search(object, m, shape)) return {};
  return m[2].matched ? m[2].str() : m[1].str();
}

// The circuits of the reference file: objects with an "id", each with its
// "muf_utc" list.
std::vector<ReferenceCircuit> reference_circuits() {
  std::ifstream in(std::string(SOLTRAZA_SOURCE_DIR) + "/cli/tests/reference/voacap-muf.json");
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<ReferenceCircuit> circuits;
  for (std::size_t at = text.find("\"id\""); at != std::string::npos;) {
    const std::size_t next = text.find("\"id\"", at + 1);
    const std::string object = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    ReferenceCircuit c;
    c.id = field(object, "id");
    c.from = field(object, "from");
    c.to = field(object, "to");
    c.from_lat = field(object, "from_lat");
    c.from_lon = field(object, "from_lon");
    c.to_lat = field(object, "to_lat");
    c.to_lon = field(object, "to_lon");
    c.month = std::stoi(field(object, "month"));
    c.sunspot_number = field(object, "sunspot_number");
    const std::size_t list = object.find('[', object.find("\"muf_utc\""));
    const std::string values = object.substr(list + 1, object.find(']', list) - list - 1);
    for (const auto& v : fields_of(values)) c.muf_utc.push_back(std::stod(v));
    circuits.push_back(c);
    at = next;
  }
  return circuits;
}

// The middle of the month, for a monthly median.
std::string mid_month(int month) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "2026-%02d-15", month);
  return buf;
}

// The MUF of each UTC hour as prevision's CSV gives it.
std::vector<double> prevision_muf(const ReferenceCircuit& c, const std::string& activity) {
  const auto r = run_cli({"prevision", c.from_lat + "," + c.from_lon, c.to_lat + "," + c.to_lon, "--fecha",
                          mid_month(c.month), "--actividad", activity, "--csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  std::vector<double> muf(24, 0.0);
  if (lines.size() != 25) return muf;
  const auto header = fields_of(lines[0]);
  const auto column = static_cast<std::size_t>(std::find(header.begin(), header.end(), "muf") - header.begin());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = fields_of(lines[i]);
    muf.at(static_cast<std::size_t>(std::stoi(f.at(0)))) = std::stod(f.at(column));
  }
  return muf;
}

// The Wolf number `flujo ajustar` finds for the reference's MUF at the hours.
std::string fitted_wolf(const ReferenceCircuit& c, const std::vector<int>& hours) {
  std::vector<std::string> args = {
      "flujo", "ajustar", c.from_lat + "," + c.from_lon, c.to_lat + "," + c.to_lon, "--fecha", mid_month(c.month)};
  for (const int h : hours) {
    char observed[32];
    std::snprintf(observed, sizeof observed, "%02d:%.1f", h, c.muf_utc.at(static_cast<std::size_t>(h)));
    args.insert(args.end(), {"--observado", observed});
  }
  const auto r = run_cli(args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::smatch m;
  if (!std::regex_search(r.out, m, std::regex("WOLF ajustado: ([0-9]+)"))) return {};
  return m[1];
}

struct Misfit {
  double sum_squares = 0.0;
  double sum = 0.0;
  int count = 0;
  void add(const std::vector<double>& model, const std::vector<double>& reference) {
    for (std::size_t h = 0; h < 24; ++h) {
      const double e = model.at(h) - reference.at(h);
      sum_squares += e * e;
      sum += e;
      ++count;
    }
  }
  double rms() const { return std::sqrt(sum_squares / count); }
  double bias() const { return sum / count; }
};

TEST(Accuracy, TheMufAgainstTheMonthlyMediansOfVoacap) {
  const auto circuits = reference_circuits();
  ASSERT_EQ(circuits.size(), 10u);
  // Four hours spread over the day, as an operator who notes the highest
  // band heard now and then.
  const std::vector<int> observed_hours = {3, 9, 15, 21};
  Misfit as_given, fitted;
  std::printf("circuit                         R    rms    R fitted  rms\n");
  for (const auto& c : circuits) {
    SCOPED_TRACE(c.id + " " + c.from + " - " + c.to);
    ASSERT_EQ(c.muf_utc.size(), 24u);
    Misfit one, one_fitted;
    const auto muf = prevision_muf(c, c.sunspot_number);
    one.add(muf, c.muf_utc);
    as_given.add(muf, c.muf_utc);
    const std::string wolf = fitted_wolf(c, observed_hours);
    ASSERT_FALSE(wolf.empty());
    const auto muf_fitted = prevision_muf(c, wolf);
    one_fitted.add(muf_fitted, c.muf_utc);
    fitted.add(muf_fitted, c.muf_utc);
    std::printf("%-3s %-24s %4s %5.1f MHz  %4s %5.1f MHz\n", c.id.c_str(), (c.from + " - " + c.to).c_str(),
                c.sunspot_number.c_str(), one.rms(), wolf.c_str(), one_fitted.rms());
  }
  std::printf("all %d hours: %.1f MHz rms, bias %+.1f MHz; after flujo ajustar: %.1f MHz rms\n", as_given.count,
              as_given.rms(), as_given.bias(), fitted.rms());
  ::testing::Test::RecordProperty("rms_mhz", std::to_string(as_given.rms()));
  ::testing::Test::RecordProperty("bias_mhz", std::to_string(as_given.bias()));
  ::testing::Test::RecordProperty("rms_fitted_mhz", std::to_string(fitted.rms()));
  // The guide: "about 5 MHz rms, mostly below", "about 3.5 MHz after
  // flujo ajustar with a few observed hours".
  EXPECT_NEAR(as_given.rms(), 5.0, 0.5);
  EXPECT_NEAR(as_given.bias(), -1.8, 0.5);
  EXPECT_NEAR(fitted.rms(), 3.5, 0.5);
}

}  // namespace
}  // namespace soltraza::cli_test
