// The general mapper on phases of several mixing sublattices: the Cu-Mg
// fixture (a Laves phase with antisite atoms on both sublattices, melting
// congruently; tests/data/tdb/cu_mg.tdb cites the assessment), the identities
// of every tie-line and the brute-force hull; the public Cu-Mg database when
// it is at hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "general_mapper/calphad_model.hpp"
#include "support/hull_oracle.hpp"
#include "general_mapper/test_models.hpp"
#include "general_mapper/hull_map.hpp"
#include "support/text_files.hpp"

namespace sublattice_map_tests {
namespace {

using namespace alloy;
using namespace alloy::general_mapper;
using namespace alloy::general_mapper::testing;
using namespace alloy::testing;

CalphadModel load_text(const std::string& text, const std::string& a, const std::string& b) {
  calphad::BinarySystem system;
  std::string error;
  EXPECT_TRUE(calphad::load_binary_system(text, "t.tdb", a, b, {}, system, error)) << error;
  return CalphadModel(std::move(system));
}

std::string event_text(const CalphadModel& model, const Event& e) {
  std::string s = event_kind_name(e.kind);
  for (std::size_t p : e.phases) s += " " + model.phases()[p].name;
  return s;
}

// Tie-lines whose ends are sublattice phases: the chemical potentials from
// each end's site fractions (the CEF derivatives) agree to 1e-6 J/mol.
void expect_equal_potentials(const CalphadModel& model, const TemperatureMap& row) {
  std::vector<calphad::PhaseAtTemperature> at;
  for (const calphad::BinaryPhase& p : model.system().phases) at.push_back(p.at_temperature(row.temperature));
  for (const Field& f : row.fields) {
    for (const auto& [phase, c] : {std::pair{f.left_phase, f.left}, std::pair{f.right_phase, f.right}}) {
      if (at[phase].sublattice_model() == nullptr) continue;
      const calphad::ChemicalPotentials mu = at[phase].potentials(c.x, c.y);
      EXPECT_NEAR(mu.mu_a, f.mu_A, 1e-6) << model.phases()[phase].name << " at " << row.temperature;
      EXPECT_NEAR(mu.mu_b, f.mu_B, 1e-6) << model.phases()[phase].name << " at " << row.temperature;
    }
  }
}

// The fixture's invariants, as the assessment gives them: the Laves phase
// melts congruently near 1070 K at about X(Mg) = 1/3; eutectics at about
// 992 K (fcc + Laves), 824 K (Laves + CuMg2) and 760 K (CuMg2 + hcp); CuMg2
// melts congruently near 841 K.
TEST(SublatticeMap, CuMgWithItsLavesPhase) {
  const CalphadModel model = load_text(test_support::read_file(std::string(TDB_DATA_DIR) + "/cu_mg.tdb"), "CU", "MG");
  std::string error;
  ASSERT_TRUE(check_model(model, error, "CU", "MG")) << error;
  const PhaseDiagram d = mapped_diagram(model, 700, 1400, 5);
  std::vector<std::string> events;
  for (const Event& e : d.events) {
    if (e.kind == EventKind::pure_A || e.kind == EventKind::pure_B) continue;
    events.push_back(event_text(model, e));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"eutectic CUMG2 LIQUID HCP_A3", "eutectic CU2MG LIQUID CUMG2",
                                              "congruent point LIQUID CUMG2", "eutectic FCC_A1 LIQUID CU2MG",
                                              "congruent point LIQUID CU2MG"}));
  const double expected[] = {759.6, 824.5, 840.8, 992.0, 1070.7};
  std::size_t k = 0;
  for (const Event& e : d.events) {
    if (e.kind == EventKind::pure_A || e.kind == EventKind::pure_B || k >= 5) continue;
    EXPECT_NEAR(e.temperature, expected[k], 1.0) << event_text(model, e);
    if (e.kind == EventKind::congruent && k == 4) {
      EXPECT_NEAR(e.compositions[0], 0.334, 0.002);
    }
    ++k;
  }
  int compared = 0;
  for (std::size_t i = 0; i < d.rows.size(); ++i) {
    expect_identities(model, d.rows[i]);
    expect_equal_potentials(model, d.rows[i]);
    if (i % 35 == 0) compared += expect_same_as_brute_force(model, d.rows[i], 0.002);
  }
  EXPECT_GT(compared, 0);
}

// Carbon in the interstices of iron (tests/data/tdb/fe_c_interstitial.tdb,
// Gustafson's assessment): bcc and fcc span X(C) = 0 to 0.75 and 0 to 0.5
// only.  The stable eutectoid fcc -> bcc + graphite lies at 738 C (1011 K)
// with about 0.1 and 3 at.% C in bcc and fcc; the fixture leaves out the
// fcc's small magnetic term and simplifies its iron, which moves it by 3 K.
TEST(SublatticeMap, InterstitialSolutionsOfIronAndCarbon) {
  const CalphadModel model = load_text(test_support::read_file(std::string(TDB_DATA_DIR) + "/fe_c_interstitial.tdb"), "FE", "C");
  std::string error;
  ASSERT_TRUE(check_model(model, error, "FE", "C")) << error;
  EXPECT_EQ(model.phases()[0].x_high, 0.75);
  const PhaseDiagram d = mapped_diagram(model, 990, 1040, 5);
  const Event* eutectoid = nullptr;
  for (const Event& e : d.events) {
    if (e.kind == EventKind::eutectoid) eutectoid = &e;
  }
  ASSERT_NE(eutectoid, nullptr);
  EXPECT_NEAR(eutectoid->temperature, 1011, 5);
  EXPECT_EQ(event_text(model, *eutectoid), "eutectoid BCC_A2 FCC_A1 GRAPHITE");
  EXPECT_NEAR(eutectoid->compositions[0], 0.001, 0.001);
  EXPECT_NEAR(eutectoid->compositions[1], 0.031, 0.004);
  for (const TemperatureMap& row : d.rows) {
    expect_identities(model, row);
    expect_equal_potentials(model, row);
  }
}

// A phase whose compositions begin at X(B) = 0.6, `(A,VA)2(B)3`, with pure A
// beside it: the tangent from pure A touches it at the corner of its range,
// X = 0.6 and a few vacancies more, where its G bends from the stand-in's
// steep rise to its own curve within 1e-9 in log-odds.  The tie-line ends
// there at every temperature, refined on the tangent conditions, and never at
// the stand-in's end next to pure A.  (Made-up parameters in the shape of
// Bi-Mg's Bi2Mg3.)
TEST(SublatticeMap, TieLineEndsAtTheCornerOfAPhasesRange) {
  const CalphadModel model = load_text(R"(
ELEMENT VA VACUUM 0 0 0 !
ELEMENT A RHOMBOHEDRAL_A7 1 0 0 !
ELEMENT B HCP_A3 1 0 0 !
PHASE PURE_A % 1 1 !
CONSTITUENT PURE_A :A: !
PARAMETER G(PURE_A,A;0) 200 0; 6000 N !
PHASE HCP % 1 1 !
CONSTITUENT HCP :A,B: !
PARAMETER G(HCP,A;0) 200 5000; 6000 N !
PARAMETER G(HCP,B;0) 200 0; 6000 N !
PARAMETER G(HCP,A,B;0) 200 -20000; 6000 N !
PHASE C % 2 2 3 !
CONSTITUENT C :A,VA:B: !
PARAMETER G(C,A:B;0) 200 -150000; 6000 N !
PARAMETER G(C,VA:B;0) 200 60000-17*T; 6000 N !
PARAMETER G(C,A,VA:B;0) 200 -38500; 6000 N !
)",
                                       "A", "B");
  ASSERT_EQ(model.phases()[2].x_low, 0.6);
  for (double t = 250; t <= 700; t += 10) {
    SCOPED_TRACE(t);
    const TemperatureMap map = map_temperature(model, t);
    ASSERT_EQ(map.error, "");
    ASSERT_EQ(map.fields.size(), 2u);
    const Field& f = map.fields.front();
    EXPECT_EQ(model.phases()[f.left_phase].name, "PURE_A");
    EXPECT_EQ(model.phases()[f.right_phase].name, "C");
    EXPECT_NEAR(f.right.x, 0.6, 1e-6);
    // The tangent through pure A's point touches C at the end: C's G on it,
    // and from 300 K dG/dX passing its slope within 1e-12 in log-odds, the
    // tie-line refined.  (Below, the bend is sharper than one rounding of X
    // and C's dG/dX within 1e-12 of it moves by 1e3 J/mol from one X to the
    // next: the end is at the corner but its touching point not resolved.)
    const auto at = model.at_temperature(t);
    EXPECT_EQ(f.mu_A, at->compound_gibbs(0));
    EXPECT_NEAR(at->at(2, f.right.x, f.right.y).g, f.mu_A + f.slope * f.right.x, 1e-5);
    const auto slope_at = [&](double u) {
      const Composition c = composition_from_log_odds(u);
      return at->at(2, c.x, c.y).dg;
    };
    if (t >= 300) {
      EXPECT_TRUE(f.refined);
      EXPECT_LE(slope_at(f.right.u - 1e-12), f.slope);
      EXPECT_GE(slope_at(f.right.u + 1e-12), f.slope);
    }
    // No phase below the tangent, near the corner above all.
    for (double x : {1e-9, 0.1, 0.3, 0.5, 0.59, 0.599999, 0.6, 0.600001, 0.61, 0.8, 0.99}) {
      for (std::size_t p : {1, 2}) {
        EXPECT_GE(at->at(p, x, 1.0 - x).g - (f.mu_A + f.slope * x), -1e-5) << model.phases()[p].name << " at " << x;
      }
    }
  }
}

// A phase `(B)0.75(A,B)0.25` (Ge-Si's A15 in the shape of Ber_2015's) at the
// corner of its compositions, X(B) = 0.75, where at 600 K the fractions that
// would move X off the end member lie below 1e-28: no slope there can be
// resolved, but none is NaN.  The slope at the corner lies between those a
// hair either side, the curvature is positive, and the system maps.
TEST(SublatticeMap, SlopeAtAnUnresolvedCornerIsFinite) {
  const CalphadModel model = load_text(R"(
ELEMENT VA VACUUM 0 0 0 !
ELEMENT A DIAMOND_A4 1 0 0 !
ELEMENT B DIAMOND_A4 1 0 0 !
PHASE DIAMOND % 1 1 !
CONSTITUENT DIAMOND :A,B: !
PARAMETER G(DIAMOND,A;0) 200 0; 6000 N !
PARAMETER G(DIAMOND,B;0) 200 0; 6000 N !
PARAMETER G(DIAMOND,A,B;0) 200 3000; 6000 N !
PHASE A15 % 2 0.75 0.25 !
CONSTITUENT A15 :B:A,B: !
PARAMETER G(A15,B:A;0) 200 0; 6000 N !
PARAMETER G(A15,B:B;0) 200 103981-16.5*T; 6000 N !
)",
                                       "A", "B");
  ASSERT_EQ(model.phases()[1].x_low, 0.75);
  const auto at = model.at_temperature(600);
  const GibbsPoint corner = at->at(1, 0.75, 0.25);
  ASSERT_TRUE(std::isfinite(corner.g));
  ASSERT_TRUE(std::isfinite(corner.dg));
  ASSERT_TRUE(std::isfinite(corner.d2g));
  EXPECT_GT(corner.d2g, 0.0);
  EXPECT_GT(corner.dg, at->at(1, 0.75 - 1e-6, 0.25 + 1e-6).dg);
  EXPECT_LT(corner.dg, at->at(1, 0.75 + 1e-6, 0.25 - 1e-6).dg);
  EXPECT_EQ(map_temperature(model, 600).error, "");
}

// A phase that cannot reach pure B, and nothing else there but phases far
// above it: its stand-in would be stable beyond its compositions, and the
// map says so instead of drawing it.
TEST(SublatticeMap, RefusesAMapThatPutsAPhaseBeyondItsCompositions) {
  const CalphadModel model = load_text(R"(
ELEMENT VA VACUUM 0 0 0 !
ELEMENT A FCC_A1 1 0 0 !
ELEMENT B FCC_A1 1 0 0 !
PHASE LIQUID:L % 1 1 !
CONSTITUENT LIQUID:L :A,B: !
PARAMETER G(LIQUID,A;0) 298.15 400000; 6000 N !
PARAMETER G(LIQUID,B;0) 298.15 900000; 6000 N !
PARAMETER G(LIQUID,A,B;0) 298.15 900000; 6000 N !
PHASE I % 2 1 1 !
CONSTITUENT I :A:B,VA: !
PARAMETER G(I,A:VA;0) 298.15 0; 6000 N !
PARAMETER G(I,A:B;0) 298.15 -20000; 6000 N !
)",
                                       "A", "B");
  std::string error;
  ASSERT_TRUE(check_model(model, error)) << error;
  const TemperatureMap map = map_temperature(model, 800);
  EXPECT_NE(map.error.find("I: stable from X(B) = "), std::string::npos) << map.error;
  EXPECT_NE(map.error.find("beyond the compositions it can take (0 to 0.5)"), std::string::npos) << map.error;
}

// The public Cu-Mg database maps with all five of its phases.
TEST(SublatticeMap, PublicCuMgDatabase) {
  const std::string path = std::string(TDB_DATA_DIR) + "/../../../../shared/databases/cumg.TDB";
  const std::string text = test_support::read_file(path);
  if (text.empty()) GTEST_SKIP() << "no " << path;
  const CalphadModel model = load_text(text, "CU", "MG");
  EXPECT_EQ(model.phases().size(), 5u);
  const PhaseDiagram d = mapped_diagram(model, 700, 1400, 5);
  int congruent = 0, three_phase = 0;
  for (const Event& e : d.events) {
    congruent += e.kind == EventKind::congruent;
    three_phase += is_three_phase(e.kind);
  }
  EXPECT_EQ(congruent, 2);
  EXPECT_EQ(three_phase, 3);
  for (const TemperatureMap& row : d.rows) expect_equal_potentials(model, row);
}

// The public Al-Si-Zn database: its gas of AL, AL2, ZN ... at 1 bar takes
// pure zinc above its boiling point, 1180 K; and the Bi-Mg liquid of the
// Bi-Mg-Sn database with its associate BI2MG3.
TEST(SublatticeMap, PublicGasAndAssociateLiquid) {
  const std::string folder = std::string(TDB_DATA_DIR) + "/../../../../shared/databases/";
  const std::string alsizn = test_support::read_file(folder + "alsizn_jac.tdb"), bimgsn = test_support::read_file(folder + "BI-MG-SN.TDB");
  if (alsizn.empty() || bimgsn.empty()) GTEST_SKIP() << "no " << folder;
  const CalphadModel alzn = load_text(alsizn, "AL", "ZN");
  const PhaseDiagram d = mapped_diagram(alzn, 1100, 1250, 5);
  bool boils = false;
  for (const Event& e : d.events) {
    if (e.kind != EventKind::pure_B) continue;
    EXPECT_EQ(alzn.phases()[e.phases[1]].name, "GAS");
    EXPECT_NEAR(e.temperature, 1180, 3);
    boils = true;
  }
  EXPECT_TRUE(boils);
  calphad::BinarySystem system;
  std::string error;
  ASSERT_TRUE(calphad::load_binary_system(bimgsn, "BI-MG-SN.TDB", "BI", "MG", {"LIQUID", "RHOMBO_A7", "HCP_A3"},
                                          system, error))
      << error;
  const CalphadModel bimg(std::move(system));
  const PhaseDiagram liquid = mapped_diagram(bimg, 500, 1000, 10);
  for (const TemperatureMap& row : liquid.rows) expect_equal_potentials(bimg, row);
}

}  // namespace
}  // namespace sublattice_map_tests
