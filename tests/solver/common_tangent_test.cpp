#include "solver/common_tangent.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace alloy {
namespace {

const ModelParameters kSampleSet = sample_parameters();

TEST(RestartRandom, FirstDrawsFromTheStartState) {
  RestartRandom random;
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
  for (int e : expected) EXPECT_EQ(random.draw(), e);
  for (int i = 0; i < 100000; ++i) {
    const int r = random.draw();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST(RestartRandom, ProcessGeneratorRunsOnBetweenCalls) {
  RestartRandom& a = process_restart_random();
  RestartRandom copy = a;
  const int first = a.draw();
  EXPECT_EQ(first, copy.draw());
  EXPECT_EQ(&a, &process_restart_random());
  EXPECT_EQ(process_restart_random().draw(), copy.draw());
}

// Worked results with the sample set; each generator starts fresh, as in the
// first solve of a process.  Compositions to six decimals.
TEST(SolveCommonTangent, SampleSetWorkedResults) {
  struct Case {
    double t;
    int step_count;
    double x1, x2;
    int draws;  // restarts the call makes
  } cases[] = {
      {1200.0, 7, 0.701807, 0.504784, 0},
      {900.0, 15, 0.240940, 0.098405, 11},
      {1000.0, 11, 0.426809, 0.217009, 5},
  };
  for (const Case& c : cases) {
    RestartRandom random;
    const TangentSolution s = solve_common_tangent(kSampleSet, c.t, random);
    EXPECT_EQ(s.step_count, c.step_count) << c.t;
    EXPECT_NEAR(s.x1, c.x1, 5e-7) << c.t;
    EXPECT_NEAR(s.x2, c.x2, 5e-7) << c.t;
    // The generator has advanced by exactly the restarts made.
    RestartRandom reference;
    for (int i = 0; i < c.draws; ++i) reference.draw();
    EXPECT_EQ(random.draw(), reference.draw()) << c.t;
  }
}

TEST(SolveCommonTangent, ResultDependsOnTheDrawsBefore) {
  RestartRandom random;
  EXPECT_EQ(solve_common_tangent(kSampleSet, 900.0, random).step_count, 15);
  const TangentSolution s = solve_common_tangent(kSampleSet, 1000.0, random);
  EXPECT_EQ(s.step_count, 9);
  EXPECT_NEAR(s.x1, 0.426809, 5e-7);
  EXPECT_NEAR(s.x2, 0.217009, 5e-7);
}

TEST(SolveCommonTangent, NoSolutionAt300K) {
  for (int skipped : {0, 1, 17}) {
    RestartRandom random;
    for (int i = 0; i < skipped; ++i) random.draw();
    const TangentSolution s = solve_common_tangent(kSampleSet, 300.0, random);
    EXPECT_EQ(s.step_count, MAX_SOLVER_STEPS + 1);
    EXPECT_FALSE(is_solved(s));
    EXPECT_TRUE(inside_unit_interval(s.x1) && inside_unit_interval(s.x2));
  }
}

// At a solved temperature both tangents coincide: same slope and intercept
// within the tolerance, and both lie below their curves nowhere above them.
TEST(SolveCommonTangent, SolutionIsACommonTangent) {
  RestartRandom random;
  for (double t = 850.0; t <= 1450.0; t += 50.0) {
    const TangentSolution s = solve_common_tangent(kSampleSet, t, random);
    if (!is_solved(s)) continue;
    const double slope_a = gibbs_slope(kSampleSet, Phase::alpha, s.x1, t);
    const double slope_b = gibbs_slope(kSampleSet, Phase::beta, s.x2, t);
    const double icpt_a = gibbs_energy(kSampleSet, Phase::alpha, s.x1, t) - s.x1 * slope_a;
    const double icpt_b = gibbs_energy(kSampleSet, Phase::beta, s.x2, t) - s.x2 * slope_b;
    EXPECT_LT(std::fabs(slope_a - slope_b), RESIDUAL_TOLERANCE) << t;
    EXPECT_LT(std::fabs(icpt_a - icpt_b), 2 * RESIDUAL_TOLERANCE) << t;
  }
}

// Every restart lands on (n + 1)/100000 with n from 0 to 32767: trace the
// compositions of an unsolvable call pass by pass.
TEST(SolveCommonTangent, RedrawnCompositionsAreOnTheRestartGrid) {
  RestartRandom random;
  RestartRandom mirror;
  double x1 = START_X1, x2 = START_X2;
  int redraws = 0;
  for (int pass = 0; pass < 2000; ++pass) {
    ASSERT_FALSE(newton_pass(kSampleSet, 300.0, x1, x2));
    for (double* x : {&x1, &x2}) {
      if (inside_unit_interval(*x)) continue;
      *x = redrawn_composition(random);
      const int n = mirror.draw();
      EXPECT_EQ(*x, (n + 1) / 100000.0);
      EXPECT_LE(*x, 0.32768);
      ++redraws;
    }
  }
  EXPECT_GT(redraws, 100);
}

// A residual that is not a number fails the test: an overflowing model gives
// no solution rather than the start compositions.
TEST(SolveCommonTangent, NonNumberResidualsAreNotASolution) {
  ModelParameters p = kSampleSet;
  p.L_alpha = 1e308;
  p.L_beta = -1e308;
  RestartRandom random;
  const TangentSolution s = solve_common_tangent(p, 1000.0, random);
  EXPECT_FALSE(is_solved(s));
}

TEST(SolveCommonTangent, ResidualExactlyAtTheToleranceFails) {
  // Alpha and beta identical but for the B reference, which shifts the slope
  // difference by exactly the tolerance at every composition.
  ModelParameters p;
  p.L_alpha = p.L_beta = 0.0;
  p.G_beta_B.g0 = RESIDUAL_TOLERANCE;  // F0 = -1e-7 everywhere along X1 = X2
  double x1 = 0.5, x2 = 0.5;
  EXPECT_FALSE(newton_pass(p, 1000.0, x1, x2));
  p.G_beta_B.g0 = RESIDUAL_TOLERANCE / 2;
  x1 = x2 = 0.5;
  EXPECT_TRUE(newton_pass(p, 1000.0, x1, x2));
}

}  // namespace
}  // namespace alloy
