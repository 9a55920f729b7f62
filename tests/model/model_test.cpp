#include "model/model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace alloy {
namespace {

const ModelParameters kSample = sample_parameters();

// Worked values of the sample set (L_alpha 900, L_beta 1500, alpha references
// 0, beta references 10000 - 12.5T and 15000 - 10T), computed by hand from the
// formulas: at X = 0.5 the interaction term is L/4 and the entropy term RT ln 0.5.
TEST(GibbsEnergy, SampleSetWorkedValues) {
  struct Case {
    Phase phase;
    double x, t;
    double expected;
    double tolerance;
  } cases[] = {
      {Phase::alpha, 0.5, 1000.0, 225.0 + 1000.0 * GAS_CONSTANT * std::log(0.5), 1e-9},
      {Phase::alpha, 0.5, 1000.0, -5538.172233, 5e-7},
      {Phase::beta, 0.5, 1000.0, -4138.172233, 5e-7},
      {Phase::alpha, 0.5, 0.0, 225.0, 0.0},   // entropy vanishes at 0 K
      {Phase::beta, 0.5, 0.0, 12875.0, 0.0},  // 0.5*10000 + 0.5*15000 + 375
      {Phase::alpha, 0.001, 1000.0, -64.845773, 5e-7},
      {Phase::beta, 0.001, 1000.0, -2556.746373, 5e-7},
      {Phase::beta, 0.999, 1000.0, 4928.253627, 5e-7},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(gibbs_energy(kSample, c.phase, c.x, c.t), c.expected, c.tolerance)
        << phase_name(c.phase) << " X=" << c.x << " T=" << c.t;
  }
}

TEST(GibbsSlopeAndCurvature, SampleSetWorkedValues) {
  for (double t : {0.0, 300.0, 1000.0, 1500.0}) {
    EXPECT_EQ(gibbs_slope(kSample, Phase::alpha, 0.5, t), 0.0) << t;  // symmetric alpha
  }
  EXPECT_EQ(gibbs_slope(kSample, Phase::beta, 0.5, 1000.0), 7500.0);
  EXPECT_NEAR(gibbs_curvature(kSample, Phase::alpha, 0.5, 1000.0), 31458.0, 1e-9);
  EXPECT_NEAR(gibbs_curvature(kSample, Phase::beta, 0.5, 1000.0), 30258.0, 1e-9);
  for (double x : {0.001, 0.3, 0.999}) {
    EXPECT_EQ(gibbs_curvature(kSample, Phase::alpha, x, 0.0), -1800.0);
    EXPECT_EQ(gibbs_curvature(kSample, Phase::beta, x, 0.0), -3000.0);
  }
  // Large but finite at the ends of the composition grid.
  EXPECT_NEAR(gibbs_curvature(kSample, Phase::alpha, 0.001, 800.0), 6.66e6, 0.01e6);
}

TEST(GibbsEnergy, AlphaIsSymmetricAboutOneHalf) {
  for (int k = 1; k < 500; k += 7) {
    const double x = k / 1000.0;
    EXPECT_NEAR(gibbs_energy(kSample, Phase::alpha, x, 1000.0),
                gibbs_energy(kSample, Phase::alpha, 1.0 - x, 1000.0), 1e-9)
        << x;
  }
}

// The three functions are one function and its derivatives: central
// differences of the energy give the slope, of the slope the curvature.
TEST(GibbsFunctions, SlopeAndCurvatureAreDerivatives) {
  ModelParameters p;
  p.L_alpha = -4000.0;
  p.L_beta = 23000.0;
  p.G_alpha_A = {1200.0, -3.0};
  p.G_alpha_B = {-800.0, 2.5};
  p.G_beta_A = {5000.0, -7.0};
  p.G_beta_B = {-2000.0, 1.0};
  const double h = 1e-6;
  for (Phase phase : {Phase::alpha, Phase::beta}) {
    for (double t : {0.0, 450.0, 1300.0}) {
      for (double x : {0.05, 0.3, 0.5, 0.77, 0.95}) {
        const double slope = (gibbs_energy(p, phase, x + h, t) - gibbs_energy(p, phase, x - h, t)) / (2 * h);
        const double curvature = (gibbs_slope(p, phase, x + h, t) - gibbs_slope(p, phase, x - h, t)) / (2 * h);
        const double s = gibbs_slope(p, phase, x, t);
        const double c = gibbs_curvature(p, phase, x, t);
        EXPECT_NEAR(slope, s, 1e-4 * (1.0 + std::fabs(s))) << phase_name(phase) << " " << x << " " << t;
        EXPECT_NEAR(curvature, c, 1e-4 * (1.0 + std::fabs(c))) << phase_name(phase) << " " << x << " " << t;
      }
    }
  }
}

TEST(ModelParameters, SlotsFollowTheInputOrder) {
  ModelParameters p;
  const auto slots = parameter_slots(p);
  for (int i = 0; i < PARAMETER_COUNT; ++i) *slots[i] = i + 1;
  EXPECT_EQ(p.L_alpha, 1);
  EXPECT_EQ(p.L_beta, 2);
  EXPECT_EQ(p.G_alpha_A.g0, 3);
  EXPECT_EQ(p.G_alpha_A.g1, 4);
  EXPECT_EQ(p.G_alpha_B.g0, 5);
  EXPECT_EQ(p.G_alpha_B.g1, 6);
  EXPECT_EQ(p.G_beta_A.g0, 7);
  EXPECT_EQ(p.G_beta_A.g1, 8);
  EXPECT_EQ(p.G_beta_B.g0, 9);
  EXPECT_EQ(p.G_beta_B.g1, 10);
  EXPECT_EQ(PARAMETER_NAMES[9], "g1 of G_beta_B");
}

}  // namespace
}  // namespace alloy
