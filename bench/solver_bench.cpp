// Costs of the solver and the formatter.
//   NewtonPass/layered   one pass as the program computes it (model functions,
//                        invert_matrix, update)
//   NewtonPass/straight  the same arithmetic as one straight-line function
//   UnsolvedTemperature  a whole call at 300 K: 10000 passes, no solution
//   Format/*             the formatter beside snprintf("%.6f") on the same values
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/format.hpp"
#include "solver/common_tangent.hpp"
#include "straight_pass.hpp"

namespace alloy {
namespace {

const ModelParameters kSample = sample_parameters();

// Compositions visited by a real unsolved call, so the passes see the
// arithmetic the solver meets (including redraws and wild steps).
std::vector<std::pair<double, double>> visited_compositions() {
  std::vector<std::pair<double, double>> points;
  RestartRandom random;
  double x1 = START_X1, x2 = START_X2;
  for (int pass = 0; pass < 4096; ++pass) {
    points.emplace_back(x1, x2);
    newton_pass(kSample, 300.0, x1, x2);
    if (!inside_unit_interval(x1)) x1 = redrawn_composition(random);
    if (!inside_unit_interval(x2)) x2 = redrawn_composition(random);
  }
  return points;
}

// Passes are chained as in the solver: each starts where the previous one
// left the compositions (or, when that left (0, 1), at the next recorded
// point), so the benchmark pays the latency of a pass, not its throughput.
template <bool (*Pass)(const ModelParameters&, double, double&, double&)>
void NewtonPass(benchmark::State& state) {
  const auto points = visited_compositions();
  ModelParameters p = kSample;
  double t = 300.0;
  benchmark::DoNotOptimize(p);
  benchmark::DoNotOptimize(t);
  std::size_t i = 0;
  double x1 = points[0].first, x2 = points[0].second;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Pass(p, t, x1, x2));
    if (!inside_unit_interval(x1) || !inside_unit_interval(x2)) {
      i = (i + 1) & 4095;
      x1 = points[i].first;
      x2 = points[i].second;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NewtonPass<newton_pass>)->Name("NewtonPass/layered");
BENCHMARK(NewtonPass<bench::straight_pass>)->Name("NewtonPass/straight");

void UnsolvedTemperature(benchmark::State& state) {
  RestartRandom random;
  for (auto _ : state) {
    const TangentSolution s = solve_common_tangent(kSample, 300.0, random);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * MAX_SOLVER_STEPS);
}
BENCHMARK(UnsolvedTemperature)->Unit(benchmark::kMillisecond);

std::vector<double> format_values() {
  std::vector<double> values;
  std::srand(7);
  for (int i = 0; i < 1024; ++i) values.push_back((std::rand() - RAND_MAX / 2) / 97.0);
  return values;
}

void FormatFixed(benchmark::State& state) {
  const auto values = format_values();
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    append_fixed(out, values[i++ & 1023], 6);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFixed)->Name("Format/append_fixed");

void FormatSnprintf(benchmark::State& state) {
  const auto values = format_values();
  char out[64];
  std::size_t i = 0;
  for (auto _ : state) {
    std::snprintf(out, sizeof out, "%.6f", values[i++ & 1023]);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatSnprintf)->Name("Format/snprintf");

}  // namespace
}  // namespace alloy

BENCHMARK_MAIN();
