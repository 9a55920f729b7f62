// The general mapper on binary systems read from the database fixtures of
// tests/data/tdb (each file cites the assessment its values come from):
// known invariants, the identities of every tie-line, and an independent
// brute-force hull.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "general_mapper/calphad_model.hpp"
#include "support/hull_oracle.hpp"
#include "general_mapper/hull_map.hpp"
#include "support/text_files.hpp"

namespace {

using namespace alloy;
using namespace alloy::general_mapper;
using namespace alloy::testing;

CalphadModel load(const std::string& file, const std::string& a, const std::string& b,
                  const std::vector<std::string>& phases = {}) {
  const std::string text = test_support::read_file(std::string(TDB_DATA_DIR) + "/" + file);
  calphad::BinarySystem system;
  std::string error;
  EXPECT_TRUE(calphad::load_binary_system(text, file, a, b, phases, system, error)) << error;
  return CalphadModel(std::move(system));
}

std::size_t phase_index(const BinaryModel& model, const std::string& name) {
  for (std::size_t i = 0; i < model.phases().size(); ++i) {
    if (model.phases()[i].name == name) return i;
  }
  ADD_FAILURE() << "no phase " << name;
  return 0;
}

std::vector<std::string> names(const BinaryModel& model, const std::vector<std::size_t>& phases) {
  std::vector<std::string> out;
  for (std::size_t p : phases) out.push_back(model.phases()[p].name);
  return out;
}

const Event* find_event(const PhaseDiagram& d, EventKind kind) {
  for (const Event& e : d.events) {
    if (e.kind == kind) return &e;
  }
  return nullptr;
}

PhaseDiagram diagram(const CalphadModel& model, double from, double to, double step) {
  std::string error;
  EXPECT_TRUE(model.covers(from, to, error)) << error;
  TemperatureRange range;
  EXPECT_EQ(make_temperature_range(from, to, step, range), RangeFault::none);
  PhaseDiagram d = map_phase_diagram(model, range, 2);
  EXPECT_EQ(d.error, "");
  return d;
}

// Identities on every row, and the brute-force hull on every `every`-th.
void check_rows(const CalphadModel& model, const PhaseDiagram& d, std::size_t every, int& compared) {
  for (std::size_t i = 0; i < d.rows.size(); ++i) {
    expect_identities(model, d.rows[i]);
    for (const Field& f : d.rows[i].fields) EXPECT_TRUE(f.refined) << d.rows[i].temperature;
    if (i % every == 0) compared += expect_same_as_brute_force(model, d.rows[i], 0.002);
  }
}

// Whether a phase is on the brute-force hull at T.
bool on_brute_force_hull(const BinaryModel& model, double t, std::size_t phase) {
  for (const Segment& s : brute_force_segments(model, t, 0.001)) {
    if (s.left == phase || s.right == phase) return true;
  }
  return false;
}

// Pb-Sn (Ngai and Chang): a simple eutectic.
TEST(Database, LeadTinEutectic) {
  const CalphadModel model = load("pb_sn.tdb", "PB", "SN");
  const PhaseDiagram d = diagram(model, 300, 700, 1);
  int compared = 0;
  check_rows(model, d, 20, compared);
  EXPECT_GT(compared, 15);

  ASSERT_EQ(d.events.size(), 3u);
  const Event* e = find_event(d, EventKind::eutectic);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(names(model, e->phases), (std::vector<std::string>{"FCC_A1", "LIQUID", "BCT_A5"}));
  // The liquid appears on the hull between 0.02 K below and above, by the
  // brute-force hull of the same energies.  Plain floating-point code apart
  // from this program, with the fixture's values typed in again, puts the
  // eutectic of this file between 456.1365 and 456.1371 K.
  const std::size_t liquid = phase_index(model, "LIQUID");
  EXPECT_FALSE(on_brute_force_hull(model, e->temperature - 0.02, liquid));
  EXPECT_TRUE(on_brute_force_hull(model, e->temperature + 0.02, liquid));
  EXPECT_NEAR(e->temperature, 456.137, 0.01);
  // Another engine puts the eutectic of this assessment at about 454.56 K,
  // near x(Sn) = 0.74: the liquid's composition agrees to 1e-3; the
  // temperature lies 1.6 K higher with this file's pure-element data.
  EXPECT_NEAR(e->temperature, 454.56, 2.0);
  EXPECT_NEAR(e->compositions[1], 0.74, 0.002);
  EXPECT_LT(e->compositions[0], 0.3);
  EXPECT_GT(e->compositions[2], 0.97);
  // Both pure elements melt where their liquid and solid functions change
  // ranges (SGTE: Pb 600.61 K, Sn 505.08 K).
  const Event* pb = find_event(d, EventKind::pure_A);
  const Event* sn = find_event(d, EventKind::pure_B);
  ASSERT_NE(pb, nullptr);
  ASSERT_NE(sn, nullptr);
  EXPECT_NEAR(pb->temperature, 600.61, 0.01);
  EXPECT_NEAR(sn->temperature, 505.08, 0.01);
  EXPECT_EQ(names(model, pb->phases), (std::vector<std::string>{"FCC_A1", "LIQUID"}));
}

// Cu-Ni (an Mey): a lens between the melting points over a magnetic fcc with
// a miscibility gap at low temperature.
TEST(Database, CopperNickelLensAndMagneticGap) {
  const CalphadModel model = load("cu_ni.tdb", "CU", "NI");
  const PhaseDiagram d = diagram(model, 300, 1800, 2);
  int compared = 0;
  check_rows(model, d, 25, compared);
  EXPECT_GT(compared, 10);
  ASSERT_EQ(d.events.size(), 3u);
  const std::size_t fcc = phase_index(model, "FCC_A1");
  const std::size_t liquid = phase_index(model, "LIQUID");
  // Every row in the lens is one liquid+fcc field, none outside it.
  for (const TemperatureMap& row : d.rows) {
    if (row.temperature > 1357.78 && row.temperature < 1728) {
      ASSERT_EQ(row.fields.size(), 1u) << row.temperature;
      EXPECT_EQ(row.fields[0].left_phase, liquid);
      EXPECT_EQ(row.fields[0].right_phase, fcc);
    }
  }
  // The melting points: where the model's pure liquid and fcc cross.
  const auto pure_gap = [&](double t, bool b) {
    const auto at = model.at_temperature(t);
    const double x = b ? 1.0 : 0.0;
    return at->at(liquid, x, 1.0 - x).g - at->at(fcc, x, 1.0 - x).g;
  };
  for (EventKind kind : {EventKind::pure_A, EventKind::pure_B}) {
    const Event* e = find_event(d, kind);
    ASSERT_NE(e, nullptr);
    const bool b = kind == EventKind::pure_B;
    EXPECT_GT(pure_gap(e->temperature - 0.005, b), 0.0);
    EXPECT_LT(pure_gap(e->temperature + 0.005, b), 0.0);
  }
  // The gap's critical point: where the fcc curve stops being concave
  // anywhere, by a fine search of X(1-X) d2G/dX2.
  const Event* c = find_event(d, EventKind::critical);
  ASSERT_NE(c, nullptr);
  const auto least_curvature = [&](double t) {
    const auto at = model.at_temperature(t);
    double least = 1e300;
    for (int i = 1; i < 20000; ++i) {
      const double x = i / 20000.0;
      least = std::min(least, x * (1 - x) * at->at(fcc, x, 1.0 - x).d2g);
    }
    return least;
  };
  EXPECT_LT(least_curvature(c->temperature - 0.005), 0.0);
  EXPECT_GT(least_curvature(c->temperature + 0.005), 0.0);
  EXPECT_NEAR(c->compositions[0], 0.6, 0.01);
}

// Al-Zn (an Mey): a gap in the fcc with its critical point, a monotectoid
// where the gap meets the hcp, and a eutectic (published at 550 K, 625 K
// and 654 K).
TEST(Database, AluminiumZincGapMonotectoidEutectic) {
  const CalphadModel model = load("al_zn.tdb", "AL", "ZN");
  const PhaseDiagram d = diagram(model, 300, 1000, 1);
  int compared = 0;
  check_rows(model, d, 20, compared);
  EXPECT_GT(compared, 30);
  struct Expected {
    EventKind kind;
    double t;
    std::vector<std::string> phases;
  };
  for (const Expected& x :
       {Expected{EventKind::monotectoid, 550.4, {"FCC_A1", "FCC_A1", "HCP_A3"}},
        Expected{EventKind::critical, 625.7, {"FCC_A1"}},
        Expected{EventKind::eutectic, 654.0, {"FCC_A1", "LIQUID", "HCP_A3"}}}) {
    const Event* e = find_event(d, x.kind);
    ASSERT_NE(e, nullptr) << event_kind_name(x.kind);
    EXPECT_NEAR(e->temperature, x.t, 1.0) << event_kind_name(x.kind);
    EXPECT_EQ(names(model, e->phases), x.phases);
  }
}

// Al-Zr (Wang, Jin and Zhao): the line compound Al3Zr between fcc, and pure
// hcp Zr as a point.
TEST(Database, AluminiumZirconiumCompound) {
  const CalphadModel model = load("al_zr.tdb", "AL", "ZR");
  const PhaseDiagram d = diagram(model, 300, 900, 10);
  int compared = 0;
  check_rows(model, d, 3, compared);
  const std::size_t al3zr = phase_index(model, "AL3ZR");
  for (const TemperatureMap& row : d.rows) {
    ASSERT_GE(row.fields.size(), 2u);
    EXPECT_EQ(row.fields[0].right_phase, al3zr);
    EXPECT_EQ(row.fields[0].right.x, 0.25);
    EXPECT_EQ(row.fields[1].left_phase, al3zr);
    EXPECT_EQ(row.fields[1].left.x, 0.25);
    EXPECT_EQ(row.fields.back().right.x, 1.0);  // pure hcp Zr
  }
  EXPECT_GT(compared, 20);
}

// Ag-Cu (Hayes et al.): a eutectic between two fcc solutions, published near
// 1052-1056 K.
TEST(Database, SilverCopperEutectic) {
  const CalphadModel model = load("ag_cu.tdb", "AG", "CU");
  const PhaseDiagram d = diagram(model, 900, 1400, 1);
  int compared = 0;
  check_rows(model, d, 25, compared);
  const Event* e = find_event(d, EventKind::eutectic);
  ASSERT_NE(e, nullptr);
  EXPECT_GT(e->temperature, 1052.0);
  EXPECT_LT(e->temperature, 1056.0);
  EXPECT_EQ(names(model, e->phases), (std::vector<std::string>{"FCC_A1", "LIQUID", "FCC_A1"}));
}

}  // namespace

namespace {

// Threads share the temperatures out; the diagram is the same to the bit.
TEST(Database, ThreadsDoNotChangeOneBit) {
  const CalphadModel model = load("al_zn.tdb", "AL", "ZN");
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(500, 700, 0.5, range), RangeFault::none);
  const PhaseDiagram one = map_phase_diagram(model, range, 1);
  const PhaseDiagram two = map_phase_diagram(model, range, 2);
  ASSERT_EQ(one.rows.size(), two.rows.size());
  for (std::size_t i = 0; i < one.rows.size(); ++i) {
    ASSERT_EQ(one.rows[i].fields.size(), two.rows[i].fields.size());
    for (std::size_t k = 0; k < one.rows[i].fields.size(); ++k) {
      ASSERT_EQ(one.rows[i].fields[k].left.u, two.rows[i].fields[k].left.u);
      ASSERT_EQ(one.rows[i].fields[k].right.u, two.rows[i].fields[k].right.u);
    }
  }
  ASSERT_EQ(one.events.size(), two.events.size());
  for (std::size_t k = 0; k < one.events.size(); ++k) {
    EXPECT_EQ(one.events[k].temperature, two.events[k].temperature);
  }
}

// A model that gives no finite energy for one phase in part of the range:
// the map says so, at the first sample in the hole (26/64), instead of
// mapping around it.
class HoleInPhase final : public BinaryModel {
 public:
  explicit HoleInPhase(const CalphadModel& inner) : inner_(inner) {}
  const std::vector<PhaseInfo>& phases() const override { return inner_.phases(); }
  double gas_constant() const override { return inner_.gas_constant(); }
  class At final : public PhasesAtTemperature {
   public:
    explicit At(std::unique_ptr<PhasesAtTemperature> inner) : inner_(std::move(inner)) {}
    GibbsPoint at(std::size_t phase, double x, double y) const override {
      GibbsPoint p = inner_->at(phase, x, y);
      if (phase == 1 && x > 0.4 && x < 0.45) p.g = std::nan("");
      return p;
    }
    double compound_gibbs(std::size_t phase) const override { return inner_->compound_gibbs(phase); }

   private:
    std::unique_ptr<PhasesAtTemperature> inner_;
  };
  std::unique_ptr<PhasesAtTemperature> at_temperature(double t) const override {
    return std::make_unique<At>(inner_.at_temperature(t));
  }

 private:
  const CalphadModel& inner_;
};

TEST(Database, NonFiniteEnergyIsAnErrorNamingThePhase) {
  const CalphadModel model = load("pb_sn.tdb", "PB", "SN");
  const HoleInPhase broken(model);
  const TemperatureMap map = map_temperature(broken, 500);
  EXPECT_EQ(map.error, "FCC_A1: no finite Gibbs energy at X(B) = 0.40625");
  EXPECT_TRUE(map.fields.empty());
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(400, 500, 50, range), RangeFault::none);
  const PhaseDiagram d = map_phase_diagram(broken, range);
  EXPECT_EQ(d.error, "FCC_A1: no finite Gibbs energy at X(B) = 0.40625 (T = 400 K)");
}

}  // namespace

namespace {

// A gap that only the magnetic term's knot opens (knot_gap.tdb): the
// curvature jumps below zero right of X = T/1200 between 570.1483 and
// 570.9895 K, and the gap, a few 1e-8 wide in X, lies inside one cell of the
// sampling grid.  Without the knot the mapper sees a convex phase.  Across
// so narrow a gap the rounding of G (4e-13 J/mol) makes the slope of the
// chord uncertain by about 1e-5 J/mol, and the chemical potentials agree to
// that.
TEST(Database, GapThatOnlyAMagneticKnotOpens) {
  const CalphadModel model = load("knot_gap.tdb", "A", "B");
  const PhaseDiagram d = diagram(model, 569.5, 571.5, 0.5);
  for (const TemperatureMap& row : d.rows) {
    expect_identities(model, row, 2e-5);
    const bool inside = row.temperature > 570.1483 && row.temperature < 570.9895;
    ASSERT_EQ(row.fields.size(), inside ? 1u : 0u) << row.temperature;
    if (!inside) continue;
    const Field& f = row.fields[0];
    const double knot = row.temperature / 1200;
    EXPECT_LT(f.left.x, f.right.x);
    EXPECT_NEAR(f.left.x, knot, 1e-6) << row.temperature;
    EXPECT_LT(f.right.x - f.left.x, 0.01);
    ASSERT_EQ(row.spinodals.size(), 1u);
    EXPECT_NEAR(row.spinodals[0].left, knot, 1e-6);
  }
  ASSERT_EQ(d.events.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Event& e = d.events[i];
    EXPECT_EQ(e.kind, EventKind::critical);
    EXPECT_NEAR(e.temperature, i == 0 ? 570.1483 : 570.9895, 0.001);
    EXPECT_NEAR(e.compositions.at(0), e.temperature / 1200, 1e-6);
  }
}

}  // namespace
