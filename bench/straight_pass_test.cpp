#include <gtest/gtest.h>

#include "straight_pass.hpp"

namespace alloy {
namespace {

// The benchmark compares two ways of writing one pass; they must compute the
// same thing, bit for bit, along real solver paths (solved and unsolved,
// with restarts and non-finite steps).
TEST(StraightPass, SameBitsAsTheProgramsPass) {
  const ModelParameters p = sample_parameters();
  for (double t : {300.0, 900.0, 1000.0, 1200.0, 1500.0, 0.0}) {
    RestartRandom random;
    double x1 = START_X1, x2 = START_X2;
    for (int pass = 0; pass < 3000; ++pass) {
      double y1 = x1, y2 = x2;
      const bool layered = newton_pass(p, t, x1, x2);
      const bool straight = bench::straight_pass(p, t, y1, y2);
      ASSERT_EQ(layered, straight) << t << " pass " << pass;
      if (layered) break;
      ASSERT_EQ(std::isnan(x1), std::isnan(y1));
      if (!std::isnan(x1)) {
        ASSERT_EQ(x1, y1) << t << " pass " << pass;
      }
      if (!std::isnan(x2)) {
        ASSERT_EQ(x2, y2) << t << " pass " << pass;
      }
      if (!inside_unit_interval(x1)) x1 = redrawn_composition(random);
      if (!inside_unit_interval(x2)) x2 = redrawn_composition(random);
    }
  }
}

}  // namespace
}  // namespace alloy
