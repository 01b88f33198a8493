// Records the libm calls of the 300 cells of one map, as the cell model of
// the library makes them: linked with --wrap for each libm function the model
// calls, so every call passes here, is written down with its arguments (as
// hexadecimal floats, exactly) and goes on to libm. The map runs twice and
// the second run is kept, since the model carries values from cell to cell
// and from one map to the next. Writes PREFIX-1.txt (short path) and
// PREFIX-2.txt (long path). Usage: cell_muf_libm_recorder PREFIX
#include <cstdio>
#include <string>
#include <vector>

#include "propagation/benchmarks/cell_muf_map.h"

namespace {
std::FILE* out = nullptr;  // the calls are written while it is set

void note(const char* name, float a, float b = 0.0f) {
  if (out != nullptr) std::fprintf(out, "%s %a %a\n", name, static_cast<double>(a), static_cast<double>(b));
}
}  // namespace

extern "C" {
float __real_sinf(float);
float __real_cosf(float);
float __real_tanf(float);
float __real_atanf(float);
float __real_expf(float);
float __real_sqrtf(float);
float __real_powf(float, float);
void __real_sincosf(float, float*, float*);

float __wrap_sinf(float x) { return note("sinf", x), __real_sinf(x); }
float __wrap_cosf(float x) { return note("cosf", x), __real_cosf(x); }
float __wrap_tanf(float x) { return note("tanf", x), __real_tanf(x); }
float __wrap_atanf(float x) { return note("atanf", x), __real_atanf(x); }
float __wrap_expf(float x) { return note("expf", x), __real_expf(x); }
float __wrap_sqrtf(float x) { return note("sqrtf", x), __real_sqrtf(x); }
float __wrap_powf(float x, float y) { return note("powf", x, y), __real_powf(x, y); }
void __wrap_sincosf(float x, float* s, float* c) {
  note("sincosf", x);
  __real_sincosf(x, s, c);
}
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cell_muf_libm_recorder PREFIX\n");
    return 2;
  }
  for (const int path : {1, 2}) {
    const auto queries = soltraza::propagation::cell_muf_map_queries(static_cast<float>(path));
    soltraza::propagation::CellMufState state;
    soltraza::propagation::cell_muf_map(state, queries);
    const std::string name = std::string(argv[1]) + "-" + std::to_string(path) + ".txt";
    out = std::fopen(name.c_str(), "w");
    if (out == nullptr) {
      std::perror(name.c_str());
      return 1;
    }
    soltraza::propagation::cell_muf_map(state, queries);
    std::fclose(out);
    out = nullptr;
    // The same cells together: the same calls, in another order.
    std::vector<float> values;
    soltraza::propagation::CellMufState together;
    soltraza::propagation::cell_muf_map_in_step(together, queries, values);
    const std::string in_step = std::string(argv[1]) + "-" + std::to_string(path) + "-in-step.txt";
    out = std::fopen(in_step.c_str(), "w");
    if (out == nullptr) {
      std::perror(in_step.c_str());
      return 1;
    }
    soltraza::propagation::cell_muf_map_in_step(together, queries, values);
    std::fclose(out);
    out = nullptr;
  }
  return 0;
}
