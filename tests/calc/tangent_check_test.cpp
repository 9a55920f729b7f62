// The check of a solved tangent against the model: each kind of answer that
// is not the stable equilibrium is told apart, and the stable answers of the
// sample set pass everywhere the solver finds them.
#include "calc/tangent_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "calc/single_temperature.hpp"
#include "solver/common_tangent.hpp"

namespace alloy {
namespace {

// L(alpha) = 20000 gives alpha a miscibility gap below about 1203 K; beta is
// ideal, 9800 - 5T above alpha at both ends.
ModelParameters gap_set() {
  ModelParameters p;
  p.L_alpha = 20000.0;
  p.G_beta_A = {9800.0, -5.0};
  p.G_beta_B = {9800.0, -5.0};
  return p;
}

TEST(TangentCheck, TellsEachKindOfFalseAnswer) {
  const ModelParameters gap = gap_set();
  ModelParameters twins = sample_parameters();
  twins.L_beta = twins.L_alpha;
  twins.G_beta_A = twins.G_alpha_A;
  twins.G_beta_B = twins.G_alpha_B;
  const struct {
    const char* what;
    ModelParameters p;
    double t;
    TangentSolution solution;
    TangentFault fault;
    Phase phase;
  } cases[] = {
      // The sweep's answer at 950 K: X1 inside alpha's spinodal.
      {"spinodal", gap, 950.0, {0.398692, 0.525506, 10}, TangentFault::in_spinodal, Phase::alpha},
      // At 1000 K a pair whose line cuts below alpha's other side.
      {"metastable", gap, 1000.0, {0.830014, 0.499518, 8}, TangentFault::above_curve, Phase::alpha},
      {"identical phases", twins, 1000.0, {0.3, 0.3, 2}, TangentFault::coincide, Phase::alpha},
  };
  for (const auto& c : cases) {
    // Take the solver's own converged pair near the given one, so that the
    // tangent conditions hold to the solver's tolerance.
    double x1 = c.solution.x1, x2 = c.solution.x2;
    if (c.fault != TangentFault::coincide) {
      for (int i = 0; i < 50 && !newton_pass(c.p, c.t, x1, x2); ++i) {
      }
    }
    const TangentCheck check = check_tangent(c.p, c.t, {x1, x2, 5});
    EXPECT_EQ(check.fault, c.fault) << c.what;
    EXPECT_EQ(check.phase, c.phase) << c.what;
    if (c.fault == TangentFault::above_curve) {
      EXPECT_GT(check.depth, BELOW_CURVE_TOLERANCE) << c.what;
      // The dip is on alpha's far side of the gap.
      EXPECT_LT(check.x, 0.5) << c.what;
    }
  }
}

// The stable tangent of the gap set above the gap's closing, and the sample
// set at every whole kelvin where the solver finds an answer, pass.
TEST(TangentCheck, StableAnswersPass) {
  RestartRandom random;
  int solved = 0;
  for (double t = 801.0; t < 1500.0; t += 1.0) {
    const TangentSolution s = solve_common_tangent(sample_parameters(), t, random);
    if (!is_solved(s)) continue;
    ++solved;
    const TangentCheck check = check_tangent(sample_parameters(), t, s);
    EXPECT_EQ(check.fault, TangentFault::none) << t << " K: depth " << check.depth << " at " << check.x;
  }
  EXPECT_GT(solved, 600);
  const TangentSolution above_gap = solve_common_tangent(gap_set(), 1250.0, random);
  ASSERT_TRUE(is_solved(above_gap));
  EXPECT_EQ(check_tangent(gap_set(), 1250.0, above_gap).fault, TangentFault::none);
}

// The tolerance: beta's curve moved down under the sample set's tangent at
// 1000 K by less than the solver's own residuals passes; moved by a
// millijoule it is caught, at beta's touching point.
TEST(TangentCheck, CatchesACurveJustBelowTheLine) {
  RestartRandom random;
  const TangentSolution s = solve_common_tangent(sample_parameters(), 1000.0, random);
  ASSERT_TRUE(is_solved(s));
  for (const double lowered : {1e-7, 1e-3, 10.0}) {
    ModelParameters p = sample_parameters();
    p.G_beta_A.g0 -= lowered;
    p.G_beta_B.g0 -= lowered;
    const TangentCheck check = check_tangent(p, 1000.0, s);
    if (lowered < BELOW_CURVE_TOLERANCE) {
      EXPECT_EQ(check.fault, TangentFault::none) << lowered;
      continue;
    }
    EXPECT_EQ(check.fault, TangentFault::above_curve) << lowered;
    EXPECT_EQ(check.phase, Phase::beta) << lowered;
    EXPECT_NEAR(check.x, s.x2, 1e-6) << lowered;
    EXPECT_NEAR(check.depth, lowered, 1e-6 * lowered + 1e-7) << lowered;
  }
}

// The deepest dip of a phase's curve below the line, by brute force: the
// curve sampled densely in log-odds, apart from the check's own reasoning.
double sampled_dip(const ModelParameters& p, Phase phase, double t, const EquilibriumLine& line) {
  double deepest = -INFINITY;
  for (int i = -20000; i <= 20000; ++i) {
    const double u = i * 2e-3;
    const double x = 1.0 / (1.0 + std::exp(-u));
    if (!(x > 0.0 && x < 1.0)) continue;
    deepest = std::max(deepest, (line.a * x + line.b) - gibbs_energy(p, phase, x, t));
  }
  return deepest;
}

// Interaction parameters from -1e6 to 1e6 J/mol and temperatures from 1 K to
// 1e4 K, among them those where the search for a bracket used to loop for
// ever (L(alpha) = 30000 from 980 to 1400 K, L(beta) = 20000 from 820 to
// 940 K): every solved tangent gets a verdict, the one the sampled curves
// give wherever they tell it clearly.
TEST(TangentCheck, EveryParameterAndTemperatureGetsTheSampledVerdict) {
  const double interactions[] = {-1e6, -2e4, 0.0, 900.0, 1500.0, 2e4, 3e4, 1e5, 1e6};
  const double temperatures[] = {1.0, 10.0, 300.0, 820.0, 945.0, 1000.0, 1400.0, 3000.0, 1e4};
  int solved = 0, unstable = 0;
  for (const ModelParameters& base : {sample_parameters(), gap_set()}) {
    for (const double l_alpha : interactions) {
      for (const double l_beta : interactions) {
        for (const double t : temperatures) {
          ModelParameters p = base;
          p.L_alpha = l_alpha;
          p.L_beta = l_beta;
          RestartRandom random;
          const TangentSolution s = solve_common_tangent(p, t, random);
          if (!is_solved(s)) continue;
          ++solved;
          const TangentCheck check = check_tangent(p, t, s);
          SCOPED_TRACE(testing::Message() << "L " << l_alpha << ", " << l_beta << " at " << t << " K: "
                                          << describe_tangent_fault(check));
          ASSERT_NE(check.fault, TangentFault::undecided);
          if (check.fault == TangentFault::coincide || check.fault == TangentFault::in_spinodal) continue;
          const EquilibriumLine line = compute_equilibrium_line(p, s.x1, t);
          const double sampled =
              std::max(sampled_dip(p, Phase::alpha, t, line), sampled_dip(p, Phase::beta, t, line));
          if (check.fault == TangentFault::above_curve) {
            ++unstable;
            // The sampled curve comes near the dip found, and never deeper.
            EXPECT_LE(sampled, check.depth * (1.0 + 1e-9) + 1e-6);
            EXPECT_GE(sampled, check.depth * 0.99 - 1e-3);
          } else {
            EXPECT_LT(sampled, 1e-3);
          }
        }
      }
    }
  }
  EXPECT_GT(solved, 250) << unstable;
  EXPECT_GT(unstable, 20);
}

// A slope that is not a number where the search must compare it (alpha's
// references 1e308 apart) leaves the answer open rather than guessed.
TEST(TangentCheck, UndecidedWhenTheSlopeIsNotANumber) {
  ModelParameters p = gap_set();
  p.G_alpha_A.g0 = -1e308;
  p.G_alpha_B.g0 = 1e308;
  const TangentCheck check = check_tangent(p, 1000.0, {0.2, 0.6, 5});
  EXPECT_EQ(check.fault, TangentFault::undecided);
  EXPECT_EQ(check.phase, Phase::alpha);
  EXPECT_EQ(describe_tangent_fault(check).rfind("alpha's curve could not be searched for a dip below the line from X = 0.", 0), 0u)
      << describe_tangent_fault(check);
}

}  // namespace
}  // namespace alloy
