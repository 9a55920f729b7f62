// The mapper against known values, analytic results, thermodynamic identities
// and an independent brute-force convex hull.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "regular_mapper/phase_map.hpp"
#include "model/model.hpp"
#include "model/regular_solution.hpp"
#include "support/hull_oracle.hpp"

namespace {

using namespace alloy;
using namespace alloy::regular_mapper;
using namespace alloy::testing;

ModelParameters parameters(const std::array<double, PARAMETER_COUNT>& values) {
  ModelParameters p;
  const auto slots = parameter_slots(p);
  for (int i = 0; i < PARAMETER_COUNT; ++i) *slots[i] = values[i];
  return p;
}

// alpha with L = 20000, both references 0; beta far above it.
const ModelParameters SYMMETRIC_GAP = parameters({20000, 0, 0, 0, 0, 0, 1e5, 0, 1e5, 0});
// The same gap; an ideal beta, 9800 - 5T at both ends, comes in between the
// gap's edges near 1000.8 K (alpha+beta+alpha).
const ModelParameters EUTECTIC = parameters({20000, 0, 0, 0, 0, 0, 9800, -5, 9800, -5});
// The same gap; beta becomes stable at pure A at 1000 K and its field runs
// into the gap's left edge near 1032.8 K (beta+alpha+alpha).
const ModelParameters MONOTECTIC = parameters({20000, 0, 0, 0, 0, 0, 10000, -10, 20000, 0});

// The phases' numbers in the records.
std::vector<std::size_t> numbers(std::initializer_list<Phase> phases) {
  std::vector<std::size_t> out;
  for (Phase p : phases) out.push_back(phase_index(p));
  return out;
}

double critical_temperature(double l) { return l / (2.0 * GAS_CONSTANT); }

std::vector<std::string> region_names(const TemperatureMap& map) {
  std::vector<std::string> names;
  for (const Field& f : map.fields) names.push_back(region_name(f));
  if (names.empty()) names.push_back(std::string(phase_name(map.single_phase)));
  return names;
}

// The left edge of the symmetric gap, solved here in X by bisection on
// ln(x/(1-x)) = L(2x-1)/(RT), between 0 and the spinodal.
double gap_edge_by_bisection(double l, double t) {
  const double rt = GAS_CONSTANT * t;
  const double spinodal = 0.5 - 0.5 * std::sqrt(1.0 - 2.0 * rt / l);
  double lo = 1e-300;
  double hi = spinodal;
  for (int i = 0; i < 2000 && hi - lo > 1e-16; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double g = std::log(mid / (1.0 - mid)) - l * (2.0 * mid - 1.0) / rt;
    (g < 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Checks the identities of every field at one temperature with the model's
// own functions: equal slopes and equal intercepts at both ends, the common
// tangent nowhere above either curve, and in each single-phase region the
// stable phase not above the other one.
void expect_hull_identities(const ModelParameters& p, const TemperatureMap& map) {
  const double t = map.temperature;
  const double scale = GAS_CONSTANT * t + std::fabs(p.L_alpha) + std::fabs(p.L_beta);
  SCOPED_TRACE("T = " + std::to_string(t));
  double previous_right = 0.0;
  for (const Field& f : map.fields) {
    ASSERT_LT(f.left.x, f.right.x);
    ASSERT_LE(previous_right, f.left.x);
    const double s1 = gibbs_slope(p, phase_of(f.left_phase), f.left.x, t);
    const double s2 = gibbs_slope(p, phase_of(f.right_phase), f.right.x, t);
    const double g1 = gibbs_energy(p, phase_of(f.left_phase), f.left.x, t);
    const double g2 = gibbs_energy(p, phase_of(f.right_phase), f.right.x, t);
    // The model's functions take X, and a double X next to 1 holds 1 - X
    // only to 1e-16/(1 - X) relatively: the comparison allows for that.
    const double slope_tolerance =
        1e-9 * scale + GAS_CONSTANT * t * 4e-16 / std::min(f.left.y, f.right.y);
    EXPECT_NEAR(s1, s2, slope_tolerance) << region_name(f);
    EXPECT_NEAR(g1 - s1 * f.left.x, g2 - s2 * f.right.x, 1e-8 * scale + slope_tolerance)
        << region_name(f);
    for (int i = 1; i < 1000; ++i) {
      const double x = i / 1000.0;
      const double line = g1 + s1 * (x - f.left.x);
      EXPECT_GE(gibbs_energy(p, Phase::alpha, x, t) - line, -1e-7 * scale) << "alpha at " << x;
      EXPECT_GE(gibbs_energy(p, Phase::beta, x, t) - line, -1e-7 * scale) << "beta at " << x;
    }
    previous_right = f.right.x;
  }
  // Single-phase regions: their midpoints.
  const std::vector<std::size_t> regions = assemblage(map);
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const double lo = k == 0 ? 0.0 : map.fields[k - 1].right.x;
    const double hi = k == map.fields.size() ? 1.0 : map.fields[k].left.x;
    const double x = 0.5 * (lo + hi);
    if (!(x > 0.0 && x < 1.0)) continue;
    const Phase stable = phase_of(regions[k]);
    const Phase other = stable == Phase::alpha ? Phase::beta : Phase::alpha;
    EXPECT_LE(gibbs_energy(p, stable, x, t), gibbs_energy(p, other, x, t) + 1e-9 * scale)
        << phase_name(stable) << " region at " << x;
  }
}

// --- The built-in sample set -------------------------------------------------

TEST(SampleSet, AgreesWithTheConsoleSolversWorkedValues) {
  struct Case {
    double t, beta, alpha;
  };
  for (const Case& c : {Case{900, 0.098405, 0.240940}, Case{1000, 0.217009, 0.426809},
                        Case{1100, 0.353665, 0.576253}, Case{1200, 0.504784, 0.701807}}) {
    const TemperatureMap map = analytic_temperature_map(sample_parameters(), c.t);
    ASSERT_EQ(region_names(map), std::vector<std::string>{"beta+alpha"}) << c.t;
    EXPECT_NEAR(map.fields[0].left.x, c.beta, 1e-6) << c.t;
    EXPECT_NEAR(map.fields[0].right.x, c.alpha, 1e-6) << c.t;
    expect_hull_identities(sample_parameters(), map);
  }
}

TEST(SampleSet, FieldFoundAtEveryTemperatureFrom800To1500) {
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(800, 1500, 0.1, range), RangeFault::none);
  ASSERT_EQ(range.count, 7001u);
  const PhaseDiagram d = analytic_phase_diagram(sample_parameters(), range, 2);
  ASSERT_EQ(d.rows.size(), 7001u);
  // G_beta - G_alpha of pure A is 0 at 800 K, of pure B at 1500 K.
  EXPECT_EQ(region_names(d.rows.front()), std::vector<std::string>{"alpha"});
  EXPECT_EQ(region_names(d.rows.back()), std::vector<std::string>{"beta"});
  for (std::size_t i = 1; i + 1 < d.rows.size(); ++i) {
    const TemperatureMap& row = d.rows[i];
    ASSERT_EQ(region_names(row), std::vector<std::string>{"beta+alpha"}) << row.temperature;
    ASSERT_GT(row.fields[0].left.x, 0.0);
    ASSERT_LT(row.fields[0].right.x, 1.0);
  }
  // The first and last fields hug the ends and widen with distance from them.
  EXPECT_LT(d.rows[1].fields[0].right.x, 1e-3);
  EXPECT_LT(d.rows[1].fields[0].right.x, d.rows[2].fields[0].right.x);
  EXPECT_GT(d.rows[6999].fields[0].left.x, 0.999);
  for (std::size_t i : {1u, 2u, 3500u, 6998u, 6999u})
    expect_hull_identities(sample_parameters(), d.rows[i]);

  ASSERT_EQ(d.events.size(), 2u);
  EXPECT_EQ(d.events[0].kind, EventKind::pure_A);
  EXPECT_NEAR(d.events[0].temperature, 800.0, 1e-6);
  EXPECT_EQ(d.events[1].kind, EventKind::pure_B);
  EXPECT_NEAR(d.events[1].temperature, 1500.0, 1e-6);
}

// Just above 800 K the field is as thin as the temperature is close: to
// first order in X, X_alpha - X_beta = -dA/RT and X_beta/X_alpha =
// exp(-(dB + L_beta - L_alpha)/RT), with dA, dB the differences
// G_beta - G_alpha of the pure components.  Likewise for 1 - X below 1500 K.
TEST(SampleSet, ThinFieldsAtTheEndsMatchTheDiluteLimit) {
  const ModelParameters p = sample_parameters();
  for (double above : {1e-9, 1e-6, 1e-3}) {
    const double t = 800.0 + above;
    const TemperatureMap map = analytic_temperature_map(p, t);
    ASSERT_EQ(region_names(map), std::vector<std::string>{"beta+alpha"}) << above;
    const double rt = GAS_CONSTANT * t;
    const double dA = (10000.0 - 12.5 * t) - 0.0;
    const double dB = (15000.0 - 10.0 * t) - 0.0;
    const double k = std::exp(-(dB + 1500.0 - 900.0) / rt);
    const double x_alpha = -dA / (rt * (1.0 - k));
    EXPECT_NEAR(map.fields[0].right.x / x_alpha, 1.0, 5.0 * x_alpha + 1e-6) << above;
    EXPECT_NEAR(map.fields[0].left.x / (k * x_alpha), 1.0, 5.0 * x_alpha + 1e-6) << above;
  }
  for (double below : {1e-9, 1e-6, 1e-3}) {
    const double t = 1500.0 - below;
    const TemperatureMap map = analytic_temperature_map(p, t);
    ASSERT_EQ(region_names(map), std::vector<std::string>{"beta+alpha"}) << below;
    const double rt = GAS_CONSTANT * t;
    const double dA = 10000.0 - 12.5 * t;
    const double dB = 15000.0 - 10.0 * t;
    const double k = std::exp(-(dA + 1500.0 - 900.0) / rt);  // (1-X_beta)/(1-X_alpha)
    const double y_alpha = dB / (rt * (k - 1.0));
    EXPECT_NEAR(map.fields[0].right.y / y_alpha, 1.0, 5.0 * y_alpha + 1e-6) << below;
    EXPECT_NEAR(map.fields[0].left.y / (k * y_alpha), 1.0, 5.0 * y_alpha + 1e-6) << below;
  }
}

// --- The symmetric miscibility gap --------------------------------------------

TEST(SymmetricGap, EdgesSolveTheGapEquation) {
  const double l = SYMMETRIC_GAP.L_alpha;
  const double tc = critical_temperature(l);
  for (double t : {300.0, 600.0, 1000.0, 1200.0, tc - 0.01, tc - 1e-4}) {
    const TemperatureMap map = analytic_temperature_map(SYMMETRIC_GAP, t);
    ASSERT_EQ(region_names(map), std::vector<std::string>{"alpha+alpha"}) << t;
    const double edge = gap_edge_by_bisection(l, t);
    EXPECT_NEAR(map.fields[0].left.x, edge, 1e-7) << t;
    EXPECT_NEAR(map.fields[0].right.x, 1.0 - edge, 1e-7) << t;
    expect_hull_identities(SYMMETRIC_GAP, map);
  }
}

TEST(SymmetricGap, NarrowGapJustBelowTheCriticalTemperatureIsFound) {
  const double tc = critical_temperature(SYMMETRIC_GAP.L_alpha);
  for (double below : {1e-3, 1e-6, 1e-9}) {
    const TemperatureMap map = analytic_temperature_map(SYMMETRIC_GAP, tc * (1.0 - below));
    ASSERT_EQ(region_names(map), std::vector<std::string>{"alpha+alpha"}) << below;
    // Near Tc the half-width is sqrt(3(1 - T/Tc))/2 to leading order.
    const double half = 0.5 * (map.fields[0].right.x - map.fields[0].left.x);
    EXPECT_NEAR(half / (std::sqrt(3.0 * below) / 2.0), 1.0, 2.0 * below + 1e-6) << below;
    EXPECT_EQ(map.fields[0].left.x, map.fields[0].right.y);
  }
  EXPECT_EQ(region_names(analytic_temperature_map(SYMMETRIC_GAP, tc * (1.0 + 1e-12))),
            std::vector<std::string>{"alpha"});
}

TEST(SymmetricGap, CriticalPointIsReportedAtLOver2R) {
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(1100, 1300, 0.5, range), RangeFault::none);
  const PhaseDiagram d = analytic_phase_diagram(SYMMETRIC_GAP, range);
  ASSERT_EQ(d.events.size(), 1u);
  const Event& e = d.events[0];
  EXPECT_EQ(e.kind, EventKind::critical);
  EXPECT_NEAR(e.temperature, critical_temperature(20000), 1e-7);
  EXPECT_EQ(e.phases, numbers({Phase::alpha}));
  EXPECT_EQ(e.compositions, std::vector<double>{0.5});
}

// --- Three-phase equilibria ----------------------------------------------------

// At the eutectic the gap's horizontal tangent touches beta at X = 1/2: the
// temperature where G_alpha at the gap's edge equals G_beta(1/2), found here
// by bisection with the model's functions.
double eutectic_temperature() {
  double lo = 900.0;
  double hi = 1100.0;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.5 * (lo + hi);
    const double edge = gap_edge_by_bisection(EUTECTIC.L_alpha, t);
    const double d =
        gibbs_energy(EUTECTIC, Phase::alpha, edge, t) - gibbs_energy(EUTECTIC, Phase::beta, 0.5, t);
    (d < 0.0 ? lo : hi) = t;
  }
  return 0.5 * (lo + hi);
}

TEST(ThreePhase, EutecticTemperatureAndTheRowsEitherSide) {
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(990, 1010, 0.25, range), RangeFault::none);
  const PhaseDiagram d = analytic_phase_diagram(EUTECTIC, range);
  const double t3 = eutectic_temperature();
  ASSERT_EQ(d.events.size(), 1u);
  const Event& e = d.events[0];
  // beta forms between the gap's edges on heating: on cooling it splits into
  // them, a eutectoid (both phases are solids).
  EXPECT_EQ(e.kind, EventKind::eutectoid);
  EXPECT_NEAR(e.temperature, t3, 1e-6);
  EXPECT_EQ(e.phases, (numbers({Phase::alpha, Phase::beta, Phase::alpha})));
  const double edge = gap_edge_by_bisection(EUTECTIC.L_alpha, t3);
  ASSERT_EQ(e.compositions.size(), 3u);
  EXPECT_NEAR(e.compositions[0], edge, 1e-7);
  EXPECT_NEAR(e.compositions[1], 0.5, 1e-12);
  EXPECT_NEAR(e.compositions[2], 1.0 - edge, 1e-7);
  EXPECT_EQ(e.below, (numbers({Phase::alpha, Phase::alpha})));
  EXPECT_EQ(e.above, (numbers({Phase::alpha, Phase::beta, Phase::alpha})));
  for (const TemperatureMap& row : d.rows) {
    const auto expected = row.temperature < t3
                              ? std::vector<std::string>{"alpha+alpha"}
                              : std::vector<std::string>{"alpha+beta", "beta+alpha"};
    EXPECT_EQ(region_names(row), expected) << row.temperature;
    expect_hull_identities(EUTECTIC, row);
  }
}

TEST(ThreePhase, MonotecticLiesOnOneTangentAndSwitchesTheRows) {
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(990, 1060, 1, range), RangeFault::none);
  const PhaseDiagram d = analytic_phase_diagram(MONOTECTIC, range);
  ASSERT_EQ(d.events.size(), 2u);
  EXPECT_EQ(d.events[0].kind, EventKind::pure_A);
  EXPECT_NEAR(d.events[0].temperature, 1000.0, 1e-7);
  EXPECT_EQ(d.events[0].phases, (numbers({Phase::alpha, Phase::beta})));
  const Event& e = d.events[1];
  // The gap's left edge (the middle phase) exists below only: it forms from
  // beta and the right edge on cooling.
  EXPECT_EQ(e.kind, EventKind::peritectoid);
  EXPECT_EQ(e.phases, (numbers({Phase::beta, Phase::alpha, Phase::alpha})));
  // One tangent through all three points, with the model's own functions.
  const double t = e.temperature;
  const double x1 = e.compositions[0];
  const double s = gibbs_slope(MONOTECTIC, Phase::beta, x1, t);
  const double g = gibbs_energy(MONOTECTIC, Phase::beta, x1, t);
  for (int k = 1; k < 3; ++k) {
    const double x = e.compositions[k];
    EXPECT_NEAR(gibbs_slope(MONOTECTIC, Phase::alpha, x, t), s, 1e-6);
    EXPECT_NEAR(gibbs_energy(MONOTECTIC, Phase::alpha, x, t), g + s * (x - x1), 1e-6);
  }
  for (const TemperatureMap& row : d.rows) {
    std::vector<std::string> expected;
    if (row.temperature <= 1000.0) {
      expected = {"alpha+alpha"};
    } else if (row.temperature < t) {
      expected = {"beta+alpha", "alpha+alpha"};
    } else {
      expected = {"beta+alpha"};
    }
    EXPECT_EQ(region_names(row), expected) << row.temperature;
  }
}

// --- Two alpha+beta fields at one temperature ----------------------------------

// alpha ideal with both references 0; beta with L = -8000 and 1000 + T at
// both ends, so G_beta - G_alpha = T - 1000 + 8000(X - 1/2)^2: below 1000 K
// beta is stable in the middle, between two fields, and at 1000 K both close
// at X = 1/2.  Neither pure component sees beta, so only the cut of the slope
// axis at X* (where both curves can share a slope) separates the two sign
// changes.
const ModelParameters CONGRUENT = parameters({0, -8000, 0, 0, 0, 0, 1000, 1, 1000, 1});

TEST(Congruent, BothFieldsFoundDownToTheirClosing) {
  for (double below : {10.0, 1e-3, 1e-7}) {
    const TemperatureMap map = analytic_temperature_map(CONGRUENT, 1000.0 - below);
    ASSERT_EQ(region_names(map), (std::vector<std::string>{"alpha+beta", "beta+alpha"})) << below;
    const Field& left = map.fields[0];
    const Field& right = map.fields[1];
    EXPECT_LT(left.right.x, 0.5);
    EXPECT_GT(right.left.x, 0.5);
    // Mirror images; the tie-lines grow ill-conditioned as they close.
    EXPECT_NEAR(left.left.x, right.right.y, 1e-10);
    EXPECT_NEAR(left.right.x, right.left.y, 1e-10);
    expect_hull_identities(CONGRUENT, map);
  }
  EXPECT_EQ(region_names(analytic_temperature_map(CONGRUENT, 1000.0 + 1e-7)),
            std::vector<std::string>{"alpha"});

  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(995, 1005, 1, range), RangeFault::none);
  const PhaseDiagram d = analytic_phase_diagram(CONGRUENT, range);
  ASSERT_EQ(d.events.size(), 1u);
  EXPECT_EQ(d.events[0].kind, EventKind::congruent);
  EXPECT_NEAR(d.events[0].temperature, 1000.0, 1e-6);
  EXPECT_EQ(d.events[0].compositions, std::vector<double>{0.5});
}

// --- Against a brute-force hull --------------------------------------------------

TEST(BruteForce, RandomParameterSetsFindTheSameFieldsAndOnlyThose) {
  std::mt19937_64 random(20240606);
  std::uniform_real_distribution<double> interaction(-10000.0, 40000.0);
  std::uniform_real_distribution<double> g0(-4000.0, 4000.0);
  std::uniform_real_distribution<double> g1(-8.0, 8.0);
  std::uniform_real_distribution<double> temperature(200.0, 2500.0);
  const double du = 0.002;
  int compared = 0;
  int several = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const ModelParameters p =
        parameters({interaction(random), interaction(random), g0(random), g1(random), g0(random),
                    g1(random), g0(random), g1(random), g0(random), g1(random)});
    const double t = temperature(random);
    SCOPED_TRACE("trial " + std::to_string(trial));
    const TemperatureMap map = analytic_temperature_map(p, t);
    expect_hull_identities(p, map);
    // Regions run on: the right phase of a field is the left phase of the next.
    for (std::size_t k = 0; k + 1 < map.fields.size(); ++k) {
      ASSERT_EQ(map.fields[k].right_phase, map.fields[k + 1].left_phase);
    }
    if (map.fields.size() > 1) ++several;
    // The brute-force hull of the regular solution as a binary model, on a
    // grid uniform in log-odds from -16 to 16 (nearer the ends than X = 3e-7
    // the grid's hull drowns in rounding).
    compared += expect_same_as_brute_force(RegularSolutionModel(p), map, du, 16.0);
  }
  // The draw must exercise the mapper, not only single-phase temperatures.
  EXPECT_GT(compared, 200);
  EXPECT_GT(several, 20);
}

// --- Precision -----------------------------------------------------------------

// The common tangent solved again in long double, in plain X, from the
// mapper's ends: the mapper's compositions must be that solution to well
// within 1e-9.
void expect_long_double_tangent(const ModelParameters& p, double t, const Field& f) {
  struct Curve {
    long double l, ga, gb;
  };
  auto curve = [&](Phase phase) {
    return Curve{interaction(p, phase),
                 (long double)reference_A(p, phase).g0 + (long double)reference_A(p, phase).g1 * t,
                 (long double)reference_B(p, phase).g0 + (long double)reference_B(p, phase).g1 * t};
  };
  const long double rt = (long double)GAS_CONSTANT * t;
  auto g = [&](const Curve& c, long double x) {
    return (1 - x) * c.ga + x * c.gb + c.l * x * (1 - x) +
           rt * (x * std::log(x) + (1 - x) * std::log1p(-x));
  };
  auto s = [&](const Curve& c, long double x) {
    return c.gb - c.ga + c.l * (1 - 2 * x) + rt * (std::log(x) - std::log1p(-x));
  };
  auto k = [&](const Curve& c, long double x) { return -2 * c.l + rt / (x * (1 - x)); };
  const Curve c1 = curve(phase_of(f.left_phase));
  const Curve c2 = curve(phase_of(f.right_phase));
  long double x1 = f.left.x;
  long double x2 = f.right.x;
  for (int i = 0; i < 60; ++i) {
    const long double f1 = s(c1, x1) - s(c2, x2);
    const long double f2 = (g(c1, x1) - x1 * s(c1, x1)) - (g(c2, x2) - x2 * s(c2, x2));
    const long double a = k(c1, x1), b = -k(c2, x2), c = -x1 * k(c1, x1), d = x2 * k(c2, x2);
    const long double det = a * d - b * c;
    x1 -= (d * f1 - b * f2) / det;
    x2 -= (a * f2 - c * f1) / det;
  }
  EXPECT_NEAR(f.left.x, (double)x1, 1e-12 + 1e-9 * (double)x1) << t << " " << region_name(f);
  EXPECT_NEAR(f.right.x, (double)x2, 1e-12 + 1e-9 * (double)x2) << t << " " << region_name(f);
}

TEST(Precision, FieldsAgreeWithALongDoubleSolution) {
  struct Case {
    ModelParameters p;
    double t;
  };
  for (const Case& c : {Case{sample_parameters(), 800.5}, Case{sample_parameters(), 1000},
                        Case{sample_parameters(), 1499.5}, Case{EUTECTIC, 1100},
                        Case{MONOTECTIC, 1020}, Case{CONGRUENT, 990}}) {
    const TemperatureMap map = analytic_temperature_map(c.p, c.t);
    ASSERT_FALSE(map.fields.empty()) << c.t;
    for (const Field& f : map.fields) {
      if (f.left_phase == f.right_phase) continue;  // gaps: checked against the gap equation
      expect_long_double_tangent(c.p, c.t, f);
      EXPECT_GT(f.newton_steps, 0) << "refined on both conditions";
    }
  }
}

// --- Refinement and determinism ---------------------------------------------------

TEST(Refinement, NewtonOnTheTangentConditionsRecoversTheFieldFromAFarStart) {
  const ModelParameters p = sample_parameters();
  const double t = 1000.0;
  const TemperatureMap map = analytic_temperature_map(p, t);
  ASSERT_EQ(map.fields.size(), 1u);
  const PhaseState beta = phase_state(p, Phase::beta, t);
  const PhaseState alpha = phase_state(p, Phase::alpha, t);
  double ub = map.fields[0].left.u + 0.3;
  double ua = map.fields[0].right.u - 0.3;
  int steps = 0;
  ASSERT_TRUE(refine_tie_line(beta, alpha, ub, ua, steps));
  EXPECT_GT(steps, 2);
  EXPECT_NEAR(composition_from_log_odds(ub).x, map.fields[0].left.x, 1e-13);
  EXPECT_NEAR(composition_from_log_odds(ua).x, map.fields[0].right.x, 1e-13);
  // Equal chemical potentials of both components at the refined ends.
  const Composition cb = composition_from_log_odds(ub);
  const Composition ca = composition_from_log_odds(ua);
  EXPECT_NEAR(potential(beta, cb, Component::A), potential(alpha, ca, Component::A), 1e-9);
  EXPECT_NEAR(potential(beta, cb, Component::B), potential(alpha, ca, Component::B), 1e-9);
  EXPECT_NEAR(slope(beta, cb), slope(alpha, ca), 1e-9);

  // Both ends in one phase at one composition: no tie-line to refine.
  double u1 = 0.2;
  double u2 = 0.2;
  EXPECT_FALSE(refine_tie_line(alpha, alpha, u1, u2, steps));
  EXPECT_EQ(u1, 0.2);
}

TEST(Determinism, ThreadsDoNotChangeOneBit) {
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(800, 1300, 0.05, range), RangeFault::none);
  for (const ModelParameters& p : {EUTECTIC, MONOTECTIC}) {
    const PhaseDiagram one = analytic_phase_diagram(p, range, 1);
    const PhaseDiagram two = analytic_phase_diagram(p, range, 2);
    ASSERT_EQ(one.rows.size(), two.rows.size());
    for (std::size_t i = 0; i < one.rows.size(); ++i) {
      ASSERT_EQ(one.rows[i].temperature, two.rows[i].temperature);
      ASSERT_EQ(assemblage(one.rows[i]), assemblage(two.rows[i]));
      ASSERT_EQ(one.rows[i].fields.size(), two.rows[i].fields.size());
      for (std::size_t k = 0; k < one.rows[i].fields.size(); ++k) {
        ASSERT_EQ(one.rows[i].fields[k].left.u, two.rows[i].fields[k].left.u);
        ASSERT_EQ(one.rows[i].fields[k].right.u, two.rows[i].fields[k].right.u);
      }
    }
    ASSERT_EQ(one.events.size(), two.events.size());
    for (std::size_t i = 0; i < one.events.size(); ++i) {
      EXPECT_EQ(one.events[i].kind, two.events[i].kind);
      EXPECT_EQ(one.events[i].temperature, two.events[i].temperature);
      EXPECT_EQ(one.events[i].compositions, two.events[i].compositions);
    }
  }
}

}  // namespace
