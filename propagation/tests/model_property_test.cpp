// Both models over random finite inputs, from the everyday to the far end of
// single precision (+-1e30, the largest float, the smallest, the edges of
// the globe and of the calendar): each case ends within the budget, fails
// only by a Fault of the error rule, and gives numbers, never an infinity or
// a NaN. The sanitizer build runs the same cases for undefined behaviour.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "common/text/fault.h"
#include "propagation/cell_muf.h"
#include "propagation/circuit_prediction.h"

namespace soltraza::propagation {
namespace {

// A value of the kind that finds faults: everyday ones in [-low, high], the
// edges given, and the far ends of single precision.
class Values {
 public:
  explicit Values(unsigned seed) : random_(seed) {}

  float pick(float low, float high, std::initializer_list<float> edges) {
    switch (std::uniform_int_distribution<int>(0, 9)(random_)) {
      case 0:
      case 1:
      case 2:
      case 3: return std::uniform_real_distribution<float>(low, high)(random_);
      case 4:
      case 5: {
        const auto at = std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(random_);
        return *(edges.begin() + at);
      }
      case 6: {
        static constexpr std::array<float, 10> far = {1e30f,  -1e30f,  3.4028235e38f, -3.4028235e38f, 1.1754944e-38f,
                                                      1e-45f, -1e-45f, 5e9f,          -5e9f,          2147483648.0f};
        return far[std::uniform_int_distribution<std::size_t>(0, far.size() - 1)(random_)];
      }
      default: {
        // Any magnitude from 1e-38 to 1e38, either sign.
        const float exponent = std::uniform_real_distribution<float>(-38.0f, 38.0f)(random_);
        const float sign = std::uniform_int_distribution<int>(0, 1)(random_) ? 1.0f : -1.0f;
        return sign * std::pow(10.0f, exponent);
      }
    }
  }

 private:
  std::mt19937 random_;
};

// Runs the cases in a child process that has the budget (seconds of its own
// clock) to finish them: a case that does not end is a failure, not a hang
// of the test. A failed property is printed by the child and fails the test.
void within_budget(unsigned seconds, const std::function<std::string()>& cases) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(seconds);
    const std::string failed = cases();
    if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
    std::fflush(nullptr);
    ::_exit(failed.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "a case did not end within the budget";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (see the output)";
}

bool finite(float x) { return std::isfinite(x); }

std::string describe(const CircuitInputs& in) {
  char text[256];
  std::snprintf(text, sizeof text, "local %g %g dx %g %g month %g day %g wolf %g path %s", in.lat_local_deg,
                in.lon_local_deg, in.lat_dx_deg, in.lon_dx_deg, in.month, in.day, in.wolf,
                in.path == Path::long_path ? "long" : "short");
  return text;
}

TEST(ModelProperties, TheCircuitModelEndsAndGivesNumbersForAnyFiniteInputs) {
  within_budget(240, [] {
    Values v(20261225);
    long faults = 0;
    CircuitCarry carry;
    for (int n = 0; n < 20000; ++n) {
      CircuitInputs in;
      in.lat_local_deg = v.pick(-90.0f, 90.0f, {90.0f, -90.0f, 89.0f, -89.0f, 0.0f});
      in.lon_local_deg = v.pick(-180.0f, 180.0f, {180.0f, -180.0f, 0.0f, 179.99f, -0.01f});
      in.lat_dx_deg = v.pick(-90.0f, 90.0f, {90.0f, -90.0f, 0.0f, in.lat_local_deg, -in.lat_local_deg});
      in.lon_dx_deg = v.pick(-180.0f, 180.0f, {180.0f, -180.0f, in.lon_local_deg, -in.lon_local_deg});
      in.month = v.pick(1.0f, 12.0f, {0.0f, 1.0f, 12.0f, 12.5f, 13.0f, -1.0f});
      in.day = v.pick(1.0f, 31.0f, {0.0f, 1.0f, 31.0f, 32.0f});
      in.wolf = v.pick(0.0f, 300.0f, {0.0f, 0.001f, 250.0f, 1000.0f});
      in.path = n % 3 == 0 ? Path::long_path : Path::short_path;
      try {
        // Each prediction goes on from the working values of the last, as in a run.
        const CircuitPrediction p = predict_circuit(in, carry);
        carry = p.carry();
        for (std::size_t h = 0; h < p.hours.muf.size(); ++h) {
          if (!finite(p.hours.muf[h]) || !finite(p.hours.fot[h]) || !finite(p.hours.luf[h]))
            return "hour " + std::to_string(h) + " not a number: " + describe(in);
        }
        for (std::size_t c = 0; c < p.chart.muf.size(); ++c) {
          if (!finite(p.chart.muf[c]) || !finite(p.chart.fot[c]) || !finite(p.chart.luf[c]))
            return "chart column " + std::to_string(c) + " not a number: " + describe(in);
        }
        if (p.local_hour_shift < 0 || p.local_hour_shift > 23 || p.dx_hour_shift < 0 || p.dx_hour_shift > 23)
          return "hour shift out of range: " + describe(in);
        if (p.distance_km < 0 || p.distance_km > 40100 || p.f_hops < 1 || p.f_hops > 12)
          return "distance or hops out of range: " + describe(in);
      } catch (const Fault&) {
        ++faults;  // the statement is skipped by the error rule
      }
    }
    (void)faults;
    return std::string();
  });
}

TEST(ModelProperties, TheCellModelEndsAndGivesANumberForAnyFiniteInputs) {
  within_budget(240, [] {
    Values v(1994);
    CellMufState state;
    for (int n = 0; n < 100000; ++n) {
      CellQuery q;
      q.lat_station_deg = v.pick(-90.0f, 90.0f, {90.0f, -90.0f, 0.0f});
      q.lon_station_deg = v.pick(-180.0f, 180.0f, {180.0f, -180.0f, 0.001f, 0.0f});
      q.lat_cell_deg = v.pick(-90.0f, 90.0f, {q.lat_station_deg, -q.lat_station_deg, 90.0f});
      q.lon_cell_deg = v.pick(-180.0f, 180.0f, {q.lon_station_deg, q.lon_station_deg - 180.0f, -180.0f});
      q.month = v.pick(1.0f, 12.0f, {0.0f, 12.0f, 13.0f});
      q.day = v.pick(1.0f, 31.0f, {0.0f, 31.0f});
      q.local_time_h = v.pick(0.0f, 24.0f, {0.0f, 23.999f, 24.0f, 12.0f});
      q.wolf = v.pick(0.0f, 300.0f, {0.0f, 1000.0f});
      q.path = n % 4 == 0 ? Path::long_path : Path::short_path;
      float value = 0.0f;
      bool thrown = false;
      try {
        value = cell_muf(state, q);  // never throws
      } catch (const Fault&) {
        thrown = true;
      }
      if (thrown || !finite(value) || value < 0.0f) {
        char text[256];
        std::snprintf(text, sizeof text, "cell value %g%s: station %g %g cell %g %g month %g day %g time %g wolf %g",
                      value, thrown ? " (a Fault)" : "", q.lat_station_deg, q.lon_station_deg, q.lat_cell_deg,
                      q.lon_cell_deg, q.month, q.day, q.local_time_h, q.wolf);
        return std::string(text);
      }
    }
    return std::string();
  });
}

}  // namespace
}  // namespace soltraza::propagation
