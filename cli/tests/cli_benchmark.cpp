// What a script waits for: one `soltraza prevision` as a whole process, a
// month of days ahead, the table of `soltraza ahora`, the batch in circuits per second (the process reading
// a file of circuits, and the work of one circuit alone), one
// `soltraza mapa --png` and one of the map around the station.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/circuit_report.h"
#include "cli/commands.h"
#include "cli/compute.h"
#include "propagation/circuit_prediction.h"

namespace {

namespace fs = std::filesystem;

const std::string program = std::string(SOLTRAZA_BIN_DIR) + "/soltraza-cli";
const std::string data = std::string(SOLTRAZA_SOURCE_DIR) + "/data";

// Runs the program with its output to /dev/null; the status.
int run(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    ::setenv("SOLTRAZA_DATA_DIR", data.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One circuit by a call and a prefix of the supplied LATLONG (0), the same
// by coordinates (1), and by a listed call and a portable one (2).
void BM_PrevisionProcess(benchmark::State& state) {
  const std::vector<std::string> common = {"--fecha", "2026-12-15", "--actividad", "100", "--csv"};
  const std::vector<std::vector<std::string>> stations = {
      {"EA4ABC", "W2"}, {"40.4,-3.7", "40.7,-74"}, {"KC4USV", "W1AW/7"}};
  std::vector<std::string> args = {"prevision"};
  for (const auto& s : stations[static_cast<std::size_t>(state.range(0))]) args.push_back(s);
  args.insert(args.end(), common.begin(), common.end());
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("prevision failed");
}
BENCHMARK(BM_PrevisionProcess)->DenseRange(0, 2)->ArgNames({"forma"})->Unit(benchmark::kMillisecond)->UseRealTime();

// A month ahead at each day's peak: 31 forecasts of the circuit.
void BM_PrevisionDias31Process(benchmark::State& state) {
  const std::vector<std::string> args = {
      "prevision", "EA4ABC", "JA1",         "--fecha", "2026-12-15",
      "--dias",    "31",     "--actividad", "100",     state.range(0) ? "--json" : "--csv"};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("prevision --dias failed");
}
BENCHMARK(BM_PrevisionDias31Process)->Arg(0)->Arg(1)->ArgNames({"json"})->Unit(benchmark::kMillisecond)->UseRealTime();

// What is open now from the station of QTH.DAT: every entity and call area
// of ENTIDADES, by both paths, for one hour.
void BM_AhoraProcess(benchmark::State& state) {
  const std::vector<std::string> args = {"ahora", "-", "--fecha", "2026-12-15", "--hora", "15", "--actividad", "100"};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("ahora failed");
}
BENCHMARK(BM_AhoraProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MapaPngProcess(benchmark::State& state) {
  const std::string out = (fs::temp_directory_path() / ("mapa-bench-" + std::to_string(::getpid()) + ".png")).string();
  const std::vector<std::string> args = {"mapa", "EA4ABC",      "--fecha", "2026-12-21", "--hora",
                                         "10",   "--actividad", "F150",    "--png",      out};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("mapa failed");
  fs::remove(out);
}
BENCHMARK(BM_MapaPngProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The map around the station: its 2810 cells, the coastlines and the picture.
void BM_MapaAzimutalPngProcess(benchmark::State& state) {
  const std::string out =
      (fs::temp_directory_path() / ("azimutal-bench-" + std::to_string(::getpid()) + ".png")).string();
  std::vector<std::string> args = {"mapa",        "EA4ABC", "--azimutal", "--fecha", "2026-12-21", "--hora", "10",
                                   "--actividad", "F150",   "--hasta",    "VK2",     "--png",      out};
  if (state.range(0)) args.push_back("--color");
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("mapa --azimutal failed");
  fs::remove(out);
}
BENCHMARK(BM_MapaAzimutalPngProcess)->Arg(0)->Arg(1)->ArgNames({"color"})->Unit(benchmark::kMillisecond)->UseRealTime();

// Random circuits anywhere on the earth (but the poles): degrees north and
// east positive, as a batch line gives them, to two decimals.
struct RandomCircuit {
  float from_lat, from_lon, to_lat, to_lon;
  bool long_path;
};

std::vector<RandomCircuit> random_circuits(int n) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> lat(-80.0, 80.0), lon(-180.0, 180.0);
  const auto two_decimals = [](double v) { return static_cast<float>(std::round(v * 100.0) / 100.0); };
  std::vector<RandomCircuit> out;
  for (int i = 0; i < n; ++i) {
    RandomCircuit c{};
    c.from_lat = two_decimals(lat(random));
    c.from_lon = two_decimals(lon(random));
    c.to_lat = two_decimals(lat(random));
    c.to_lon = two_decimals(lon(random));
    c.long_path = i % 4 == 3;
    out.push_back(c);
  }
  return out;
}

// The same circuits, a line each.
std::string batch_lines(int n) {
  std::string lines;
  char buf[96];
  for (const RandomCircuit& c : random_circuits(n)) {
    std::snprintf(buf, sizeof buf, "%.2f,%.2f %.2f,%.2f%s\n", static_cast<double>(c.from_lat),
                  static_cast<double>(c.from_lon), static_cast<double>(c.to_lat), static_cast<double>(c.to_lon),
                  c.long_path ? " --largo" : "");
    lines += buf;
  }
  return lines;
}

constexpr int in_process_circuits = 20000;

// The model alone on the circuits of the batch below: what a batch circuit
// costs at the least.
void BM_PredictCircuit(benchmark::State& state) {
  const auto circuits = random_circuits(in_process_circuits);
  std::size_t i = 0;
  for (auto _ : state) {
    const RandomCircuit& c = circuits[i];
    i = i + 1 == circuits.size() ? 0 : i + 1;
    soltraza::propagation::CircuitInputs in;
    in.lat_local_deg = c.from_lat;
    in.lon_local_deg = -c.from_lon;
    in.lat_dx_deg = c.to_lat;
    in.lon_dx_deg = -c.to_lon;
    in.month = 12.0f;
    in.day = 15.0f;
    in.wolf = 100.0f;
    in.path = c.long_path ? soltraza::propagation::Path::long_path : soltraza::propagation::Path::short_path;
    benchmark::DoNotOptimize(soltraza::propagation::predict_circuit(in));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PredictCircuit);

// The batch in this process, file in and CSV (0) or JSON (1) out to
// /dev/null: a circuit of it against one of the model alone above.
void BM_BatchInProcess(benchmark::State& state) {
  const std::string file = (fs::temp_directory_path() / ("lote-bench-" + std::to_string(::getpid()))).string();
  std::ofstream(file) << batch_lines(in_process_circuits);
  ::setenv("SOLTRAZA_DATA_DIR", data.c_str(), 1);
  const std::vector<std::string> args = {"--lote",     file,          "--fecha",
                                         "2026-12-15", "--actividad", "100",
                                         "--salida",   "/dev/null",   state.range(0) == 0 ? "--csv" : "--json"};
  for (auto _ : state)
    if (soltraza::cli::prevision_command(args) != 0) state.SkipWithError("batch failed");
  state.SetItemsProcessed(state.iterations() * in_process_circuits);
  fs::remove(file);
}
BENCHMARK(BM_BatchInProcess)->Arg(0)->Arg(1)->ArgNames({"json"})->Unit(benchmark::kMillisecond);

// The batch as a user runs it: a file of circuits in, CSV out.
void BM_BatchProcess(benchmark::State& state) {
  const int circuits = 50000;
  const std::string file = (fs::temp_directory_path() / ("lote-bench-" + std::to_string(::getpid()))).string();
  std::ofstream(file) << batch_lines(circuits);
  const std::vector<std::string> args = {"prevision",  "--lote",      file,  "--fecha",
                                         "2026-12-15", "--actividad", "100", state.range(0) == 0 ? "--csv" : "--json"};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("batch failed");
  state.SetItemsProcessed(state.iterations() * circuits);
  fs::remove(file);
}
BENCHMARK(BM_BatchProcess)->Arg(0)->Arg(1)->ArgNames({"json"})->Unit(benchmark::kMillisecond)->UseRealTime();

// One circuit of the batch without the process: the model and its CSV rows.
void BM_CircuitCsv(benchmark::State& state) {
  using namespace soltraza::cli;
  Station from, to;
  from.lat_deg = 40.4f;
  from.lon_deg = 3.7f;
  to.lat_deg = 40.7f;
  to.lon_deg = 74.0f;
  Activity activity;
  activity.wolf = 100.0f;
  const Date date{2026, 12, 15};
  std::string out;
  float lon = 74.0f;
  for (auto _ : state) {
    to.lon_deg = lon;
    lon = lon > 179.0f ? -179.0f : lon + 1.0f;
    append_csv_rows(out, compute_report(from, to, date, activity, false), {});
    if (out.size() > (1 << 20)) out.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CircuitCsv);

}  // namespace
