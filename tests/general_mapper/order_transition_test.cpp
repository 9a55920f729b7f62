// Order-disorder transitions in a mapped diagram: where a phase with an
// ordered and a disordered state is ordered at each temperature, the
// second-order line of the Bragg-Williams B2 phase where theory puts it
// (tests/data/tdb/co_fe_b2.tdb) with its top, and a first-order transition
// as the phase's own two-phase field (tests/data/tdb/first_order_b2.tdb).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
#include "support/text_files.hpp"
#include "general_mapper/test_models.hpp"

namespace order_transition_tests {
namespace {

using namespace alloy;
using namespace alloy::general_mapper;
using namespace alloy::general_mapper::testing;

CalphadModel load(const std::string& file, const std::string& a, const std::string& b) {
  std::string path = TDB_DATA_DIR;
  path += '/';
  path += file;
  calphad::BinarySystem system;
  std::string error;
  EXPECT_TRUE(calphad::load_binary_system(test_support::read_file(path), file, a, b, {}, system, error)) << error;
  return CalphadModel(std::move(system));
}

// Bragg-Williams ordering at T_c(X) = 4 T_c(1/2) X (1 - X), T_c(1/2) =
// 1003 K (the magnetic term, of the disordered part alone, is the same for
// both states at one X and does not move the line): above 660 K the phase
// is ordered between the line's two points and disordered outside, and the
// line closes at its top.
TEST(OrderTransitions, SecondOrderLineWhereTheoryPutsItAndItsTop) {
  const CalphadModel model = load("co_fe_b2.tdb", "CO", "FE");
  ASSERT_EQ(model.phases()[0].disordered, "BCC_A2");
  const PhaseDiagram d = mapped_diagram(model, 660, 1100, 10);
  for (const TemperatureMap& row : d.rows) {
    const std::vector<double> points = second_order_points(row, 0);
    const std::string where = "T = " + std::to_string(row.temperature);
    if (row.temperature > 1003) {
      EXPECT_TRUE(points.empty()) << where;
      EXPECT_TRUE(row.ordered.empty()) << where;
      continue;
    }
    ASSERT_EQ(points.size(), 2u) << where;
    for (double x : points) EXPECT_NEAR(4 * 1003.0 * x * (1 - x), row.temperature, 0.2) << where << " x = " << x;
    EXPECT_TRUE(ordered_at(row, 0, 0.5)) << where;
    EXPECT_FALSE(ordered_at(row, 0, 0.5 * points[0])) << where;
    EXPECT_FALSE(ordered_at(row, 0, 0.5 + 0.5 * points[1])) << where;
  }
  ASSERT_EQ(d.order_transitions.size(), 1u);
  const OrderTransition& line = d.order_transitions[0];
  EXPECT_TRUE(line.second_order);
  EXPECT_TRUE(line.closes);
  EXPECT_NEAR(line.top, 1003.0, 0.05);
  ASSERT_EQ(line.compositions.size(), 1u);
  EXPECT_NEAR(line.compositions[0], 0.5, 1e-3);
  EXPECT_EQ(line.from, 660.0);
}

// A first-order transition is the phase's own field between its two
// states: at 2400 K the ordered state in the middle and the disordered one
// either side, each field with one end of each state.  Each of the two
// fields is one transition, reported with its ordered end first, up to where
// both close together above 2440 K (the ordered region and its two fields
// vanish at one event, a congruent point).
TEST(OrderTransitions, FirstOrderTransitionIsThePhasesOwnField) {
  const CalphadModel model = load("first_order_b2.tdb", "A", "B");
  ASSERT_EQ(model.phases().size(), 1u);
  const PhaseDiagram d = mapped_diagram(model, 2390, 2460, 10);
  const TemperatureMap& row = d.rows[1];
  ASSERT_EQ(row.fields.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(order_disorder_field(row, i)) << i;
  EXPECT_FALSE(ordered_at(row, 0, row.fields[0].left.x));
  EXPECT_TRUE(ordered_at(row, 0, row.fields[0].right.x));
  EXPECT_TRUE(ordered_at(row, 0, 0.5));
  EXPECT_FALSE(ordered_at(row, 0, row.fields[1].right.x));
  EXPECT_TRUE(second_order_points(row, 0).empty());
  EXPECT_TRUE(d.rows.back().fields.empty());
  ASSERT_EQ(d.order_transitions.size(), 2u);
  ASSERT_EQ(d.events.size(), 1u);
  // The top of the ordered region is a congruent maximum of the phase's
  // ordered state inside its disordered one, at X = 1/2 by symmetry.
  const Event& top = d.events[0];
  EXPECT_EQ(top.kind, EventKind::congruent);
  EXPECT_EQ(top.phases, (std::vector<std::size_t>{0, 0}));
  ASSERT_EQ(top.compositions.size(), 1u);
  EXPECT_NEAR(top.compositions[0], 0.5, 1e-6);
  EXPECT_EQ(event_name(top), "congruent maximum");
  for (const OrderTransition& t : d.order_transitions) {
    EXPECT_FALSE(t.second_order);
    EXPECT_EQ(t.from, 2390.0);
    EXPECT_EQ(t.last_row, 2440.0);
    EXPECT_TRUE(t.closes);
    EXPECT_EQ(t.top, d.events[0].temperature);
    ASSERT_EQ(t.compositions.size(), 2u);
    EXPECT_LT(std::fabs(t.compositions[0] - 0.5), std::fabs(t.compositions[1] - 0.5));
  }
  EXPECT_LT(d.order_transitions[0].compositions[0], 0.5);
  EXPECT_GT(d.order_transitions[1].compositions[0], 0.5);
}

// Just below 2320 K the ordered branch of first_order_b2.tdb ends and the
// disordered one begins within one cell of the phase's survey, and the two
// cross inside it.  The phase is symmetric in A and B: at every temperature
// its two fields mirror each other, each between a disordered end outside
// and an ordered end inside, with one order-disorder transition each.
TEST(OrderTransitions, FirstOrderFieldsWhereTheBranchesCrossInsideASurveyCell) {
  const CalphadModel model = load("first_order_b2.tdb", "A", "B");
  const PhaseDiagram d = mapped_diagram(model, 2296, 2324, 1);
  for (const TemperatureMap& row : d.rows) {
    const std::string where = "T = " + std::to_string(row.temperature);
    ASSERT_EQ(row.fields.size(), 2u) << where;
    EXPECT_NEAR(row.fields[0].left.x, 1 - row.fields[1].right.x, 1e-7) << where;
    EXPECT_NEAR(row.fields[0].right.x, 1 - row.fields[1].left.x, 1e-7) << where;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(order_disorder_field(row, i)) << where;
    EXPECT_FALSE(ordered_at(row, 0, row.fields[0].left.x)) << where;
    EXPECT_TRUE(ordered_at(row, 0, row.fields[0].right.x)) << where;
  }
  EXPECT_EQ(d.order_transitions.size(), 2u);
  for (const OrderTransition& t : d.order_transitions) EXPECT_FALSE(t.second_order);
}

// Without such a phase nothing is looked for.
TEST(OrderTransitions, NoneWithoutAnOrderDisorderPhase) {
  const CalphadModel model = load("cu_mg.tdb", "CU", "MG");
  const PhaseDiagram d = mapped_diagram(model, 900, 1100, 50);
  EXPECT_TRUE(d.order_transitions.empty());
  for (const TemperatureMap& row : d.rows) EXPECT_TRUE(row.ordered.empty());
}

}  // namespace
}  // namespace order_transition_tests
