// The temperatures of a range, and the faults of three numbers that make none.
#include "diagram_records/temperature_range.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace alloy;

TEST(TemperatureRange, CountsTemperaturesByIndexAndNeverPassesTheTop) {
  struct Case {
    double from, to, step;
    std::size_t count;
    double last;
  };
  for (const Case& c : {
           Case{800, 1500, 0.1, 7001, 1500},
           Case{300, 400, 30, 4, 390},
           Case{300, 301, 0.1, 11, 301},
           Case{5, 5, 1, 1, 5},
           Case{1, 2, 5, 1, 1},
           // 0.1 + 2*0.1 rounds to 0.30000000000000004: kept, as 0.3.
           Case{0.1, 0.3, 0.1, 3, 0.3},
           // The quotient 9.99999999 is within 1e-9 of 10, but the eleventh
           // temperature would be 0.01 K above the top.
           Case{1e6, 10999999.99, 1e6, 10, 1e7},
           // Likewise 0.5 K above 1e12.
           Case{998999001000.5, 1e12, 1000, 1000999, 999999999000.5},
       }) {
    TemperatureRange range;
    ASSERT_EQ(make_temperature_range(c.from, c.to, c.step, range), RangeFault::none);
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to) + " " +
                 std::to_string(c.step));
    EXPECT_EQ(range.count, c.count);
    EXPECT_EQ(range.at(0), c.from);
    EXPECT_EQ(range.at(range.count - 1), c.last);
    EXPECT_LE(range.at(range.count - 1), c.to);
  }
}

TEST(TemperatureRange, RefusesWithTheFirstFault) {
  struct Case {
    double from, to, step;
    RangeFault fault;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {
           Case{nan, 1500, 1, RangeFault::from_not_finite},
           Case{-inf, inf, nan, RangeFault::from_not_finite},
           Case{800, inf, 1, RangeFault::to_not_finite},
           Case{800, 1500, nan, RangeFault::step_not_finite},
           Case{0, 1500, 1, RangeFault::from_below_minimum},
           Case{-5, -10, -1, RangeFault::from_below_minimum},
           Case{1e-307, 1, 1, RangeFault::from_below_minimum},
           Case{0.00099999999999999, 1, 1, RangeFault::from_below_minimum},
           Case{1, 1e13, 1e12, RangeFault::to_above_maximum},
           Case{900, 800, 1, RangeFault::to_below_from},
           Case{800, 1500, 0, RangeFault::step_not_positive},
           Case{800, 1500, -1, RangeFault::step_not_positive},
           Case{800, 1500, 1e-5, RangeFault::too_many_temperatures},
           Case{1, 1e12, 1e-3, RangeFault::too_many_temperatures},
           Case{1, 1e12, 5e-324, RangeFault::too_many_temperatures},
       }) {
    TemperatureRange range;
    range.count = 42;
    EXPECT_EQ(make_temperature_range(c.from, c.to, c.step, range), c.fault)
        << c.from << " " << c.to << " " << c.step;
    EXPECT_EQ(range.count, 42u) << "left unchanged";
  }
  // The most there may be, and one more.
  TemperatureRange range;
  EXPECT_EQ(make_temperature_range(1, 1 + 9'999'999.0, 1, range), RangeFault::none);
  EXPECT_EQ(range.count, MAX_TEMPERATURES);
  EXPECT_EQ(make_temperature_range(1, 1 + 10'000'000.0, 1, range),
            RangeFault::too_many_temperatures);
}

}  // namespace
