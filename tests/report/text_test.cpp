// The table and the summary made from small hand-built diagrams.
#include <gtest/gtest.h>

#include <string>

#include "report/diagram_text.hpp"

namespace {

using namespace alloy;
using namespace alloy::diagram;
using namespace alloy::report;

TieLine field(Phase left, double x_left, Phase right, double x_right) {
  TieLine f;
  f.left_phase = left;
  f.right_phase = right;
  f.left.x = x_left;
  f.left.y = 1.0 - x_left;
  f.right.x = x_right;
  f.right.y = 1.0 - x_right;
  return f;
}

TemperatureMap row(double t, std::vector<TieLine> fields, Phase single = Phase::alpha) {
  TemperatureMap m;
  m.temperature = t;
  m.fields = std::move(fields);
  m.single_phase = single;
  return m;
}

// Three temperatures: one phase, one field, a gap beside a field.
PhaseDiagram small_diagram() {
  PhaseDiagram d;
  d.rows.push_back(row(800.0, {}, Phase::alpha));
  d.rows.push_back(row(800.1, {field(Phase::beta, 0.0000876, Phase::alpha, 0.00027649)}));
  d.rows.push_back(row(1000.005, {field(Phase::beta, 0.0123, Phase::alpha, 0.0456),
                                  field(Phase::alpha, 0.25, Phase::alpha, 0.75)}));
  d.rows.push_back(row(1500.0, {}, Phase::beta));
  return d;
}

TEST(Table, RowsPerFieldAndEmptyCompositionsForOnePhase) {
  EXPECT_EQ(format_table(small_diagram()),
            "Temp.(K)\tRegion\tX(B) left\tX(B) right\n"
            "800.00\talpha\t\t\n"
            "800.10\tbeta+alpha\t0.000088\t0.000276\n"
            // The project's formatter: 17 significant digits, then halves away
            // from zero (printf would give 1000.00 for the double 1000.005).
            "1000.01\tbeta+alpha\t0.012300\t0.045600\n"
            "1000.01\talpha+alpha\t0.250000\t0.750000\n"
            "1500.00\tbeta\t\t\n");
}

TEST(Names, RegionsAndAssemblages) {
  EXPECT_EQ(region_name(field(Phase::beta, 0.1, Phase::alpha, 0.2)), "beta+alpha");
  EXPECT_EQ(region_name(field(Phase::alpha, 0.1, Phase::beta, 0.2)), "alpha+beta");
  EXPECT_EQ(region_name(field(Phase::beta, 0.1, Phase::beta, 0.9)), "beta+beta");
  EXPECT_EQ(assemblage_text({Phase::alpha}), "alpha");
  EXPECT_EQ(assemblage_text({Phase::beta, Phase::alpha, Phase::alpha}),
            "beta | beta+alpha | alpha | alpha+alpha | alpha");
}

TEST(Summary, ListsEveryKindOfEventWithItsTemperatureAndCompositions) {
  PhaseDiagram d = small_diagram();
  TemperatureRange range;
  range.from = 800.0;
  range.step = 0.1;
  range.count = 7001;
  auto event = [](EventKind kind, double t, std::vector<Phase> phases, std::vector<double> xs) {
    Event e;
    e.kind = kind;
    e.temperature = t;
    e.phases = std::move(phases);
    e.compositions = std::move(xs);
    e.below = {Phase::alpha, Phase::alpha};
    e.above = {Phase::alpha};
    return e;
  };
  d.events = {event(EventKind::pure_A, 800.0000001, {Phase::alpha, Phase::beta}, {}),
              event(EventKind::three_phase, 1000.7649, {Phase::alpha, Phase::beta, Phase::alpha},
                    {0.1696691, 0.5, 0.8303309}),
              event(EventKind::congruent, 1100.0, {Phase::alpha, Phase::beta}, {0.3}),
              event(EventKind::critical_point, 1202.718143, {Phase::alpha}, {0.5}),
              event(EventKind::other, 1300.0, {}, {}),
              event(EventKind::pure_B, 1500.0, {Phase::alpha, Phase::beta}, {})};
  EXPECT_EQ(format_summary(d, range, "out.txt"),
            "Phase diagram: 7001 temperatures, 800.00 K to 1500.00 K in steps of 0.1 K, table in "
            "out.txt\n"
            "Critical points (a gap closes):\n"
            "  1202.72 K  alpha+alpha closes at X(B) = 0.500000\n"
            "Three-phase equilibria:\n"
            "  1000.76 K  alpha+beta+alpha at X(B) = 0.169669, 0.500000, 0.830331\n"
            "Other changes of the assemblage:\n"
            "  800.00 K  pure A: alpha below, beta above\n"
            "  1100.00 K  alpha and beta of equal composition (congruent) at X(B) = 0.300000\n"
            "  1300.00 K  alpha | alpha+alpha | alpha below, alpha above\n"
            "  1500.00 K  pure B: alpha below, beta above\n");

  d.events.clear();
  range.count = 1;
  range.from = 1000.0;
  EXPECT_EQ(format_summary(d, range, "t"),
            "Phase diagram: 1 temperature, 1000.00 K to 1000.00 K in steps of 0.1 K, table in t\n"
            "Critical points (a gap closes): none\n"
            "Three-phase equilibria: none\n"
            "Other changes of the assemblage: none\n");
}

}  // namespace
