#include "calc/temperature_sweep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace alloy {
namespace {

// An increment is refused when some temperature of the sweep would stop
// growing by it; the sweep would then never end.
TEST(IncrementAdvances, RefusesIncrementsLostInTheSum) {
  const double ulp_at_1200 = std::nextafter(1200.0, 2000.0) - 1200.0;
  const struct {
    double final_t, increment;
    bool advances;
  } cases[] = {
      {400.0, 10.0, true},
      {301.0, 0.1, true},
      {1200.0, 1e-12, true},
      {1200.0, ulp_at_1200, true},
      {1200.0, ulp_at_1200 / 2, false},  // ties to even: 1200 + it == 1200
      {1200.0, ulp_at_1200 / 4, false},
      {1e20, 1.0, false},
      {1e20, 1e5, true},
      {1.0, 5e-324, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(increment_advances(c.final_t, c.increment), c.advances) << c.final_t << " + " << c.increment;
    if (c.advances) {
      // Every temperature below the final one moves on too.
      for (double t : {0.0, c.final_t / 3, c.final_t}) {
        EXPECT_GT(t + c.increment, t) << t;
      }
    } else {
      // Some temperature of the sweep stops growing.
      const double below = std::nextafter(c.final_t, 0.0);
      EXPECT_TRUE(c.final_t + c.increment == c.final_t || below + c.increment == below);
    }
  }
}

}  // namespace
}  // namespace alloy
