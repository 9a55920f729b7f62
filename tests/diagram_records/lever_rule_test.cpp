// The lever rule on a hand-made map: beta | beta+alpha | alpha | alpha+alpha | alpha.
#include "diagram_records/lever_rule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace alloy;

Field field(std::size_t left, double x_left, std::size_t right, double x_right) {
  Field f;
  f.left_phase = left;
  f.right_phase = right;
  f.left = composition_from_fractions(x_left, 1.0 - x_left);
  f.right = composition_from_fractions(x_right, 1.0 - x_right);
  return f;
}

TEST(LeverRule, OnePhaseInARegionTwoAcrossAFieldAnEndCountingAsInside) {
  TemperatureMap map;
  map.temperature = 900.0;
  map.fields = {field(1, 0.1, 0, 0.3), field(0, 0.5, 0, 0.9)};
  struct Case {
    double x;
    std::vector<PhaseAmount> expected;
    std::size_t field;  // field_holding's answer
  };
  for (const Case& c : {
           Case{0.05, {{1, 0.05, 1.0}}, 2},
           Case{0.1, {{1, 0.1, 1.0}, {0, 0.3, 0.0}}, 0},
           Case{0.25, {{1, 0.1, 0.25}, {0, 0.3, 0.75}}, 0},
           Case{0.4, {{0, 0.4, 1.0}}, 2},
           Case{0.6, {{0, 0.5, 0.75}, {0, 0.9, 0.25}}, 1},
           Case{0.9, {{0, 0.5, 0.0}, {0, 0.9, 1.0}}, 1},
           Case{0.95, {{0, 0.95, 1.0}}, 2},
       }) {
    SCOPED_TRACE("x = " + std::to_string(c.x));
    const std::vector<PhaseAmount> got = lever_rule(map, c.x);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].phase, c.expected[k].phase);
      EXPECT_DOUBLE_EQ(got[k].x, c.expected[k].x);
      EXPECT_NEAR(got[k].amount, c.expected[k].amount, 1e-15);
    }
    EXPECT_EQ(field_holding(map, c.x), c.field);
  }
  // No field: the single phase throughout.
  TemperatureMap one;
  one.single_phase = 1;
  const std::vector<PhaseAmount> got = lever_rule(one, 0.5);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].phase, 1u);
  EXPECT_EQ(got[0].amount, 1.0);
}

}  // namespace
