// The energies and their derivatives stay finite all the way to the pure
// elements, for every phase of every database fixture: the mapper samples
// phases at X(B) about 1e-300 and relies on what it gets back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "calphad/magnetic.hpp"
#include "support/text_files.hpp"

namespace alloy::calphad {
namespace {

// X(B) and 1 - X(B) at log-odds s = ln(X/(1-X)), each to full precision
// (the smaller one down to the subnormals).
struct Fractions {
  double x, y;
};

Fractions from_log_odds(double s) {
  if (s < 0) {
    const double e = std::exp(s);
    return {e / (1.0 + e), 1.0 / (1.0 + e)};
  }
  const double e = std::exp(-s);
  return {1.0 / (1.0 + e), e / (1.0 + e)};
}

struct System {
  const char* file;
  const char* a;
  const char* b;
  std::vector<std::string> phases;  // empty: every phase
};

// Every fixture, with each pair of its elements that has phases.  In the
// Ag-Cu-Ni database the Ni-side pairs leave out the two phases whose models
// are refused.
const std::vector<System>& systems() {
  static const std::vector<System> all = {
      {"ag_cu.tdb", "AG", "CU", {}},
      {"ag_cu_ni.tdb", "AG", "CU", {}},
      {"ag_cu_ni.tdb", "CU", "NI", {"LIQUID", "FCC_A1"}},
      {"ag_cu_ni.tdb", "AG", "NI", {"LIQUID", "FCC_A1"}},
      {"al_zn.tdb", "AL", "ZN", {}},
      {"a_b_compounds.tdb", "A", "B", {}},
      {"al_zr.tdb", "AL", "ZR", {}},
      {"co_fe_b2.tdb", "CO", "FE", {}},
      {"cu_mg.tdb", "CU", "MG", {}},
      {"cu_ni.tdb", "CU", "NI", {}},
      {"fe_c_interstitial.tdb", "FE", "C", {}},
      {"first_order_b2.tdb", "A", "B", {}},
      {"knot_gap.tdb", "A", "B", {}},
      {"pb_sn.tdb", "PB", "SN", {}},
  };
  return all;
}

TEST(NearPureEnds, EveryFixtureIsSwept) {
  std::set<std::string> swept;
  for (const System& s : systems()) swept.insert(s.file);
  for (const std::string& name : test_support::listing(TDB_DATA_DIR)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tdb") {
      EXPECT_TRUE(swept.count(name)) << name << " is not in the sweep below";
    }
  }
}

// G, dG/dX and both chemical potentials finite for every 0 < X < 1 down to
// the smallest subnormal; d2G/dX2 finite wherever its ideal part RT/(X(1-X))
// is a double, and beyond that a positive overflow, never NaN.  A phase of
// several sublattices down to X about 1e-130 (log-odds 300), every tenth
// composition: its Hessian in the site fractions, RT/y, overflows where a
// fraction nears 1e-305, and the mapper then takes its far knots nearer; a
// phase that does not reach both pure elements is left to its own tests.
TEST(NearPureEnds, EveryPhaseFiniteOverTheWholeLogOddsRange) {
  constexpr double BIG = std::numeric_limits<double>::max();
  int magnetic_phases = 0;
  for (const System& sys : systems()) {
    BinarySystem system;
    std::string error;
    ASSERT_TRUE(load_binary_system(test_support::read_file(std::string(TDB_DATA_DIR) + "/" + sys.file), sys.file,
                                   sys.a, sys.b, sys.phases, system, error))
        << error;
    for (const BinaryPhase& phase : system.phases) {
      if (phase.is_compound()) continue;
      if (phase.composition_range() != std::pair<double, double>{0.0, 1.0}) continue;
      const auto [t_low, t_high] = phase.temperature_range();
      bool magnetic = false;
      for (double fraction : {0.0, 0.01, 0.1, 0.3, 0.6, 0.99}) {
        const double t = t_low + fraction * (std::fmin(t_high, 6000.0) - t_low);
        ASSERT_TRUE(phase.covers(t, error)) << error;
        const PhaseAtTemperature p = phase.at_temperature(t);
        magnetic = magnetic || p.terms().magnetic;
        const double rt = GAS_CONSTANT * t;
        const bool sublattices = p.sublattice_model() != nullptr;
        for (int i = -1490; i <= 1490; ++i) {
          if (sublattices && (i % 10 != 0 || std::abs(i) > 600)) continue;
          const Fractions f = from_log_odds(0.5 * i);
          ASSERT_TRUE(f.x > 0 && f.y > 0) << i;
          const GibbsPoint g = p.at(f.x, f.y);
          const ChemicalPotentials mu = p.potentials(f.x, f.y);
          const std::string where = std::string(sys.file) + " " + sys.a + "-" + sys.b + " " + phase.name() +
                                    " T=" + std::to_string(t) + " log-odds " + std::to_string(0.5 * i);
          ASSERT_TRUE(std::isfinite(g.g)) << where;
          ASSERT_TRUE(std::isfinite(g.dg)) << where << " dG " << g.dg;
          ASSERT_TRUE(std::isfinite(mu.mu_a) && std::isfinite(mu.mu_b)) << where;
          if (rt / f.x < BIG / 4 && rt / f.y < BIG / 4) {
            ASSERT_TRUE(std::isfinite(g.d2g)) << where << " d2G " << g.d2g;
          } else {
            ASSERT_GT(g.d2g, 0.0) << where;
          }
        }
      }
      if (magnetic) ++magnetic_phases;
    }
  }
  // The fcc of Cu-Ni, and of Cu-Ni and Ag-Ni out of Ag-Cu-Ni: T_C goes to
  // zero at the Cu and the Ag end; and knot_gap's, at its A end.
  EXPECT_EQ(magnetic_phases, 4);
}

// The magnetic function written in u = T_C/T (used where T_C is too small for
// the chain rule through tau = 1/u) against f(tau) carried over by the chain
// rule: df/du = -tau^2 df/dtau, d2f/du2 = tau^4 d2f/dtau2 + 2 tau^3 df/dtau.
TEST(NearPureEnds, MagneticFunctionInTcOverTAgreesWithItInTau) {
  for (const MagneticConstants c : {MagneticConstants(-1, 0.4), MagneticConstants(-3, 0.28)}) {
    for (double tau : {0.05, 0.3, 0.8, 0.999, 1.0, 1.001, 1.5, 3.0, 20.0}) {
      const Value3 in_tau = ihj_f(tau, c);
      const Value3 in_u = ihj_f_of_u(1.0 / tau, tau <= 1.0, c);
      const double d1 = -tau * tau * in_tau.d1;
      const double d2 = tau * tau * tau * tau * in_tau.d2 + 2.0 * tau * tau * tau * in_tau.d1;
      EXPECT_NEAR(in_u.v, in_tau.v, 1e-13 * (1 + std::fabs(in_tau.v))) << tau;
      EXPECT_NEAR(in_u.d1, d1, 1e-12 * (1 + std::fabs(d1))) << tau;
      EXPECT_NEAR(in_u.d2, d2, 1e-12 * (1 + std::fabs(d2))) << tau;
    }
  }
}

}  // namespace
}  // namespace alloy::calphad
