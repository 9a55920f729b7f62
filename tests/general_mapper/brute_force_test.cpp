// The general mapper against an independent brute-force hull and the
// thermodynamic identities, on random systems of Redlich-Kister solutions and
// compounds, and on the narrow fields that sampling alone would miss.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "support/hull_oracle.hpp"
#include "general_mapper/hull_map.hpp"
#include "general_mapper/test_models.hpp"

namespace {

using namespace alloy;
using namespace alloy::general_mapper;
using namespace alloy::general_mapper::testing;
using namespace alloy::testing;

// Two to four solutions with interactions up to third order, and up to three
// compounds placed within a few kJ/mol of the solutions' lowest energy at
// their composition, so that many of them are stable.
PolynomialModel random_system(std::mt19937_64& random, double t) {
  std::uniform_int_distribution<int> solution_count(2, 4);
  std::uniform_int_distribution<int> compound_count(0, 3);
  std::uniform_int_distribution<int> order(0, 3);
  std::uniform_real_distribution<double> g0(-6000.0, 6000.0);
  std::uniform_real_distribution<double> g1(-6.0, 6.0);
  std::uniform_real_distribution<double> l0(-25000.0, 50000.0);
  std::uniform_real_distribution<double> ln(-8000.0, 8000.0);
  std::uniform_real_distribution<double> l1(-8.0, 8.0);
  std::uniform_real_distribution<double> composition(0.05, 0.95);
  std::uniform_real_distribution<double> depth(-4000.0, 800.0);
  std::vector<SolutionSpec> solutions;
  const int n = solution_count(random);
  for (int i = 0; i < n; ++i) {
    SolutionSpec s;
    s.name = "S";
    s.name += std::to_string(i);
    s.ga = {g0(random), g1(random)};
    s.gb = {g0(random), g1(random)};
    const int k = order(random);
    s.l.push_back({l0(random), l1(random)});
    for (int j = 1; j <= k; ++j) s.l.push_back({ln(random), l1(random)});
    s.liquid = i == 0;
    solutions.push_back(s);
  }
  PolynomialModel without(solutions, {});
  const auto at = without.at_temperature(t);
  std::vector<CompoundSpec> compounds;
  const int m = compound_count(random);
  for (int i = 0; i < m; ++i) {
    CompoundSpec c;
    c.name = "C";
    c.name += std::to_string(i);
    c.x = composition(random);
    double lowest = 1e300;
    for (int p = 0; p < n; ++p) lowest = std::min(lowest, at->at(p, c.x, 1.0 - c.x).g);
    c.g = {lowest + depth(random), 0.0};
    compounds.push_back(c);
  }
  return PolynomialModel(solutions, compounds);
}

// The 300 systems are drawn in one sequence from one seed and checked in four
// blocks of 75, so that the blocks can run at the same time; each block must
// exercise the mapper on its own: many fields, compounds and gaps (four
// blocks that pass reach together more than the whole draw must).
class RandomSystems : public ::testing::TestWithParam<int> {};

TEST_P(RandomSystems, FindTheSameFieldsAndOnlyThose) {
  constexpr int BLOCK = 75;
  const int first = GetParam() * BLOCK;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> temperature(300.0, 2000.0);
  int compared = 0;
  int with_compounds = 0;
  int gaps = 0;
  for (int trial = 0; trial < first + BLOCK; ++trial) {
    const double t = temperature(random);
    const PolynomialModel model = random_system(random, t);
    if (trial < first) continue;  // drawn by an earlier block
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " T " << t);
    const TemperatureMap map = map_temperature(model, t);
    expect_identities(model, map);
    compared += expect_same_as_brute_force(model, map, 0.002);
    for (const Field& f : map.fields) {
      with_compounds += model.phases()[f.left_phase].compound || model.phases()[f.right_phase].compound;
      gaps += f.left_phase == f.right_phase;
      EXPECT_TRUE(f.refined) << "a tie-line not refined on the tangent conditions";
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(compared, 75);
  EXPECT_GT(with_compounds, 12);
  EXPECT_GT(gaps, 2);
}

INSTANTIATE_TEST_SUITE_P(BruteForce, RandomSystems, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& block) {
                           return "Trials" + std::to_string(block.param * 75) + "To" +
                                  std::to_string(block.param * 75 + 74);
                         });

// --- Narrow fields ------------------------------------------------------------

// Two ideal phases, a solid S with both references 0 and a liquid L melting
// at 1000 K (A) and 1500 K (B), both with 10 J/(mol K) entropy of melting.
// Ideal phases give the tie-line in closed form: with a = (GA_L - GA_S)/RT
// and b = (GB_L - GB_S)/RT, X_S/X_L = e^b and (1-X_S)/(1-X_L) = e^a.
PolynomialModel ideal_lens() {
  return PolynomialModel({{"LIQUID", {10000, -10}, {15000, -10}, {}, true},
                          {"SOLID", {0, 0}, {0, 0}, {}, false}},
                         {});
}

TEST(NarrowFields, LensFieldsHuggingThePureElements) {
  const PolynomialModel model = ideal_lens();
  for (double t : {1000.0 + 1e-9, 1000.0 + 1e-6, 1000.0 + 1e-3, 1250.0, 1500.0 - 1e-3,
                   1500.0 - 1e-6, 1500.0 - 1e-9}) {
    SCOPED_TRACE(::testing::Message() << "T = " << t);
    const TemperatureMap map = map_temperature(model, t);
    ASSERT_EQ(map.fields.size(), 1u);
    const Field& f = map.fields[0];
    EXPECT_EQ(f.left_phase, 0u);  // the liquid is poorer in B
    EXPECT_EQ(f.right_phase, 1u);
    const double rt = 8.31451 * t;
    const double a = (10000 - 10 * t) / rt;
    const double b = (15000 - 10 * t) / rt;
    // x_L = (1 - e^a)/(e^b - e^a), and 1 - x_S likewise from the other end.
    const double x_l = -std::expm1(a) / (std::expm1(b) - std::expm1(a));
    const double x_s = std::exp(b) * x_l;
    const double y_l = std::expm1(b) / (std::expm1(b) - std::expm1(a));
    const double y_s = std::exp(a) * y_l;
    EXPECT_NEAR(f.left.x, x_l, 1e-12 + 1e-6 * x_l);
    EXPECT_NEAR(f.right.x, x_s, 1e-12 + 1e-6 * x_s);
    EXPECT_NEAR(f.left.y, y_l, 1e-12 + 1e-6 * y_l);
    EXPECT_NEAR(f.right.y, y_s, 1e-12 + 1e-6 * y_s);
    EXPECT_TRUE(f.refined);
  }
  // Outside the lens one phase, on either side of exact ties.
  for (double t : {1000.0 - 1e-9, 1000.0}) {
    const TemperatureMap map = map_temperature(model, t);
    EXPECT_TRUE(map.fields.empty()) << t;
    EXPECT_EQ(map.single_phase, 1u) << t;
  }
  for (double t : {1500.0, 1500.0 + 1e-9}) {
    const TemperatureMap map = map_temperature(model, t);
    EXPECT_TRUE(map.fields.empty()) << t;
    EXPECT_EQ(map.single_phase, 0u) << t;
  }
}

// An asymmetric gap (L0 = 20000, L1 = 6000): its critical temperature is the
// largest value of -X(1-X) E''(X)/R, found here by a fine search.
TEST(NarrowFields, AsymmetricGapRightUpToItsCriticalPoint) {
  const PolynomialModel model({{"FCC_A1", {0, 0}, {0, 0}, {{20000, 0}, {6000, 0}}, false},
                               {"LIQUID", {1e5, 0}, {1e5, 0}, {}, true}},
                              {});
  auto minus_k_excess = [](double x) {
    // E = x y (L0 + L1 (y - x)); E'' = -2 L0 + L1 (12 x - 6)... by the
    // general formula with P = L0 + L1 d: -2P - 4 d P' with P' = L1.
    const double y = 1.0 - x;
    const double d = y - x;
    const double p = 20000 + 6000 * d;
    const double e2 = -2.0 * p - 4.0 * d * 6000;
    return -x * y * e2;
  };
  double best_x = 0.5;
  double best = 0.0;
  for (int i = 1; i < 200000; ++i) {
    const double x = i / 200000.0;
    if (minus_k_excess(x) > best) {
      best = minus_k_excess(x);
      best_x = x;
    }
  }
  const double tc = best / 8.31451;
  for (double rel : {1e-3, 1e-6, 1e-9}) {
    const TemperatureMap below = map_temperature(model, tc * (1.0 - rel));
    ASSERT_EQ(below.fields.size(), 1u) << rel;
    EXPECT_EQ(below.fields[0].left_phase, 0u);
    EXPECT_EQ(below.fields[0].right_phase, 0u);
    EXPECT_LT(below.fields[0].left.x, best_x);
    EXPECT_GT(below.fields[0].right.x, best_x);
    // Within 1e-8 of the critical temperature the gap's energies are down
    // to the rounding of G itself (hull_map.cpp): the tangent holds to that.
    expect_identities(model, below, rel > 1e-8 ? 1e-9 : 1e-6);
    const TemperatureMap above = map_temperature(model, tc * (1.0 + rel));
    EXPECT_TRUE(above.fields.empty()) << rel;
  }
  alloy::TemperatureRange range;
  ASSERT_EQ(alloy::make_temperature_range(tc - 5.5, tc + 4.5, 1.0, range),
            alloy::RangeFault::none);
  const PhaseDiagram d = map_phase_diagram(model, range);
  ASSERT_EQ(d.events.size(), 1u);
  EXPECT_EQ(d.events[0].kind, EventKind::critical);
  EXPECT_NEAR(d.events[0].temperature, tc, 1e-5);
  EXPECT_NEAR(d.events[0].compositions[0], best_x, 1e-4);
}

// A compound just below a strongly convex solution: two fields either side of
// it however small the margin, none when it lies just above.
TEST(NarrowFields, CompoundBarelyStableHasBothNeighbourFields) {
  const double t = 800.0;
  const double xc = 0.4;
  const PolynomialModel solution_only({{"BCC_A2", {0, 0}, {0, 0}, {{-10000, 0}}, false}}, {});
  const double g = solution_only.at_temperature(t)->at(0, xc, 1.0 - xc).g;
  for (double margin : {1e-3, 1e-6, 1e-9, -1e-9}) {
    SCOPED_TRACE(::testing::Message() << "margin " << margin);
    const PolynomialModel model({{"BCC_A2", {0, 0}, {0, 0}, {{-10000, 0}}, false}},
                                {{"AB", xc, {g - margin, 0}}});
    const TemperatureMap map = map_temperature(model, t);
    if (margin < 0) {
      EXPECT_TRUE(map.fields.empty());
      continue;
    }
    ASSERT_EQ(map.fields.size(), 2u);
    EXPECT_EQ(map.fields[0].right_phase, 1u);
    EXPECT_EQ(map.fields[0].right.x, xc);
    EXPECT_EQ(map.fields[1].left_phase, 1u);
    EXPECT_LT(map.fields[0].left.x, xc);
    EXPECT_GT(map.fields[1].right.x, xc);
    // To leading order each field is sqrt(2 margin / G'') wide.
    const double curvature = 8.31451 * t / (xc * (1 - xc)) + 20000;
    const double width = std::sqrt(2.0 * margin / curvature);
    EXPECT_NEAR((xc - map.fields[0].left.x) / width, 1.0, 0.05);
    EXPECT_NEAR((map.fields[1].right.x - xc) / width, 1.0, 0.05);
    expect_identities(model, map, 1e-9);
  }
}

}  // namespace
