// Order-disorder phases (a phase with its disordered part): the ordered
// phase equals its disordered part wherever its substitutional sublattices
// hold equal fractions, the second-order transition of the Bragg-Williams
// B2 phase where theory puts it, the internal equilibrium against a brute
// force, the derivatives and potentials, the phase that never disorders, and
// the loader's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "calphad/cef.hpp"
#include "phase_checks.hpp"

namespace alloy::calphad::order_disorder_tests {
namespace {

constexpr double ORDERING_ENERGY = -8339.45353;  // u of tests/data/tdb/co_fe_b2.tdb, J/mol
constexpr double ORDERING_TEMPERATURE = 1003.0;  // -u/R, K

std::string fixture(const char* name = "co_fe_b2.tdb") { return phase_checks::tdb_fixture(name); }

BinarySystem load(const std::string& text, const std::vector<std::string>& phases = {}) {
  BinarySystem system;
  std::string error;
  EXPECT_TRUE(load_binary_system(text, "co_fe_b2.tdb", "CO", "FE", phases, system, error)) << error;
  return system;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Site fractions (Co, Fe on each substitutional sublattice, then VA) with
// X(Fe) = x on both substitutional sublattices, or x +- eta.
std::vector<double> site_fractions(double x, double eta = 0) {
  return {1 - x - eta, x + eta, 1 - x + eta, x - eta, 1};
}

// The disordered part alone is BCC_A2 loaded as a phase of its own (a
// one-sublattice solution, evaluated by other code): the B2 phase equals it
// wherever both sublattices hold the same fractions, at every composition
// and temperature, magnetic term included.
TEST(OrderDisorderPhase, EqualsItsDisorderedPartWhereTheSublatticesAgree) {
  const BinarySystem both = load(fixture());
  ASSERT_EQ(both.phases.size(), 1u) << "the disordered part is the ordered phase's branch, not a phase";
  EXPECT_EQ(both.phases[0].name(), "BCC_B2");
  const BinarySystem a2 = load(fixture(), {"BCC_A2"});
  ASSERT_EQ(a2.phases.size(), 1u);
  for (double t : {500.0, 1000.0, 1500.0}) {
    const PhaseAtTemperature b2 = both.phases[0].at_temperature(t);
    const PhaseAtTemperature dis = a2.phases[0].at_temperature(t);
    detail::CefValue f;
    for (double x : {0.01, 0.2, 0.5, 0.77, 0.99}) {
      b2.sublattice_model()->gibbs_per_atom(site_fractions(x), f);
      const double g = dis.at(x, 1 - x).g;
      EXPECT_NEAR(f.v, g, 1e-9 * std::fabs(g)) << "x = " << x << " T = " << t;
    }
  }
}

// Bragg-Williams: the disordered state orders where T < T_c(X) =
// 4 T_c(1/2) X (1 - X), a second-order transition, so the two sublattices'
// fractions part inside that range and agree outside it, and G lies below
// the disordered part's only inside it.
TEST(OrderDisorderPhase, OrdersInsideTheSecondOrderLine) {
  const BinarySystem b2 = load(fixture());
  const BinarySystem a2 = load(fixture(), {"BCC_A2"});
  for (double t : {600.0, 900.0, 990.0}) {
    const PhaseAtTemperature at = b2.phases[0].at_temperature(t);
    const PhaseAtTemperature dis = a2.phases[0].at_temperature(t);
    // The ends of the ordered range: X (1 - X) = T / (4 T_c(1/2)).
    const double edge = 0.5 - std::sqrt(0.25 - t / (4 * ORDERING_TEMPERATURE));
    for (double x : {edge - 0.03, edge - 0.005, edge + 0.005, edge + 0.03, 0.5, 1 - edge - 0.01, 1 - edge + 0.01}) {
      if (!(x > 0 && x < 1)) continue;
      const std::vector<double> y = at.site_fractions(x, 1 - x);
      ASSERT_EQ(y.size(), 5u);
      const double order = std::fabs(y[1] - y[3]);
      const double g = at.at(x, 1 - x).g, g_dis = dis.at(x, 1 - x).g;
      const std::string where = "x = " + std::to_string(x) + " T = " + std::to_string(t);
      if (x > edge && x < 1 - edge) {
        EXPECT_GT(order, 1e-3) << where;
        EXPECT_LT(g, g_dis - 1e-6) << where;
      } else {
        EXPECT_LT(order, 1e-5) << where;
        EXPECT_NEAR(g, g_dis, 1e-9 * std::fabs(g_dis)) << where;
      }
    }
  }
  // Above T_c(1/2) it is disordered everywhere.
  const PhaseAtTemperature above = b2.phases[0].at_temperature(1050);
  const std::vector<double> y = above.site_fractions(0.5, 0.5);
  EXPECT_LT(std::fabs(y[1] - y[3]), 1e-5);
}

// The internal equilibrium against random site fractions (none lies below
// G at its composition), and the derivatives and chemical potentials against
// their definitions, on both sides of the transition.
TEST(OrderDisorderPhase, InternalEquilibriumDerivativesAndPotentials) {
  const BinarySystem b2 = load(fixture());
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  detail::CefValue f;
  for (double t : {700.0, 950.0, 1200.0}) {
    const PhaseAtTemperature at = b2.phases[0].at_temperature(t);
    const detail::CefAtTemperature& cef = *at.sublattice_model();
    for (int i = 0; i < 800; ++i) {
      const double u = std::pow(uniform(random), i % 2 ? 1.0 : 6.0), v = uniform(random);
      const std::vector<double> y{1 - u, u, 1 - v, v, 1};
      const double x = cef.atoms_b(y) / cef.atoms(y);
      if (!(x > 1e-6 && x < 1 - 1e-6)) continue;
      cef.gibbs_per_atom(y, f);
      // The line search's value alone, disordered part and magnetic term
      // included, is the same number to the last bit.
      EXPECT_EQ(cef.gibbs_per_atom_value(y), f.v) << "x = " << x << " T = " << t;
      EXPECT_GE(f.v, at.at(x, 1 - x).g - 1e-7 * (1 + std::fabs(f.v))) << "x = " << x << " T = " << t;
    }
    for (double x : {0.05, 0.3, 0.45, 0.5, 0.62, 0.9}) {
      phase_checks::expect_slope_curvature_and_potentials(at, x, "x = " + std::to_string(x) + " T = " + std::to_string(t));
    }
  }
}

// A phase that never disorders keeps its ordered terms whole and takes no
// entropy from its disordered part: where the sublattices agree it lies
// above the disordered part by the ordered end members' energy there,
// 2 u X (1 - X) per mole of atoms (one atom per formula unit).
TEST(OrderDisorderPhase, NeverDisorderKeepsTheOrderedTermsWhole) {
  const BinarySystem never = load(replaced(fixture(), "DIS_PART BCC_A2,,,", "NEVER_DISORDER BCC_A2"));
  const BinarySystem a2 = load(fixture(), {"BCC_A2"});
  ASSERT_EQ(never.phases.size(), 1u);
  detail::CefValue f;
  for (double t : {700.0, 1300.0}) {
    const PhaseAtTemperature at = never.phases[0].at_temperature(t);
    const PhaseAtTemperature dis = a2.phases[0].at_temperature(t);
    for (double x : {0.1, 0.5, 0.8}) {
      at.sublattice_model()->gibbs_per_atom(site_fractions(x), f);
      EXPECT_NEAR(f.v - dis.at(x, 1 - x).g, 2 * ORDERING_ENERGY * x * (1 - x), 1e-8) << x;
    }
  }
}

// A B2 phase whose ordering is first order (tests/data/tdb/first_order_b2.tdb):
// at 2400 K an ordered and a disordered minimum coexist near X = 0.45 and
// cross.  The crossing is a knot of G: the branches meet there with equal G,
// the slope falls across it, and the site fractions jump from one branch to
// the other.  The Bragg-Williams phase, second order, has no knot.

TEST(OrderDisorderPhase, CrossingBranchesAreKnotsOfG) {
  BinarySystem system;
  std::string error;
  ASSERT_TRUE(load_binary_system(fixture("first_order_b2.tdb"), "first_order_b2.tdb", "A", "B", {}, system, error))
      << error;
  ASSERT_EQ(system.phases.size(), 1u);
  // At 2400 K each crossing lies where both branches reach the survey
  // points either side; at 2310 K and at 2096 K (just above the line's
  // second-order part) inside a survey cell that neither branch spans: the
  // ordered one ends and the disordered one begins within it.  The phase is
  // symmetric in A and B, so its knots mirror each other.
  struct Case {
    double t, from, to;  // where the crossing below X = 1/2 lies
  };
  for (const Case& c : {Case{2400, 0.43, 0.47}, Case{2310, 0.40, 0.43}, Case{2096, 0.34, 0.36}}) {
    const PhaseAtTemperature at = system.phases[0].at_temperature(c.t);
    const std::vector<double> knots = at.knots();
    ASSERT_EQ(knots.size(), 2u) << c.t;  // either side of X = 1/2
    EXPECT_NEAR(knots[0], 1 - knots[1], 1e-9) << c.t;
    EXPECT_GT(knots[0], c.from) << c.t;
    EXPECT_LT(knots[0], c.to) << c.t;
    for (double k : knots) {
      const double h = 1e-7;
      const GibbsPoint left = at.at(k - h, 1 - k + h), right = at.at(k + h, 1 - k - h);
      const std::vector<double> y_left = at.site_fractions(k - h, 1 - k + h);
      const std::vector<double> y_right = at.site_fractions(k + h, 1 - k - h);
      const double order_left = std::fabs(y_left[1] - y_left[3]), order_right = std::fabs(y_right[1] - y_right[3]);
      EXPECT_GT(std::fabs(order_left - order_right), 0.1) << k;
      // Continuous G, a slope that falls by far more than its change over 2h.
      EXPECT_NEAR(right.g - left.g, 0.5 * (left.dg + right.dg) * 2 * h, 1e-6) << k;
      EXPECT_GT(left.dg - right.dg, 10.0) << k;
    }
  }
  const BinarySystem b2 = load(fixture());
  EXPECT_TRUE(b2.phases[0].at_temperature(900).knots().empty());
}

// Between two anchor temperatures a phase's survey is carried from the
// anchors' minima.  It must hold what descents from every covering start
// hold, composition by composition: as many minima, the lowest at the same
// energy.  Across the second-order line of the Bragg-Williams B2 (its
// ordered branch appears below T_c(X) = 4 * 1003 K * X(1 - X) and merges
// into the disordered one above), where the first-order ordered branch
// appears beside the disordered one and crosses it, and for the Cu-Mg Laves
// phase, whose one branch is carried by a single descent from the anchors'
// minima interpolated in T.
TEST(OrderDisorderPhase, CarriedSurveysHoldTheCoveringMinima) {
  BinarySystem first_order, cumg;
  std::string error;
  ASSERT_TRUE(load_binary_system(fixture("first_order_b2.tdb"), "first_order_b2.tdb", "A", "B", {}, first_order,
                                 error))
      << error;
  ASSERT_TRUE(load_binary_system(fixture("cu_mg.tdb"), "cu_mg.tdb", "CU", "MG", {}, cumg, error)) << error;
  struct Case {
    BinarySystem system;
    std::string phase;
    double from, to;
  };
  const BinarySystem b2 = load(fixture());
  const Case cases[] = {{b2, b2.phases[0].name(), 500, 1100},
                        {first_order, first_order.phases[0].name(), 2000, 2900},
                        {cumg, "CU2MG", 700, 1400}};
  for (const Case& c : cases) {
    int anchors_between = 0;
    const auto named = std::find_if(c.system.phases.begin(), c.system.phases.end(),
                                    [&](const BinaryPhase& p) { return p.name() == c.phase; });
    ASSERT_NE(named, c.system.phases.end()) << c.phase;
    for (double t = c.from; t <= c.to; t += 11) {
      if (std::fmod(t, detail::CefSurvey::ANCHOR_SPACING) != 0) ++anchors_between;
      const PhaseAtTemperature at = named->at_temperature(t);
      const detail::CefAtTemperature& cef = *at.sublattice_model();
      const detail::CefSurvey& carried = cef.survey();
      const std::shared_ptr<const detail::CefSurvey> covering = detail::cef_covering_survey(cef);
      ASSERT_EQ(carried.minima.size(), covering->minima.size());
      detail::CefValue f;
      auto lowest = [&](const std::vector<std::vector<double>>& minima) {
        double least = INFINITY;
        for (const std::vector<double>& y : minima) {
          cef.gibbs_per_atom(y, f);
          least = std::min(least, f.v);
        }
        return least;
      };
      for (std::size_t j = 0; j < carried.minima.size(); ++j) {
        const double x = static_cast<double>(j + 1) / detail::CefSurvey::CELLS;
        ASSERT_EQ(carried.minima[j].size(), covering->minima[j].size()) << "T = " << t << " X = " << x;
        const double g = lowest(covering->minima[j]);
        EXPECT_NEAR(lowest(carried.minima[j]), g, 1e-9 * (1 + std::fabs(g))) << "T = " << t << " X = " << x;
      }
    }
    EXPECT_GT(anchors_between, 40);
  }
}

// What the loader refuses, by name.
TEST(OrderDisorderPhase, RefusesWhatItCannotPartition) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"DIS_PART BCC_A2,,,", "DIS_PART FCC_A1,,,", "co_fe_b2.tdb:18: phase BCC_B2: its disordered part FCC_A1 is not declared"},
      {"CONSTITUENT BCC_B2 :CO,FE:CO,FE:VA: !", "CONSTITUENT BCC_B2 :CO:CO,FE:VA: !",
       "phase BCC_B2: an order-disorder phase that does not reach both pure elements"},
      {"DIS_PART BCC_A2,,,", "DIS_PART BCC_B2,,,", "phase BCC_B2: a disordered part BCC_B2 that has a disordered part"},
  };
  for (const Case& c : cases) {
    BinarySystem system;
    std::string error;
    EXPECT_FALSE(load_binary_system(replaced(fixture(), c.from, c.to), "co_fe_b2.tdb", "CO", "FE", {}, system, error))
        << c.to;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace alloy::calphad::order_disorder_tests
