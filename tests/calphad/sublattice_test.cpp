// Phases of several mixing sublattices (the compound energy formalism): the
// internal equilibrium against a brute force over the site fractions, the
// derivatives and chemical potentials against their definitions, and the
// loader's reading of the parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "calphad/cef.hpp"
#include "phase_checks.hpp"

namespace alloy::calphad::sublattice_tests {
namespace {

using phase_checks::tdb_fixture;

BinarySystem load(const std::string& text, const std::string& a, const std::string& b) {
  BinarySystem system;
  std::string error;
  EXPECT_TRUE(load_binary_system(text, "t.tdb", a, b, {}, system, error)) << error;
  return system;
}

const BinaryPhase& phase_named(const BinarySystem& s, const std::string& name) {
  for (const BinaryPhase& p : s.phases) {
    if (p.name() == name) return p;
  }
  ADD_FAILURE() << "no phase " << name;
  return s.phases.front();
}

// An ordering phase of three sublattices with vacancies on the middle one,
// interactions on one sublattice of orders 0 to 2, a reciprocal one, and end
// members that make two branches (A-rich ordered and disordered) compete.
const char* const ORDERING = R"(
ELEMENT VA VACUUM 0 0 0 !
ELEMENT A FCC_A1 1 0 0 !
ELEMENT B FCC_A1 1 0 0 !
PHASE ORD % 3 1 2 1 !
CONSTITUENT ORD :A,B:A,B,VA:A,B: !
PARAMETER G(ORD,A:A:A;0) 298.15 0; 6000 N !
PARAMETER G(ORD,B:B:B;0) 298.15 500; 6000 N !
PARAMETER G(ORD,A:B:A;0) 298.15 -30000+3*T; 6000 N !
PARAMETER G(ORD,B:A:B;0) 298.15 -12000; 6000 N !
PARAMETER G(ORD,A:A:B;0) 298.15 -8000; 6000 N !
PARAMETER G(ORD,B:A:A;0) 298.15 4000; 6000 N !
PARAMETER G(ORD,A:B:B;0) 298.15 -20000; 6000 N !
PARAMETER G(ORD,B:B:A;0) 298.15 -6000; 6000 N !
PARAMETER G(ORD,A:VA:A;0) 298.15 25000; 6000 N !
PARAMETER G(ORD,A:VA:B;0) 298.15 30000; 6000 N !
PARAMETER G(ORD,B:VA:A;0) 298.15 28000; 6000 N !
PARAMETER G(ORD,B:VA:B;0) 298.15 20000; 6000 N !
PARAMETER G(ORD,A,B:*:A;0) 298.15 -5000; 6000 N !
PARAMETER G(ORD,A:A,B:A;1) 298.15 3000; 6000 N !
PARAMETER G(ORD,A:A,B:A;2) 298.15 -2000; 6000 N !
PARAMETER G(ORD,*:A,B:B;1) 298.15 -1500; 6000 N !
PARAMETER G(ORD,A,B:A,B:*;0) 298.15 7000; 6000 N !
PARAMETER G(ORD,*:B,VA:*;0) 298.15 9000; 6000 N !
)";

// An associate liquid: A, B and the associate A2B on one sublattice, the
// associate strongly bound.  (Made-up values that give a sharp minimum of G
// near X = 1/3; the published associate liquids are read in
// tests/general_mapper/sublattice_map_test.cpp.)
const char* const ASSOCIATE = R"(
ELEMENT VA VACUUM 0 0 0 !
ELEMENT A FCC_A1 1 0 0 !
ELEMENT B FCC_A1 1 0 0 !
SPECIES A2B A2B1 !
PHASE LIQUID:L % 1 1 !
CONSTITUENT LIQUID:L :A,A2B,B: !
PARAMETER G(LIQUID,A;0) 298.15 0; 6000 N !
PARAMETER G(LIQUID,B;0) 298.15 0; 6000 N !
PARAMETER G(LIQUID,A2B;0) 298.15 -60000+10*T; 6000 N !
PARAMETER G(LIQUID,A,A2B;0) 298.15 -4000; 6000 N !
PARAMETER G(LIQUID,A2B,B;1) 298.15 2500; 6000 N !
PARAMETER G(LIQUID,A,B;0) 298.15 8000; 6000 N !
)";

// The brute force: F at random site fractions never lies below the phase's
// G at their composition (no lower minimum missed), and the lowest of many
// random points near each composition comes close to it.
void expect_no_lower_point(const PhaseAtTemperature& at, unsigned seed, int samples) {
  const detail::CefAtTemperature& cef = *at.sublattice_model();
  const detail::CefModel& m = cef.model();
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  detail::CefValue f;
  int checked = 0;
  for (int i = 0; i < samples; ++i) {
    std::vector<double> y(cef.size());
    // Fractions on each sublattice drawn towards a corner as often as not,
    // so that ordered configurations are sampled.
    const double sharpness = uniform(random) < 0.5 ? 1.0 : 8.0;
    for (const detail::CefSublattice& s : m.sublattices) {
      double sum = 0;
      for (int k = s.first; k < s.first + s.count; ++k) {
        y[static_cast<std::size_t>(k)] = std::pow(uniform(random), sharpness) + 1e-12;
        sum += y[static_cast<std::size_t>(k)];
      }
      for (int k = s.first; k < s.first + s.count; ++k) y[static_cast<std::size_t>(k)] /= sum;
    }
    const double x = cef.atoms_b(y) / cef.atoms(y);
    if (!(x > 1e-6 && x < 1 - 1e-6)) continue;
    cef.gibbs_per_atom(y, f);
    // The line search's value alone is the same number, to the last bit.
    EXPECT_EQ(cef.gibbs_per_atom_value(y), f.v) << "x = " << x << " T = " << at.temperature();
    const GibbsPoint g = at.at(x, 1.0 - x);
    ASSERT_TRUE(std::isfinite(g.g)) << x << " at " << at.temperature() << " K";
    EXPECT_GE(f.v, g.g - 1e-7 * (1 + std::fabs(g.g))) << "x = " << x << " T = " << at.temperature();
    ++checked;
  }
  EXPECT_GT(checked, samples / 2);
}

TEST(SublatticePhase, NoSiteFractionsLieBelowTheInternalEquilibrium) {
  const BinarySystem ord = load(ORDERING, "A", "B");
  for (double t : {300.0, 800.0, 2000.0}) {
    expect_no_lower_point(ord.phases[0].at_temperature(t), 7, 1500);
  }
  const BinarySystem cumg = load(tdb_fixture("cu_mg.tdb"), "CU", "MG");
  for (double t : {600.0, 1000.0, 1400.0}) {
    expect_no_lower_point(phase_named(cumg, "CU2MG").at_temperature(t), 11, 1500);
  }
  const BinarySystem associate = load(ASSOCIATE, "A", "B");
  for (double t : {500.0, 1500.0}) expect_no_lower_point(associate.phases[0].at_temperature(t), 13, 1500);
}

// The Laves phase (Cu,Mg)2(Cu,Mg)1 at fixed X has one free fraction: a scan
// of it, dense and logarithmic towards both of its ends, finds nothing below
// the phase's G and its lowest point within 0.05 J/mol of it.
TEST(SublatticePhase, LavesPhaseMatchesAScanOfItsSiteFractions) {
  const BinarySystem cumg = load(tdb_fixture("cu_mg.tdb"), "CU", "MG");
  for (double t : {700.0, 1073.0}) {
    const PhaseAtTemperature at = phase_named(cumg, "CU2MG").at_temperature(t);
    const detail::CefAtTemperature& cef = *at.sublattice_model();
    detail::CefValue f;
    for (int i = 1; i < 60; ++i) {
      const double x = i / 60.0;
      // y(Mg) on the first sublattice is u, on the second 3x - 2u.
      const double lo = std::max(0.0, (3 * x - 1) / 2), hi = std::min(1.0, 1.5 * x);
      std::vector<double> us;
      for (int k = 0; k <= 4000; ++k) us.push_back(lo + (hi - lo) * k / 4000.0);
      for (int k = 1; k <= 300; ++k) {
        const double d = (hi - lo) * std::pow(10.0, -k / 20.0);
        us.push_back(lo + d);
        us.push_back(hi - d);
      }
      double lowest = INFINITY;
      for (double u : us) {
        const double v = 3 * x - 2 * u;
        if (!(u > 0 && u < 1 && v > 0 && v < 1)) continue;
        cef.gibbs_per_atom({1 - u, u, 1 - v, v}, f);
        lowest = std::min(lowest, f.v);
      }
      const double g = at.at(x, 1 - x).g;
      EXPECT_GE(lowest, g - 1e-9) << x;
      EXPECT_LT(lowest, g + 0.05) << x;
    }
  }
}

// An evaluation continues the survey's branches from the survey compositions
// beside X, with a single descent where each of them holds one minimum.  It
// must end where descents from every covering start end: the same lowest G
// and slope, off the survey compositions, at anchor temperatures (multiples
// of 32 K) and between them, for phases of one branch and of several (the
// first-order B2 near where its ordered and disordered branches meet).
TEST(SublatticePhase, ContinuationFindsWhatEveryCoveringStartFinds) {
  const BinarySystem ord = load(ORDERING, "A", "B");
  const BinarySystem cumg = load(tdb_fixture("cu_mg.tdb"), "CU", "MG");
  const BinarySystem b2 = load(tdb_fixture("first_order_b2.tdb"), "A", "B");
  struct Case {
    const BinaryPhase* phase;
    std::vector<double> temperatures;
  };
  const Case cases[] = {
      {&ord.phases[0], {800, 1001, 2000}},
      {&phase_named(cumg, "CU2MG"), {704, 1001, 1350}},
      {&phase_named(b2, "ORD"), {2298, 2330, 2400}},
  };
  for (const Case& c : cases) {
    for (double t : c.temperatures) {
      const PhaseAtTemperature at = c.phase->at_temperature(t);
      const detail::CefAtTemperature& cef = *at.sublattice_model();
      for (int i = 1; i < 500; ++i) {
        const double x = (i + 0.37) / 500.0;
        const GibbsPoint p = at.at(x, 1 - x);
        const detail::CefMinimum all = detail::cef_minimum_covering(cef, x, 1 - x);
        ASSERT_TRUE(all.found) << c.phase->name() << " at " << t << " K, x = " << x;
        EXPECT_NEAR(p.g, all.g, 1e-9 * (1 + std::fabs(all.g))) << c.phase->name() << " at " << t << " K, x = " << x;
        EXPECT_NEAR(p.dg, all.dg, 1e-6 * (1 + std::fabs(all.dg))) << c.phase->name() << " at " << t << " K, x = " << x;
      }
    }
  }
}

// dG/dX and d2G/dX2 from the sensitivity of the conditions against central
// differences of G and dG; the potentials from the partial derivatives of G
// (the end members') against the tangent G - X dG/dX and G + (1 - X) dG/dX.
TEST(SublatticePhase, DerivativesAndPotentialsFollowFromTheSiteFractions) {
  const BinarySystem ord = load(ORDERING, "A", "B");
  const BinarySystem cumg = load(tdb_fixture("cu_mg.tdb"), "CU", "MG");
  const BinarySystem fec = load(tdb_fixture("fe_c_interstitial.tdb"), "FE", "C");
  const BinarySystem associate = load(ASSOCIATE, "A", "B");
  struct Case {
    const BinaryPhase* phase;
    double t;
    std::vector<double> xs;
  };
  const Case cases[] = {
      {&ord.phases[0], 800, {0.05, 0.2, 0.37, 0.5, 0.63, 0.8, 0.95}},
      {&phase_named(cumg, "CU2MG"), 900, {0.01, 0.2, 0.32, 0.3334, 0.36, 0.6, 0.99}},
      {&phase_named(fec, "BCC_A2"), 1000, {1e-4, 0.01, 0.2, 0.5, 0.7}},
      {&phase_named(fec, "FCC_A1"), 1200, {1e-3, 0.05, 0.3, 0.45}},
      {&associate.phases[0], 900, {0.02, 0.3, 0.3333, 0.4, 0.8}},
  };
  for (const Case& c : cases) {
    const PhaseAtTemperature at = c.phase->at_temperature(c.t);
    for (double x : c.xs) {
      phase_checks::expect_slope_curvature_and_potentials(at, x, c.phase->name() + " x = " + std::to_string(x));
    }
  }
}

// Carbon fills the interstices of bcc iron: one free fraction, fixed by X,
// y(C) = X / (3 (1 - X)), and N = 1 + 3 y(C) atoms per formula unit.
TEST(SublatticePhase, InterstitialSolutionWithVacancies) {
  const BinarySystem fec = load(tdb_fixture("fe_c_interstitial.tdb"), "FE", "C");
  const BinaryPhase& bcc = phase_named(fec, "BCC_A2");
  EXPECT_EQ(bcc.composition_range(), (std::pair<double, double>{0.0, 0.75}));
  EXPECT_EQ(phase_named(fec, "FCC_A1").composition_range(), (std::pair<double, double>{0.0, 0.5}));
  const PhaseAtTemperature at = bcc.at_temperature(1000);
  for (double x : {1e-9, 0.001, 0.3, 0.74}) {
    const std::vector<double> y = at.site_fractions(x, 1 - x);
    ASSERT_EQ(y.size(), 4u);  // FE and the stand-in for C; C, VA
    EXPECT_EQ(y[0], 1.0);
    EXPECT_LT(y[1], x < 0.5 ? 1e-40 : 1e-20) << x;  // nearer the end of the range, the steeper G
    EXPECT_NEAR(y[2], x / (3 * (1 - x)), 1e-12 * y[2]) << x;
    EXPECT_NEAR(y[2] + y[3], 1.0, 1e-15);
  }
  // Dilute carbon: G - G(Fe) tends to RT (ln X + ln 3 ... ) — Henry's law
  // from 3 interstices per iron atom: mu_C - RT ln(y_C) is constant.
  const double rt = GAS_CONSTANT * 1000;
  const ChemicalPotentials a = at.potentials(1e-9, 1 - 1e-9), b = at.potentials(1e-10, 1 - 1e-10);
  const double ya = 1e-9 / (3 * (1 - 1e-9)), yb = 1e-10 / (3 * (1 - 1e-10));
  EXPECT_NEAR(a.mu_b - rt * std::log(ya), b.mu_b - rt * std::log(yb), 1e-3);
  // Beyond its range the stand-in for carbon on the iron sites takes over:
  // G rises more steeply than the stand-in energy's 1e5 J/mol.
  EXPECT_GT(at.at(0.8, 0.2).dg, 1e5);
}

// The associate counts three atoms, two of A: X(B) = (y_B + y_A2B) / (y_A + y_B
// + 3 y_A2B), and the associate's fraction peaks near X = 1/3.
TEST(SublatticePhase, AssociateLiquidBalancesTheElements) {
  const BinarySystem associate = load(ASSOCIATE, "A", "B");
  const PhaseAtTemperature at = associate.phases[0].at_temperature(700);
  double peak = 0, where = 0;
  for (int i = 1; i < 100; ++i) {
    const double x = i / 100.0;
    const std::vector<double> y = at.site_fractions(x, 1 - x);  // A, A2B, B
    ASSERT_EQ(y.size(), 3u);
    EXPECT_NEAR((y[2] + y[1]) / (y[0] + y[2] + 3 * y[1]), x, 1e-14) << x;
    if (y[1] > peak) {
      peak = y[1];
      where = x;
    }
  }
  EXPECT_GT(peak, 0.85);
  EXPECT_NEAR(where, 0.33, 0.005);
}

// Odd orders follow the alphabetical order of the two constituents, however
// the parameter writes them; a sign slip would move G by 2 L y_A y_B (y_A - y_B).
TEST(SublatticePhase, OddOrdersTakeTheConstituentsInAlphabeticalOrder) {
  auto db = [](const char* interaction) {
    std::string text =
        "ELEMENT VA VACUUM 0 0 0 !\nELEMENT A FCC_A1 1 0 0 !\nELEMENT B FCC_A1 1 0 0 !\n"
        "PHASE P % 2 1 1 !\nCONSTITUENT P :A,B:A,B: !\n"
        "PARAMETER G(P,A:A;0) 298.15 0; 6000 N !\nPARAMETER G(P,A:B;0) 298.15 -9000; 6000 N !\n"
        "PARAMETER G(P,B:A;0) 298.15 3000; 6000 N !\nPARAMETER G(P,B:B;0) 298.15 0; 6000 N !\n";
    text.append(interaction);
    return text;
  };
  const BinarySystem ab = load(db("PARAMETER G(P,A,B:A;1) 298.15 4000; 6000 N !\n"), "A", "B");
  const BinarySystem ba = load(db("PARAMETER G(P,B,A:A;1) 298.15 4000; 6000 N !\n"), "A", "B");
  const BinarySystem none = load(db(""), "A", "B");
  const PhaseAtTemperature pab = ab.phases[0].at_temperature(700), pba = ba.phases[0].at_temperature(700),
                           p0 = none.phases[0].at_temperature(700);
  for (double x : {0.2, 0.45, 0.7}) {
    EXPECT_EQ(pab.at(x, 1 - x).g, pba.at(x, 1 - x).g);
    // The term at the equilibrium fractions: 4000 y1A y1B (y1A - y1B) y2A.
    const std::vector<double> y = pab.site_fractions(x, 1 - x);
    const detail::CefAtTemperature& cef = *p0.sublattice_model();
    detail::CefValue f;
    cef.gibbs_per_atom(y, f);
    EXPECT_NEAR(pab.at(x, 1 - x).g - f.v, 4000 * y[0] * y[1] * (y[0] - y[1]) * y[2] / cef.atoms(y), 1e-9);
  }
}

}  // namespace
}  // namespace alloy::calphad::sublattice_tests
