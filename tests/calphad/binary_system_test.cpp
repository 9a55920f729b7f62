#include "calphad/binary_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "phase_checks.hpp"
#include "support/text_files.hpp"

namespace alloy::calphad {
namespace {

std::string fixture(const std::string& name) { return phase_checks::tdb_fixture(name); }

BinarySystem load(const std::string& text, const std::string& a, const std::string& b,
                  const std::vector<std::string>& phases = {}) {
  BinarySystem system;
  std::string error;
  EXPECT_TRUE(load_binary_system(text, "t.tdb", a, b, phases, system, error)) << error;
  return system;
}

std::string load_error(const std::string& text, const std::string& a, const std::string& b,
                       const std::vector<std::string>& phases = {}) {
  BinarySystem system;
  std::string error;
  EXPECT_FALSE(load_binary_system(text, "t.tdb", a, b, phases, system, error));
  return error;
}

// The record of a failed load of an A-B system from "t.tdb".
LoadError load_failure(const std::string& text) {
  BinarySystem system;
  LoadError error;
  EXPECT_FALSE(load_binary_system(text, "t.tdb", "A", "B", {}, system, error));
  return error;
}

const BinaryPhase* find_phase(const BinarySystem& s, const std::string& name) {
  for (const BinaryPhase& p : s.phases) {
    if (p.name() == name) return &p;
  }
  return nullptr;
}

std::vector<std::string> names(const BinarySystem& s) {
  std::vector<std::string> out;
  for (const BinaryPhase& p : s.phases) out.push_back(p.name());
  return out;
}

double g_at(const BinarySystem& s, const std::string& phase, double t, double x) {
  const BinaryPhase* p = find_phase(s, phase);
  EXPECT_NE(p, nullptr) << phase;
  if (p == nullptr) return NAN;
  std::string error;
  EXPECT_TRUE(p->covers(t, error)) << error;
  return p->at_temperature(t).at(x, 1.0 - x).g;
}

// Expected values computed apart from this code, by a plain script of the
// published functions (pure elements piece by piece, Redlich-Kister sums
// and the Inden-Hillert-Jarl term written out), R = 8.31451.
struct Expected {
  const char* file;
  const char* phase;
  double t, x, g;
};

TEST(BinarySystem, EnergiesMatchTheAssessmentsComputedApart) {
  const Expected cases[] = {
      {"pb_sn.tdb", "LIQUID", 300, 0.1, -16878.428045030},
      {"pb_sn.tdb", "LIQUID", 456.14, 0.74, -26203.943158533},
      {"pb_sn.tdb", "LIQUID", 550, 0.5, -36086.946767361},
      {"pb_sn.tdb", "LIQUID", 700, 0.3, -51730.025717005},
      {"pb_sn.tdb", "LIQUID", 1300, 0.9, -107910.395025021},
      {"pb_sn.tdb", "LIQUID", 2000, 0.01, -201955.519545237},
      {"pb_sn.tdb", "FCC_A1", 300, 0.1, -18964.311588732},
      {"pb_sn.tdb", "FCC_A1", 456.14, 0.74, -25734.974634896},
      {"pb_sn.tdb", "FCC_A1", 550, 0.5, -35534.565007087},
      {"pb_sn.tdb", "FCC_A1", 1300, 0.9, -102588.397779977},
      {"pb_sn.tdb", "BCT_A5", 300, 0.1, -17107.954598732},
      {"pb_sn.tdb", "BCT_A5", 456.14, 0.74, -25189.100732770},
      {"pb_sn.tdb", "BCT_A5", 700, 0.3, -47675.232668024},
      {"pb_sn.tdb", "BCT_A5", 2000, 0.01, -183272.622387536},
      // Cu-Ni: magnetic fcc (ferromagnetic on the Ni side, the
      // antiferromagnetic branch where T_C comes out negative).
      {"cu_ni.tdb", "FCC_A1", 300, 0.9, -8607.710405433},
      {"cu_ni.tdb", "FCC_A1", 500, 0.7, -17046.923885102},
      {"cu_ni.tdb", "FCC_A1", 600, 0.95, -21631.655518504},
      {"cu_ni.tdb", "FCC_A1", 900, 0.5, -41534.819067698},
      {"cu_ni.tdb", "FCC_A1", 1600, 0.3, -95185.814318198},
      {"cu_ni.tdb", "FCC_A1", 1800, 0.8, -111882.582125620},
      {"cu_ni.tdb", "FCC_A1", 400, 0.1, -13813.097295512},
      {"cu_ni.tdb", "LIQUID", 1400, 0.4, -77673.656082424},
      {"cu_ni.tdb", "LIQUID", 1800, 0.6, -115336.793635105},
      {"ag_cu.tdb", "LIQUID", 800, 0.2, -36945.811356169},
      {"ag_cu.tdb", "FCC_A1", 800, 0.2, -39285.019751388},
      {"ag_cu.tdb", "LIQUID", 1100, 0.6, -58359.194786809},
      {"ag_cu.tdb", "FCC_A1", 1100, 0.6, -57259.382782016},
      {"ag_cu.tdb", "LIQUID", 1400, 0.05, -90814.306248133},
      {"ag_cu.tdb", "FCC_A1", 1400, 0.05, -88976.463607401},
      {"al_zn.tdb", "LIQUID", 500, 0.3, -14126.560486846},
      {"al_zn.tdb", "FCC_A1", 500, 0.3, -17577.773604971},
      {"al_zn.tdb", "HCP_A3", 500, 0.3, -13920.121746971},
      {"al_zn.tdb", "LIQUID", 650, 0.8, -29743.601263596},
      {"al_zn.tdb", "FCC_A1", 650, 0.8, -29713.258705328},
      {"al_zn.tdb", "HCP_A3", 650, 0.8, -29120.147281328},
      {"al_zn.tdb", "LIQUID", 900, 0.5, -46214.815202412},
      {"al_zn.tdb", "FCC_A1", 900, 0.5, -44443.471906159},
      {"al_zn.tdb", "HCP_A3", 900, 0.5, -42531.876656159},
      {"al_zr.tdb", "FCC_A1", 600, 0.01, -21653.498982185},
      {"al_zr.tdb", "FCC_A1", 850, 0.2, -58656.229816918},
  };
  const std::pair<const char*, std::pair<const char*, const char*>> systems[] = {
      {"pb_sn.tdb", {"PB", "SN"}}, {"cu_ni.tdb", {"CU", "NI"}}, {"ag_cu.tdb", {"AG", "CU"}},
      {"al_zn.tdb", {"AL", "ZN"}}, {"al_zr.tdb", {"AL", "ZR"}}};
  for (const auto& [file, elements] : systems) {
    const BinarySystem s = load(fixture(file), elements.first, elements.second);
    for (const Expected& c : cases) {
      if (std::string(c.file) != file) continue;
      EXPECT_NEAR(g_at(s, c.phase, c.t, c.x), c.g, 1e-7 * std::fabs(c.g)) << file << " " << c.phase << " " << c.t;
    }
  }
}

TEST(BinarySystem, CompoundsAreOnePointPerMoleOfAtoms) {
  const BinarySystem s = load(fixture("al_zr.tdb"), "Al", "Zr");
  EXPECT_EQ(names(s), (std::vector<std::string>{"FCC_A1", "AL3ZR", "HCP_A3"}));
  const BinaryPhase* al3zr = find_phase(s, "AL3ZR");
  const BinaryPhase* hcp = find_phase(s, "HCP_A3");  // pure Zr within this system
  ASSERT_TRUE(al3zr && hcp);
  EXPECT_TRUE(al3zr->is_compound());
  EXPECT_DOUBLE_EQ(al3zr->compound_x(), 0.25);
  EXPECT_TRUE(hcp->is_compound());
  EXPECT_DOUBLE_EQ(hcp->compound_x(), 1.0);
  EXPECT_FALSE(find_phase(s, "FCC_A1")->is_compound());
  const struct {
    double t, al3zr, hcp;
  } cases[] = {{600, -68724.728426941, -26692.728566041}, {850, -81169.384649977, -42678.294006684}};
  for (const auto& c : cases) {
    const PhaseAtTemperature a = al3zr->at_temperature(c.t);
    EXPECT_TRUE(a.is_compound());
    EXPECT_DOUBLE_EQ(a.compound_x(), 0.25);
    EXPECT_NEAR(a.compound_gibbs(), c.al3zr, 1e-7 * std::fabs(c.al3zr));
    EXPECT_NEAR(hcp->at_temperature(c.t).compound_gibbs(), c.hcp, 1e-7 * std::fabs(c.hcp));
  }
}

// A small database in which every quantity is easy to work out by hand.
const char* const HAND = R"(
ELEMENT VA VACUUM 0 0 0 !
ELEMENT A  FCC_A1 1 0 0 !
ELEMENT B  FCC_A1 1 0 0 !
FUNCTION GA 298.15 -1000-10*T; 6000 N !
FUNCTION GB 298.15 -2000-5*T; 6000 N !
PHASE SOL % 2 2 1 !
CONSTITUENT SOL :A,B:VA: !
PARAMETER G(SOL,A:VA;0) 298.15 2*GA#; 6000 N !
PARAMETER G(SOL,B:VA;0) 298.15 2*GB#; 6000 N !
PARAMETER G(SOL,B,A:VA;1) 298.15 +3000; 6000 N !
PARAMETER G(SOL,B,A:VA;2) 298.15 +4000; 6000 N !
PARAMETER G(SOL,A,B:VA;0) 298.15 +R*T+P*0.01; 6000 N !
PHASE A2B % 2 2 1 !
CONSTITUENT A2B :A:B: !
PARAMETER G(A2B,A:B;0) 298.15 -30000+2*GA+GB; 6000 N !
)";

TEST(BinarySystem, HandWorkedSolutionPerMoleOfAtoms) {
  const BinarySystem s = load(HAND, "a", "b");
  EXPECT_EQ(s.element_a, "A");
  EXPECT_EQ(s.element_b, "B");
  const double t = 500, x = 0.3, y = 0.7;
  const double r = 8.31451;
  // Per formula unit: 2 atoms on the mixing sublattice.  The terms are in
  // (y - x), A before B alphabetically, though written (B,A).
  const double ga = -1000 - 10 * t, gb = -2000 - 5 * t;
  const double l0 = r * t + 1e5 * 0.01, l1 = 3000, l2 = 4000;
  const double d = y - x;
  const double g_formula = y * 2 * ga + x * 2 * gb + 2 * r * t * (x * std::log(x) + y * std::log(y)) +
                           x * y * (l0 + l1 * d + l2 * d * d);
  const PhaseAtTemperature sol = find_phase(s, "SOL")->at_temperature(t);
  EXPECT_NEAR(sol.at(x, y).g, g_formula / 2, 1e-9);
  const SolutionTerms& terms = sol.terms();
  EXPECT_DOUBLE_EQ(terms.g_a, ga);
  EXPECT_DOUBLE_EQ(terms.g_b, gb);
  EXPECT_DOUBLE_EQ(terms.rt, r * t);
  ASSERT_EQ(terms.rk.size(), 3u);
  EXPECT_DOUBLE_EQ(terms.rk[0], l0 / 2);
  EXPECT_DOUBLE_EQ(terms.rk[1], l1 / 2);
  EXPECT_DOUBLE_EQ(terms.rk[2], l2 / 2);
  EXPECT_FALSE(terms.magnetic);
  // The end members exactly, and their slopes infinite.
  const GibbsPoint pure_a = sol.at(0.0, 1.0);
  EXPECT_DOUBLE_EQ(pure_a.g, ga);
  EXPECT_TRUE(std::isinf(pure_a.dg) && pure_a.dg < 0);
  EXPECT_DOUBLE_EQ(sol.at(1.0, 0.0).g, gb);
  // The compound A2B: 3 atoms, x = 1/3.
  const BinaryPhase* a2b = find_phase(s, "A2B");
  ASSERT_NE(a2b, nullptr);
  EXPECT_DOUBLE_EQ(a2b->compound_x(), 1.0 / 3.0);
  EXPECT_NEAR(a2b->at_temperature(t).compound_gibbs(), (-30000 + 2 * ga + gb) / 3, 1e-9);
}

// Slope and curvature against differences of the energy, and the chemical
// potentials against the energy and Gibbs-Duhem, over every solution phase
// of the fixtures, at temperatures across their function ranges.
TEST(BinarySystem, DerivativesAndPotentialsAgreeWithTheEnergy) {
  const struct {
    const char* file;
    const char* a;
    const char* b;
    std::vector<double> temperatures;
  } systems[] = {
      {"pb_sn.tdb", "PB", "SN", {320, 456.14, 505.08, 650, 1500}},
      {"cu_ni.tdb", "CU", "NI", {300, 450, 633, 900, 1500, 1800}},
      {"ag_cu.tdb", "AG", "CU", {700, 1052, 1300}},
      {"al_zn.tdb", "AL", "ZN", {400, 600, 800}},
      {"al_zr.tdb", "AL", "ZR", {500, 900}},
      {"hand", "A", "B", {300, 2000}},
  };
  const double xs[] = {1e-9, 1e-3, 0.013, 0.1, 0.27, 0.5, 0.61, 0.77, 0.9, 0.987, 0.999, 1 - 1e-9};
  int checked = 0;
  for (const auto& sys : systems) {
    const BinarySystem s = load(std::string(sys.file) == "hand" ? HAND : fixture(sys.file), sys.a, sys.b);
    for (const BinaryPhase& phase : s.phases) {
      if (phase.is_compound()) continue;
      for (double t : sys.temperatures) {
        std::string error;
        ASSERT_TRUE(phase.covers(t, error)) << error;
        const PhaseAtTemperature p = phase.at_temperature(t);
        for (double x : xs) {
          const double y = 1.0 - x;
          const GibbsPoint g = p.at(x, y);
          const std::string where = std::string(sys.file) + " " + phase.name() + " T=" + std::to_string(t) +
                                    " x=" + std::to_string(x);
          ASSERT_TRUE(std::isfinite(g.g) && std::isfinite(g.dg) && std::isfinite(g.d2g)) << where;
          const ChemicalPotentials mu = p.potentials(x, y);
          EXPECT_NEAR(y * mu.mu_a + x * mu.mu_b, g.g, 1e-12 * std::fabs(g.g)) << where;
          EXPECT_DOUBLE_EQ(mu.mu_a, g.g - x * g.dg) << where;
          EXPECT_DOUBLE_EQ(mu.mu_b, g.g + y * g.dg) << where;
          if (std::min(x, y) < 1e-6) continue;  // differences of G mean nothing that close to an end
          // Central differences, with the rounding noise of each difference
          // in the tolerance.
          const double h = 1e-4 * std::min(x, y);
          const GibbsPoint lo = p.at(x - h, y + h), hi = p.at(x + h, y - h);
          const double slope = (hi.g - lo.g) / (2 * h);
          const double curvature = (hi.dg - lo.dg) / (2 * h);
          const double g_noise = 1e-15 * std::fabs(g.g) / h, dg_noise = 1e-15 * std::fabs(g.dg) / h;
          EXPECT_NEAR(g.dg, slope, 1e-7 * std::fabs(g.dg) + 10 * g_noise + 1e-9) << where;
          EXPECT_NEAR(g.d2g, curvature, 1e-6 * std::fabs(g.d2g) + 10 * dg_noise + 1e-9) << where;
          // Gibbs-Duhem: y dmu_A + x dmu_B = 0.
          const ChemicalPotentials mu_lo = p.potentials(x - h, y + h), mu_hi = p.potentials(x + h, y - h);
          const double dmu_a = (mu_hi.mu_a - mu_lo.mu_a) / (2 * h), dmu_b = (mu_hi.mu_b - mu_lo.mu_b) / (2 * h);
          const double mu_noise = 1e-15 * (std::fabs(mu.mu_a) + std::fabs(mu.mu_b)) / h;
          EXPECT_NEAR(y * dmu_a + x * dmu_b, 0.0, 1e-6 * x * y * std::fabs(g.d2g) + 10 * mu_noise) << where;
          EXPECT_NEAR(dmu_b - dmu_a, g.d2g, 1e-6 * std::fabs(g.d2g) + 10 * mu_noise) << where;
          ++checked;
        }
      }
    }
  }
  EXPECT_GE(checked, 400);  // the loops above visited the states
}

// An interaction's constituents are taken alphabetically, whatever order a
// parameter writes them in and whichever element the caller names first:
// L(S,RE,NB;1) multiplies (x_NB - x_RE), in G and in T_C alike.  A species
// goes by its own name: with ZNB for Nb, L(S,RE,ZNB;1) multiplies
// (x_RE - x_NB).
TEST(BinarySystem, InteractionsTakeTheirConstituentsAlphabetically) {
  const auto database = [](const std::string& nb, const std::string& pair, const std::string& type) {
    return "ELEMENT VA VACUUM 0 0 0 !\nELEMENT NB BCC_A2 1 0 0 !\nELEMENT RE HCP_A3 1 0 0 !\n"
           "SPECIES ZNB NB1 !\nTYPE_DEFINITION & GES A_P_D S MAGNETIC -1 0.4 !\n"
           "PHASE S %& 1 1 !\nCONSTITUENT S :" + nb + ",RE: !\n"
           "PARAMETER G(S," + nb + ";0) 10 -1000; 6000 N !\nPARAMETER G(S,RE;0) 10 -3000; 6000 N !\n"
           "PARAMETER TC(S," + nb + ";0) 10 400; 6000 N !\nPARAMETER BMAGN(S," + nb + ";0) 10 1; 6000 N !\n"
           "PARAMETER " + type + "(S," + pair + ";1) 10 +8000; 6000 N !\n";
  };
  const double t = 200, r = 8.31451;
  const double x_re = 0.3, x_nb = 0.7;
  const double ideal = x_nb * -1000 + x_re * -3000 + r * t * (x_re * std::log(x_re) + x_nb * std::log(x_nb));
  // The magnetic term of the fixture (p = 0.4, beta = x_NB, a negative T_C
  // divided by the antiferromagnetic factor -1) at T_C > T.
  const auto magnetic = [&](double tc) {
    tc = std::fabs(tc);
    EXPECT_GT(tc, t);
    const double tau = t / tc, d = 518.0 / 1125 + 11692.0 / 15975 * (1 / 0.4 - 1);
    const double f = 1 - (79 / (140 * 0.4) / tau +
                          474.0 / 497 * (1 / 0.4 - 1) *
                              (std::pow(tau, 3) / 6 + std::pow(tau, 9) / 135 + std::pow(tau, 15) / 600)) /
                             d;
    return r * t * std::log(1 + x_nb) * f;
  };
  const struct {
    const char* nb;  // the name of Nb in the phase
    const char* pair;
    double sign;  // of L1 on (x_NB - x_RE)
  } cases[] = {{"NB", "NB,RE", 1}, {"NB", "RE,NB", 1}, {"ZNB", "ZNB,RE", -1}, {"ZNB", "RE,ZNB", -1}};
  for (const auto& c : cases) {
    const std::string where = std::string(c.nb) + " " + c.pair;
    const BinarySystem nb_re = load(database(c.nb, c.pair, "G"), "NB", "RE", {"S"});
    const BinarySystem re_nb = load(database(c.nb, c.pair, "G"), "re", "nb", {"S"});
    const PhaseAtTemperature p = nb_re.phases.at(0).at_temperature(t);
    ASSERT_EQ(p.terms().rk.size(), 2u) << where;
    EXPECT_DOUBLE_EQ(p.terms().rk[1], c.sign * 8000) << where;
    EXPECT_DOUBLE_EQ(re_nb.phases.at(0).at_temperature(t).terms().rk[1], -c.sign * 8000) << where;
    const double l1 = x_re * x_nb * c.sign * 8000 * (x_nb - x_re);
    EXPECT_NEAR(g_at(nb_re, "S", t, x_re), ideal + l1 + magnetic(400 * x_nb), 1e-8) << where;
    EXPECT_NEAR(g_at(re_nb, "S", t, x_nb), ideal + l1 + magnetic(400 * x_nb), 1e-8) << where;
    const BinarySystem tc = load(database(c.nb, c.pair, "TC"), "RE", "NB", {"S"});
    EXPECT_NEAR(g_at(tc, "S", t, x_nb), ideal + magnetic(400 * x_nb + x_re * x_nb * c.sign * 8000 * (x_nb - x_re)),
                1e-8)
        << where;
  }
}

TEST(BinarySystem, MagneticTermOfPureNickel) {
  // Fcc Ni at 300 K: T_C = 633 K, beta = 0.52, p = 0.28, tau < 1.
  const BinarySystem s = load(fixture("cu_ni.tdb"), "CU", "NI");
  const PhaseAtTemperature fcc = find_phase(s, "FCC_A1")->at_temperature(300);
  const double ghserni = -5179.159 + 117.854 * 300 - 22.096 * 300 * std::log(300.0) - .0048407 * 300 * 300;
  EXPECT_NEAR(fcc.at(1.0, 0.0).g - ghserni, -870.9336488837246, 1e-8);
  EXPECT_TRUE(fcc.terms().magnetic);
}

TEST(BinarySystem, ChoosesThePhasesOfTwoElementsOutOfSeveral) {
  const std::string db = fixture("ag_cu_ni.tdb");
  // The Ni-only phases, one ordered and one ionic, do not concern Ag-Cu.
  const BinarySystem agcu = load(db, "ag", "Cu");
  EXPECT_EQ(agcu.element_a, "AG");
  EXPECT_EQ(agcu.element_b, "CU");
  EXPECT_EQ(names(agcu), (std::vector<std::string>{"LIQUID", "FCC_A1"}));
  const BinarySystem alone = load(fixture("ag_cu.tdb"), "AG", "CU");
  for (const char* phase : {"LIQUID", "FCC_A1"}) {
    for (double x : {0.1, 0.5, 0.9}) EXPECT_EQ(g_at(agcu, phase, 1000, x), g_at(alone, phase, 1000, x)) << phase;
  }
  // For Cu-Ni they would be taken, and one of them cannot be.
  EXPECT_EQ(load_error(db, "CU", "NI"),
            "t.tdb:77: phase NI3_ORDERED: an order-disorder phase that does not reach both pure elements "
            "(TYPE_DEFINITION O at line 45) is not supported");
  const BinarySystem cuni = load(db, "CU", "NI", {"liquid", "FCC_A1:whatever"});
  EXPECT_EQ(names(cuni), (std::vector<std::string>{"LIQUID", "FCC_A1"}));
  const BinarySystem cuni_alone = load(fixture("cu_ni.tdb"), "CU", "NI");
  for (const char* phase : {"LIQUID", "FCC_A1"}) {
    for (double x : {0.1, 0.5, 0.9}) EXPECT_EQ(g_at(cuni, phase, 600, x), g_at(cuni_alone, phase, 600, x)) << phase;
  }
  // The order of the elements is the caller's: X is the fraction of B.
  const BinarySystem nicu = load(db, "NI", "CU", {"FCC_A1"});
  EXPECT_NEAR(g_at(nicu, "FCC_A1", 600, 0.3), g_at(cuni, "FCC_A1", 600, 0.7), 1e-9);
}

// Databases around one phase, to refuse what the model does not take.
std::string with_phase(const std::string& lines) {
  return "ELEMENT VA VACUUM 0 0 0 !\nELEMENT A FCC_A1 1 0 0 !\nELEMENT B FCC_A1 1 0 0 !\n"
         "ELEMENT C FCC_A1 1 0 0 !\nSPECIES AB A1B1 !\nSPECIES A+ A/+1 !\n" +
         lines;
}

// An end member the file gives no G parameter has G = 0 (an absent
// parameter is zero), said in a warning naming it: the phase is the same as
// with the parameter written as 0, for sublattices and for a species.
TEST(BinarySystem, EndMemberWithoutItsParameterIsZeroWithAWarning) {
  const std::string ordered = "PHASE S % 2 1 1 !\nCONSTITUENT S :A,B:A,B: !\nPARAMETER G(S,A:A;0) 298.15 0; 6000 N !\n"
                              "PARAMETER G(S,B:B;0) 298.15 0; 6000 N !\nPARAMETER G(S,B:A;0) 298.15 -9000; 6000 N !\n";
  const std::string associate = "PHASE S % 1 1 !\nCONSTITUENT S :A,B,AB: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
                                "PARAMETER G(S,B;0) 298.15 0; 6000 N !\nPARAMETER G(S,A,B;0) 298.15 9000; 6000 N !\n";
  struct Case {
    std::string lines, absent, warning;
  };
  const Case cases[] = {
      {ordered, "PARAMETER G(S,A:B;0) 298.15 0; 6000 N !\n", "t.tdb:7: phase S: the end member A:B has no G parameter"},
      {associate, "PARAMETER G(S,AB;0) 298.15 0; 6000 N !\n", "t.tdb:7: phase S: the end member AB has no G parameter"},
  };
  for (const Case& c : cases) {
    const BinarySystem absent = load(with_phase(c.lines), "A", "B");
    const BinarySystem given = load(with_phase(c.lines + c.absent), "A", "B");
    bool warned = false;
    for (const std::string& w : absent.warnings) warned = warned || w.find(c.warning) != std::string::npos;
    EXPECT_TRUE(warned) << c.warning;
    for (double x : {0.2, 0.5, 0.7}) EXPECT_EQ(g_at(absent, "S", 800, x), g_at(given, "S", 800, x)) << c.absent;
  }
}

// A phase of a multicomponent file that this binary reaches only through
// end members without a G parameter (a compound A:B of (A)(B,C) that the
// file models as A:C; a solution (A,B,C) with C alone) is not a phase of
// the binary: taken by default it is left out with a warning naming it;
// named, it is refused as before.
TEST(BinarySystem, PhaseWithoutAnyEnergyInTheBinaryIsLeftOut) {
  const std::string solution = "PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
                               "PARAMETER G(S,B;0) 298.15 0; 6000 N !\n";
  struct Case {
    std::string lines, phase, refusal;
  };
  const Case cases[] = {
      {"PHASE Y % 2 1 1 !\nCONSTITUENT Y :A:B,C: !\nPARAMETER G(Y,A:C;0) 298.15 -5000; 6000 N !\n", "Y",
       "t.tdb:11: phase Y: a compound without its G parameter is not supported"},
      {"PHASE W % 1 1 !\nCONSTITUENT W :A,B,C: !\nPARAMETER G(W,C;0) 298.15 -5000; 6000 N !\n", "W",
       "t.tdb:11: phase W: a solution without the G parameter of pure A is not supported"},
  };
  for (const Case& c : cases) {
    const BinarySystem s = load(with_phase(solution + c.lines), "A", "B");
    ASSERT_EQ(s.phases.size(), 1u) << c.phase;
    EXPECT_EQ(s.phases[0].name(), "S");
    EXPECT_NE(std::find(s.warnings.begin(), s.warnings.end(),
                        "t.tdb:11: phase " + c.phase + ": no G parameter for any of its end members in A-B: not a phase "
                        "of this system, left out"),
              s.warnings.end())
        << c.phase;
    EXPECT_EQ(load_error(with_phase(solution + c.lines), "A", "B", {"S", c.phase}), c.refusal);
  }
  // One G parameter in the binary keeps it, and its refusal for the other.
  EXPECT_EQ(load_error(with_phase(solution + "PHASE W % 1 1 !\nCONSTITUENT W :A,B,C: !\n"
                                             "PARAMETER G(W,B;0) 298.15 -5000; 6000 N !\n"),
                       "A", "B"),
            "t.tdb:11: phase W: a solution without the G parameter of pure A is not supported");
}

// A phase taken by default whose parameters call a function the file does
// not define (a gas calling a commented-out RTLNP) is left out with a
// warning naming it and the function; named, it is refused by name; and
// where it was the only phase, its refusal is the error.
TEST(BinarySystem, PhaseCallingAnUndefinedFunctionIsLeftOut) {
  const std::string solution = "PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
                               "PARAMETER G(S,B;0) 298.15 0; 6000 N !\n";
  const std::string gas = "PHASE GAS % 1 1 !\nCONSTITUENT GAS :A,B: !\nPARAMETER G(GAS,A;0) 298.15 9000+RTLNP; 6000 N !\n"
                          "PARAMETER G(GAS,B;0) 298.15 9000+RTLNP; 6000 N !\n";
  const BinarySystem s = load(with_phase(solution + gas), "A", "B");
  ASSERT_EQ(s.phases.size(), 1u);
  EXPECT_EQ(s.phases[0].name(), "S");
  EXPECT_NE(std::find(s.warnings.begin(), s.warnings.end(),
                      "t.tdb:13: phase GAS: function RTLNP is not defined in the file: left out"),
            s.warnings.end());
  EXPECT_EQ(load_error(with_phase(solution + gas), "A", "B", {"S", "GAS"}), "t.tdb:13: phase GAS: unknown function RTLNP");
  EXPECT_EQ(load_error(with_phase(gas), "A", "B"), "t.tdb:9: phase GAS: unknown function RTLNP");
}

TEST(BinarySystem, RefusesModelsOutsideItsClassNamingThePhase) {
  struct Case {
    const char* lines;
    const char* error;
  };
  const Case cases[] = {
      {"PHASE S % 2 1 1 !\nCONSTITUENT S :A,B:A,B: !\nPARAMETER G(S,A:A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,B:B;0) 298.15 0; 6000 N !\nPARAMETER G(S,B:A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,A:B;0) 298.15 0; 6000 N !\nPARAMETER G(S,A,B:A,B;1) 298.15 0; 6000 N !\n",
       "t.tdb:7: phase S: order 1 of a reciprocal interaction (PARAMETER G(S,A,B:A,B;1) at line 13) is not "
       "supported"},
      {"PHASE S % 2 1 1 !\nCONSTITUENT S :A,B:VA,B: !\nPARAMETER G(S,A,*:VA;0) 298.15 0; 6000 N !\n",
       "t.tdb:7: phase S: a wildcard beside other constituents (PARAMETER G(S,A,*:VA;0) at line 9) is not "
       "supported"},
      {"PHASE I:Y % 2 1 1 !\nCONSTITUENT I :A,B:VA: !\n",
       "t.tdb:7: phase I: the ionic liquid model (:Y) is not supported"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A+,B: !\n",
       "t.tdb:7: phase S: the ionic constituent A+ is not supported"},
      {"TYPE_DEFINITION X GES A_P_D S EXCESS_MODEL MUGGIANU !\nPHASE S %X 1 1 !\nCONSTITUENT S :A,B: !\n",
       "t.tdb:8: phase S: EXCESS_MODEL (TYPE_DEFINITION X at line 7) is not supported"},
      {"TYPE_DEFINITION Z GES A_P_D @ MAGNETIC 0 0.28 !\nPHASE S %Z 1 1 !\nCONSTITUENT S :A,B: !\n",
       "t.tdb:8: phase S: the magnetic model with antiferromagnetic factor 0 and p = 0.28 (TYPE_DEFINITION at line "
       "7) is not supported"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,B;0) 298.15 0; 6000 N !\nPARAMETER NT(S,A;0) 298.15 100; 6000 N !\n",
       "t.tdb:7: phase S: the parameter type NT (PARAMETER NT(S,A;0) at line 11) is not supported"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,B;0) 298.15 0; 6000 N !\nPARAMETER TC(S,A;0) 298.15 100; 6000 N !\n",
       "t.tdb:7: phase S: TC or BMAGN parameters without a magnetic TYPE_DEFINITION is not supported"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n",
       "t.tdb:7: phase S: a solution without the G parameter of pure B is not supported"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,B;0) 298.15 0; 6000 N !\nPARAMETER G(S,*;0) 298.15 0; 6000 N !\n",
       "t.tdb:7: phase S: a wildcard on the mixing sublattice (PARAMETER G(S,*;0) at line 11) is not supported"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;1) 298.15 0; 6000 N !\n",
       "t.tdb:7: phase S: order 1 on an end member (PARAMETER G(S,A;1)) is not supported"},
  };
  for (const Case& c : cases) {
    const LoadError error = load_failure(with_phase(c.lines));
    EXPECT_EQ(error.text, c.error) << c.lines;
    // The record holds what a program needs to word the refusal its own way.
    EXPECT_EQ(error.kind, LoadError::Kind::unsupported_phase) << c.lines;
    EXPECT_EQ(error.file + ":" + std::to_string(error.line) + ": phase " + error.phase + ": " + error.what +
                  " is not supported",
              c.error);
  }
}

TEST(BinarySystem, ReportsInconsistentDatabasesAtTheLine) {
  struct Case {
    const char* lines;
    const char* error;
  };
  const Case cases[] = {
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 +GHSERA#; 6000 N !\n"
       "PARAMETER G(S,B;0) 298.15\n  +1+GHSERB#; 6000 N !\nFUNCTION GHSERA 298.15 0; 6000 N !\n",
       "t.tdb:11: phase S: unknown function GHSERB"},
      {"FUNCTION F1 298.15 +F2#; 6000 N !\nFUNCTION F2 298.15 +1; 600 Y +F1#; 6000 N !\nPHASE S % 1 1 !\n"
       "CONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 F1; 6000 N !\nPARAMETER G(S,B;0) 298.15 0; 6000 N !\n",
       "t.tdb:7: function F1 refers to itself through F2"},
      {"PHASE S % 2 1 1 !\nCONSTITUENT S :A,B:VA: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n",
       "t.tdb:9: PARAMETER G(S,A;0): 1 sublattices, phase S has 2"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPARAMETER G(S,A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,B;0) 298.15 0; 6000 N !\nPARAMETER L(S,B,A;0) 298.15 0; 6000 N !\n"
       "PARAMETER G(S,A,B;0) 298.15 0; 6000 N !\n",
       "t.tdb:12: PARAMETER G(S,A,B;0) is given again (first at line 11)"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B,D: !\n", "t.tdb:8: phase S: constituent D is neither an element nor a species"},
      {"PHASE S % 2 1 1 !\nCONSTITUENT S :A,B: !\n", "t.tdb:8: CONSTITUENT S: 1 sublattices, PHASE S declares 2"},
      {"PHASE S % 1 1 !\n", "t.tdb: no phase can hold A or B"},
      // A function whose ranges stop short leaves a gap in a parameter.
      {"FUNCTION F 298.15 1; 1000 N !\nFUNCTION G 1500 2; 6000 N !\nPHASE S % 1 1 !\nCONSTITUENT S :A,B: !\n"
       "PARAMETER G(S,A;0) 298.15 +F#; 1000 Y\n +G#; 6000 N !\nPARAMETER G(S,B;0) 298.15 0; 6000 N !\n",
       "t.tdb:11: PARAMETER G(S,A;0) has a gap in its temperatures from 1000 K to 1500 K: function G is not defined "
       "there"},
      {"FUNCTION F 298.15 1; 1000 N !\nPHASE S % 1 1 !\nCONSTITUENT S :A,B: !\n"
       "PARAMETER G(S,A;0) 2000 +F#; 6000 N !\nPARAMETER G(S,B;0) 298.15 0; 6000 N !\n",
       "t.tdb:10: PARAMETER G(S,A;0) is defined at no temperature: its functions' ranges miss its own"},
      {"PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\n"
       "PARAMETER G(S,A;0) 298.15 0; 500 N !\nPARAMETER G(S,B;0) 600 0; 6000 N !\n",
       "t.tdb:7: phase S: its parameters are defined at no common temperature"},
  };
  for (const Case& c : cases) {
    const LoadError error = load_failure(with_phase(c.lines));
    EXPECT_EQ(error.text, c.error) << c.lines;
    EXPECT_EQ(error.kind, LoadError::Kind::other) << c.lines;
  }
  const std::string one = with_phase("PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\nPHASE T % 1 1 !\n");
  EXPECT_EQ(load_error(one, "A", "X"), "t.tdb: no element X in the database (elements: A, B, C)");
  EXPECT_EQ(load_error(one, "a", "A"), "t.tdb: the two elements are the same (A)");
  EXPECT_EQ(load_error(one, "A", "B", {"S", "GAS"}), "t.tdb: no phase GAS in the database");
  EXPECT_EQ(load_error(one, "A", "B", {"T"}), "t.tdb:9: phase T has no CONSTITUENT command");
  // Parse errors come first, with the file and line.
  EXPECT_EQ(load_error(one + "FUNCTION F 298.15 +1.0+02; 6000 N !\n", "A", "B"),
            "t.tdb:10: FUNCTION F: number 1.0+02 has an exponent without E (write 1.0E+02)");
}

// The dialects and slips of files as their authors write them: each read
// as the field's other readers read it, with at most one warning line naming
// the file, the line and what was assumed; the energies those of the plain
// form.  What would change a model silently stays an error.
TEST(BinarySystem, ReadsDialectsAndSlipsWithAWarning) {
  const std::string plain =
      "ELEMENT VA VACUUM 0 0 0 !\nELEMENT A FCC_A1 1 0 0 !\nELEMENT B FCC_A1 1 0 0 !\n"
      "TYPE_DEFINITION & GES A_P_D S MAGNETIC -1 0.4 !\nPHASE S %& 1 1 !\nCONSTITUENT S :A,B: !\n"
      "PARAMETER G(S,A;0) 298.15 -1000-2*T; 6000 N !\nPARAMETER G(S,B;0) 298.15 -3000; 6000 N !\n"
      "PARAMETER G(S,A,B;0) 298.15 1.0E+4; 6000 N !\nPARAMETER TC(S,B;0) 298.15 800; 6000 N !\n"
      "PARAMETER BMAGN(S,B;0) 298.15 1.5; 6000 N !\n";
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = plain;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {replaced("TYPE_DEFINITION", "TYPE-DEF"), {}},
      {replaced("CONSTITUENT S :A,B:", "CONSTITUENT S :A B:"), {}},
      {replaced("G(S,A,B;0)", "G(S,A B;0)"), {}},
      {replaced("1.0E+4", "1.0D+4"), {}},
      {replaced("0.4 !", "0.4, !"), {"t.tdb:4: TYPE_DEFINITION: the ',' before '!' taken as nothing"}},
      {replaced("BMAGN(S,B;0) 298.15 1.5; 6000 N !\n", "BMAGN(S,B;0) 298.15 1.5; 6000 N\n"),
       {"t.tdb:11: PARAMETER is not ended by '!': taken to end with the file"}},
      {plain + "PARAMETER G(BCC,A;0) 298.15 -99999; 6000 N !\nPARAMETER G(BCC,B;0) 298.15 0; 6000 N !\n",
       {"t.tdb:12: PARAMETER G(BCC,A;0): phase BCC is not declared: its parameters are skipped"}},
      {plain + "PARAMETER G(S,C;0) 298.15 -99999; 6000 N !\n",
       {"t.tdb:12: PARAMETER G(S,C;0): C is not a constituent of sublattice 1 of phase S: skipped"}},
      {plain + "PARAMETER MQ(S&A,A;0) 298.15 -99999; 6000 N !\nPARAMETER MQ&B(S,A;0) 298.15 1; 6000 N !\n"
               "PARAMETER V0(S,A;0) 298.15 1E-5; 6000 N !\n",
       {"t.tdb:12: parameters of type MQ carry no Gibbs energy: ignored (PARAMETER MQ(S&A,A;0) and all others)",
        "t.tdb:14: parameters of type V0 carry no Gibbs energy: ignored (PARAMETER V0(S,A;0) and all others)"}},
      {replaced("PHASE S %&", "phase s %&"), {}},
      {replaced("800; 6000 N !", "800; 6000 N !\"  "),
       {"t.tdb:10: stray '\"' after the '!' that ends the command of line 10, skipped"}},
  };
  const BinarySystem reference = load(plain, "A", "B");
  for (const Case& c : cases) {
    const BinarySystem s = load(c.text, "a", "B");
    EXPECT_EQ(s.warnings, c.warnings) << c.text;
    for (double t : {400.0, 900.0}) {
      for (double x : {0.2, 0.7}) {
        ASSERT_EQ(s.phases.size(), 1u) << c.text;
        EXPECT_EQ(s.phases[0].at_temperature(t).at(x, 1 - x).g, g_at(reference, "S", t, x)) << c.text;
      }
    }
  }
  // Still errors: a '!' missing in the middle, and stray text after one
  // that is more than marks, or not followed by a command, pointed at.
  EXPECT_EQ(load_error(replaced("6000 N !\nPARAMETER TC", "6000 N\nPARAMETER TC"), "A", "B"),
            "t.tdb:10: PARAMETER starts inside PARAMETER G(S,A,B;0) (line 9): '!' missing before it");
  for (const char* stray : {"!\" 5000", "!\"\n5000 N", "!\" PARAMETER"}) {
    EXPECT_EQ(load_error(replaced("800; 6000 N !", std::string("800; 6000 N ") + stray), "A", "B"),
              "t.tdb:10: stray '\"' after the '!' that ends the command of line 10")
        << stray;
  }
}

TEST(BinarySystem, CoversOnlyWhereEveryNeededFunctionIsDefined) {
  const std::string db = with_phase(
      "FUNCTION GA 298.15 +1; 500 Y +2; 3000 N !\n"
      "FUNCTION GB 298.15 +10; 2000 N !\n"
      "FUNCTION UNUSED 298.15 +UNDEFINED#; 300 N !\n"
      "PHASE S % 1 1 !\nCONSTITUENT S :A,B: !\n"
      "PARAMETER G(S,A;0) 298.15 +GA#; 6000 N !\n"
      "PARAMETER G(S,B;0) 298.15 +GB#*GA#; 6000 N !\n"
      "PARAMETER G(S,A,B;0) 400 0; 4000 N !\n");
  const BinarySystem s = load(db, "A", "B");
  const BinaryPhase& p = s.phases.at(0);
  EXPECT_EQ(p.temperature_range(), (std::pair<double, double>{400, 2000}));
  std::string error;
  EXPECT_FALSE(p.covers(2500, error));
  EXPECT_EQ(error, "phase S: function GB is defined from 298.15 K to 2000 K, not at 2500 K");
  EXPECT_FALSE(p.covers(350, error));
  EXPECT_EQ(error, "phase S: parameter G(S,A,B;0) is defined from 400 K to 4000 K, not at 350 K");
  EXPECT_FALSE(p.covers(298.1, error));
  EXPECT_EQ(error, "phase S: parameter G(S,A;0) is defined from 298.15 K to 6000 K, not at 298.1 K");
  // A range holds from its start up to (not including) its end; the last
  // range includes its end.
  ASSERT_TRUE(p.covers(499.999, error)) << error;
  EXPECT_DOUBLE_EQ(p.at_temperature(499.999).terms().g_a, 1);
  EXPECT_DOUBLE_EQ(p.at_temperature(500).terms().g_a, 2);
  EXPECT_DOUBLE_EQ(p.at_temperature(500).terms().g_b, 20);
  ASSERT_TRUE(p.covers(2000, error)) << error;
  EXPECT_FALSE(p.covers(2000.001, error));
}

}  // namespace
}  // namespace alloy::calphad
