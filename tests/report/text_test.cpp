// The table and the summary made from small hand-built diagrams.
#include <gtest/gtest.h>

#include <string>

#include "regular_mapper/tie_line.hpp"
#include "report/diagram_text.hpp"

namespace {

using namespace alloy;
using namespace alloy::report;

// The regular solution's phases by number.
constexpr std::size_t ALPHA = 0;
constexpr std::size_t BETA = 1;

Field field(std::size_t left, double x_left, std::size_t right, double x_right) {
  Field f;
  f.left_phase = left;
  f.right_phase = right;
  f.left.x = x_left;
  f.left.y = 1.0 - x_left;
  f.right.x = x_right;
  f.right.y = 1.0 - x_right;
  return f;
}

TemperatureMap row(double t, std::vector<Field> fields, std::size_t single = ALPHA) {
  TemperatureMap m;
  m.temperature = t;
  m.fields = std::move(fields);
  m.single_phase = single;
  return m;
}

// Three temperatures: one phase, one field, a gap beside a field.
PhaseDiagram small_diagram() {
  PhaseDiagram d;
  d.rows.push_back(row(800.0, {}, ALPHA));
  d.rows.push_back(row(800.1, {field(BETA, 0.0000876, ALPHA, 0.00027649)}));
  d.rows.push_back(row(1000.005, {field(BETA, 0.0123, ALPHA, 0.0456),
                                  field(ALPHA, 0.25, ALPHA, 0.75)}));
  d.rows.push_back(row(1500.0, {}, BETA));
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
  EXPECT_EQ(regular_mapper::region_name(field(BETA, 0.1, ALPHA, 0.2)), "beta+alpha");
  EXPECT_EQ(regular_mapper::region_name(field(ALPHA, 0.1, BETA, 0.2)), "alpha+beta");
  EXPECT_EQ(regular_mapper::region_name(field(BETA, 0.1, BETA, 0.9)), "beta+beta");
  EXPECT_EQ(assemblage_text({ALPHA}), "alpha");
  EXPECT_EQ(assemblage_text({BETA, ALPHA, ALPHA}),
            "beta | beta+alpha | alpha | alpha+alpha | alpha");
}

TEST(Summary, ListsEveryKindOfEventWithItsTemperatureAndCompositions) {
  PhaseDiagram d = small_diagram();
  TemperatureRange range;
  range.from = 800.0;
  range.step = 0.1;
  range.count = 7001;
  auto event = [](EventKind kind, double t, std::vector<std::size_t> phases, std::vector<double> xs) {
    Event e;
    e.kind = kind;
    e.temperature = t;
    e.phases = std::move(phases);
    e.compositions = std::move(xs);
    e.below = {ALPHA, ALPHA};
    e.above = {ALPHA};
    return e;
  };
  d.events = {event(EventKind::pure_A, 800.0000001, {ALPHA, BETA}, {}),
              event(EventKind::eutectoid, 1000.7649, {ALPHA, BETA, ALPHA},
                    {0.1696691, 0.5, 0.8303309}),
              event(EventKind::congruent, 1100.0, {ALPHA, BETA}, {0.3}),
              event(EventKind::critical, 1202.718143, {ALPHA}, {0.5}),
              event(EventKind::other, 1300.0, {}, {}),
              event(EventKind::pure_B, 1500.0, {ALPHA, BETA}, {})};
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
