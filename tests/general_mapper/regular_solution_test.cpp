// The general mapper on the regular-solution model, whose diagram the
// analytic mapper of binary-alloy-diagram gives exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "general_mapper/hull_map.hpp"
#include "diagram_records/events.hpp"
#include "general_mapper/test_models.hpp"
#include "model/model.hpp"
#include "model/regular_solution.hpp"
#include "regular_mapper/phase_map.hpp"

namespace {

using namespace alloy;

ModelParameters parameters(const std::array<double, PARAMETER_COUNT>& values) {
  ModelParameters p;
  const auto slots = parameter_slots(p);
  for (int i = 0; i < PARAMETER_COUNT; ++i) *slots[i] = values[i];
  return p;
}

// Both mappers at one temperature, the general one on the regular solution as
// a binary model: the same fields, phases and compositions.
void expect_same_map(const ModelParameters& p, double t, double tolerance = 1e-10) {
  SCOPED_TRACE("T = " + std::to_string(t));
  const TemperatureMap exact = regular_mapper::analytic_temperature_map(p, t);
  const RegularSolutionModel model(p);
  const TemperatureMap general = general_mapper::map_temperature(model, t);
  ASSERT_EQ(general.fields.size(), exact.fields.size());
  if (exact.fields.empty()) {
    EXPECT_EQ(general.single_phase, exact.single_phase);
  }
  for (std::size_t k = 0; k < exact.fields.size(); ++k) {
    const auto& e = exact.fields[k];
    const auto& g = general.fields[k];
    EXPECT_EQ(g.left_phase, e.left_phase) << k;
    EXPECT_EQ(g.right_phase, e.right_phase) << k;
    EXPECT_NEAR(g.left.x, e.left.x, tolerance) << k;
    EXPECT_NEAR(g.right.x, e.right.x, tolerance) << k;
  }
}

const ModelParameters EUTECTIC = parameters({20000, 0, 0, 0, 0, 0, 9800, -5, 9800, -5});
const ModelParameters MONOTECTIC = parameters({20000, 0, 0, 0, 0, 0, 10000, -10, 20000, 0});
const ModelParameters CONGRUENT = parameters({0, -8000, 0, 0, 0, 0, 1000, 1, 1000, 1});

TEST(RegularSolution, SameMapsAsTheAnalyticMapper) {
  for (double t : {800.0, 800.5, 900.0, 1000.0, 1200.0, 1499.5, 1500.0})
    expect_same_map(sample_parameters(), t);
  for (double t : {900.0, 1000.0, 1000.5, 1001.0, 1100.0, 1202.0}) expect_same_map(EUTECTIC, t);
  for (double t : {990.0, 1000.5, 1020.0, 1040.0}) expect_same_map(MONOTECTIC, t);
  for (double t : {900.0, 999.0, 1001.0}) expect_same_map(CONGRUENT, t);
}

TEST(RegularSolution, RandomParameterSets) {
  std::mt19937_64 random(20240606);
  std::uniform_real_distribution<double> interaction(-10000.0, 40000.0);
  std::uniform_real_distribution<double> g0(-4000.0, 4000.0);
  std::uniform_real_distribution<double> g1(-8.0, 8.0);
  std::uniform_real_distribution<double> temperature(200.0, 2500.0);
  for (int trial = 0; trial < 600; ++trial) {
    const ModelParameters p =
        parameters({interaction(random), interaction(random), g0(random), g1(random), g0(random),
                    g1(random), g0(random), g1(random), g0(random), g1(random)});
    SCOPED_TRACE("trial " + std::to_string(trial));
    expect_same_map(p, temperature(random), 1e-10);
  }
}

}  // namespace

namespace {

// Whole diagrams: every row the same, and the same events (the same records,
// kinds named alike) at the same temperatures.
struct DiagramCase {
  const char* name;
  ModelParameters p;
  double from, to, step;
};

// The invariants of the regular solution are named by one rule
// (three_phase_kind) in both mappers: with either phase the liquid or
// neither, the analytic mapper's kinds are the ones the general mapper finds
// on its own hull.  The classroom page's textbook cases are among the
// sets (beta their liquid).
TEST(RegularSolution, SameDiagramsAndEvents) {
  const ModelParameters gap = parameters({20000, 0, 0, 0, 0, 0, 1e5, 0, 1e5, 0});
  const ModelParameters lens = parameters({0, 0, 0, 0, 0, 0, 24000, -20, 32000, -20});
  const ModelParameters peritectic = parameters({12000, 0, 0, 0, 0, 0, 20000, -10, 6000, -10});
  const ModelParameters liquid_gap = parameters({20000, 24000, 0, 0, 0, 0, 14000, -10, 8000, -10});
  const ModelParameters minimum = parameters({0, -12000, 0, 0, 0, 0, 12000, -10, 12000, -10});
  // Pure A and pure B both change from alpha to beta at 1000 K: two events
  // at one temperature.
  const ModelParameters both_ends = parameters({900, 1500, 0, 0, 0, 0, 10000, -10, 15000, -15});
  std::vector<DiagramCase> cases;
  for (const std::optional<Phase> liquid : {std::optional<Phase>(), std::optional(Phase::alpha), std::optional(Phase::beta)}) {
    for (DiagramCase c : {DiagramCase{"sample", sample_parameters(), 790, 1510, 2.5},
                          DiagramCase{"gap", gap, 1100, 1300, 0.5},
                          DiagramCase{"eutectic", EUTECTIC, 900, 1300, 0.5},
                          DiagramCase{"monotectic", MONOTECTIC, 990, 1060, 1},
                          DiagramCase{"congruent", CONGRUENT, 995, 1005, 1},
                          DiagramCase{"lens", lens, 1000, 1800, 2},
                          DiagramCase{"peritectic", peritectic, 400, 2100, 2},
                          DiagramCase{"liquid gap", liquid_gap, 600, 1600, 2},
                          DiagramCase{"minimum", minimum, 850, 1000, 1},
                          DiagramCase{"both ends at once", both_ends, 990.5, 1010.5, 1}}) {
      c.p.liquid = liquid;
      cases.push_back(c);
    }
  }
  std::map<std::string, int> named;
  for (const DiagramCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.p.liquid ? std::string(", liquid ") + std::string(phase_name(*c.p.liquid)) : ""));
    TemperatureRange range;
    ASSERT_EQ(make_temperature_range(c.from, c.to, c.step, range), RangeFault::none);
    const PhaseDiagram exact = regular_mapper::analytic_phase_diagram(c.p, range);
    const RegularSolutionModel model(c.p);
    const PhaseDiagram general = general_mapper::map_phase_diagram(model, range, 2);
    ASSERT_EQ(general.rows.size(), exact.rows.size());
    for (std::size_t i = 0; i < exact.rows.size(); ++i) {
      ASSERT_EQ(general.rows[i].fields.size(), exact.rows[i].fields.size()) << exact.rows[i].temperature;
      for (std::size_t k = 0; k < exact.rows[i].fields.size(); ++k) {
        EXPECT_NEAR(general.rows[i].fields[k].left.x, exact.rows[i].fields[k].left.x, 1e-10);
        EXPECT_NEAR(general.rows[i].fields[k].right.x, exact.rows[i].fields[k].right.x, 1e-10);
      }
    }
    ASSERT_EQ(general.events.size(), exact.events.size());
    for (std::size_t k = 0; k < exact.events.size(); ++k) {
      const Event& e = exact.events[k];
      const Event& g = general.events[k];
      EXPECT_EQ(g.kind, e.kind) << k;
      ++named[event_name(e)];
      EXPECT_NEAR(g.temperature, e.temperature, 1e-5) << k;
      ASSERT_EQ(g.phases.size(), e.phases.size()) << k;
      EXPECT_EQ(g.phases, e.phases) << k;
      EXPECT_EQ(g.below, e.below) << k;
      EXPECT_EQ(g.above, e.above) << k;
      ASSERT_EQ(g.compositions.size(), e.compositions.size()) << k;
      for (std::size_t j = 0; j < e.compositions.size(); ++j)
        EXPECT_NEAR(g.compositions[j], e.compositions[j], 1e-5) << k << " " << j;
    }
  }
  // The kinds a teacher looks for are all among them.
  for (const char* kind : {"eutectic", "eutectoid", "peritectic", "peritectoid", "monotectic", "monotectoid",
                           "metatectic", "critical point", "congruent minimum", "congruent maximum"}) {
    EXPECT_GT(named[kind], 0) << kind;
  }
}

}  // namespace
