// Costs of the database model (binary_alloy_calphad), on the fixtures of
// tests/data/tdb:
//   LoadSystem/*          reading the TDB text and building the phases
//   PrepareAtTemperature/* one phase prepared at one temperature (functions,
//                         parameters, magnetic coefficients)
//   PhaseOnGrid/*         G, dG/dx and d2G/dx2 at 1001 compositions of a
//                         prepared phase
//   DiagramSweep/*        what a diagram of 700 temperatures at 1 K asks of
//                         the model: every phase prepared at every
//                         temperature and evaluated on a grid of 1001 points
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "platform/text_file.hpp"

namespace alloy::calphad {
namespace {

struct Fixture {
  const char* file;
  const char* a;
  const char* b;
  const char* phase;  // for the one-phase benchmarks
  double t_low;       // the sweep runs over 700 K from here
};

// Pb-Sn: three solution phases; Cu-Ni: a magnetic fcc; Al-Zn: three
// solution phases, one with Redlich-Kister terms up to order 3; Al-Zr: a
// solution and two compounds.
const Fixture FIXTURES[] = {
    {"pb_sn.tdb", "PB", "SN", "LIQUID", 300},
    {"cu_ni.tdb", "CU", "NI", "FCC_A1", 300},
    {"al_zn.tdb", "AL", "ZN", "FCC_A1", 300},
    {"al_zr.tdb", "AL", "ZR", "FCC_A1", 300},
};

std::string read_fixture(const char* name) {
  std::string text, error;
  alloy::platform::read_text_file(std::string(TDB_DATA_DIR) + "/" + name, text, error);
  return text;
}

BinarySystem load_or_skip(const Fixture& f, benchmark::State& state, const std::string& text) {
  BinarySystem s;
  std::string error;
  if (!load_binary_system(text, f.file, f.a, f.b, {}, s, error)) state.SkipWithError(error.c_str());
  return s;
}

const BinaryPhase* find(const BinarySystem& s, const char* name) {
  for (const BinaryPhase& p : s.phases) {
    if (p.name() == name) return &p;
  }
  return nullptr;
}

void LoadSystem(benchmark::State& state) {
  const Fixture& f = FIXTURES[state.range(0)];
  const std::string text = read_fixture(f.file);
  for (auto _ : state) {
    BinarySystem s = load_or_skip(f, state, text);
    benchmark::DoNotOptimize(s);
  }
  state.SetLabel(f.file);
}

void PrepareAtTemperature(benchmark::State& state) {
  const Fixture& f = FIXTURES[state.range(0)];
  const BinarySystem s = load_or_skip(f, state, read_fixture(f.file));
  const BinaryPhase* p = find(s, f.phase);
  if (p == nullptr) {
    state.SkipWithError("phase missing");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    const double t = f.t_low + (i++ % 700);
    PhaseAtTemperature at = p->at_temperature(t);
    benchmark::DoNotOptimize(at);
  }
  state.SetLabel(std::string(f.file) + " " + f.phase);
}

void PhaseOnGrid(benchmark::State& state) {
  const Fixture& f = FIXTURES[state.range(0)];
  const BinarySystem s = load_or_skip(f, state, read_fixture(f.file));
  const BinaryPhase* p = find(s, f.phase);
  if (p == nullptr) {
    state.SkipWithError("phase missing");
    return;
  }
  const PhaseAtTemperature at = p->at_temperature(f.t_low + 200);
  for (auto _ : state) {
    double sum = 0;
    for (int k = 1; k <= 1001; ++k) {
      const double x = k / 1002.0;
      const GibbsPoint g = at.at(x, 1.0 - x);
      sum += g.g + g.dg + g.d2g;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1001);
  state.SetLabel(std::string(f.file) + " " + f.phase);
}

void DiagramSweep(benchmark::State& state) {
  const Fixture& f = FIXTURES[state.range(0)];
  const BinarySystem s = load_or_skip(f, state, read_fixture(f.file));
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 700; ++i) {
      const double t = f.t_low + i;
      for (const BinaryPhase& p : s.phases) {
        const PhaseAtTemperature at = p.at_temperature(t);
        if (at.is_compound()) {
          sum += at.compound_gibbs();
          continue;
        }
        for (int k = 1; k <= 1001; ++k) {
          const double x = k / 1002.0;
          sum += at.at(x, 1.0 - x).g;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel(f.file);
  state.SetItemsProcessed(state.iterations() * 700);
}

BENCHMARK(LoadSystem)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrepareAtTemperature)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);
BENCHMARK(PhaseOnGrid)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(DiagramSweep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace alloy::calphad

BENCHMARK_MAIN();
