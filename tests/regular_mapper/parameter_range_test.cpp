// The regular solution's parameters beyond what the analytic mapper maps.
#include "regular_mapper/parameter_range.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "model/model.hpp"

namespace {

using namespace alloy;
using namespace alloy::regular_mapper;

TEST(Parameters, MagnitudesBeyondWhatIsMappedAreFoundInInputOrder) {
  ModelParameters p = sample_parameters();
  EXPECT_EQ(first_parameter_out_of_range(p), -1);
  p.L_beta = -1e12;
  p.G_beta_B.g1 = 1e12;
  EXPECT_EQ(first_parameter_out_of_range(p), -1);
  p.G_alpha_B.g0 = -2e13;
  p.G_beta_A.g1 = 1e300;
  EXPECT_EQ(first_parameter_out_of_range(p), 4);  // g0 of G_alpha_B
  p = sample_parameters();
  p.G_beta_B.g1 = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(first_parameter_out_of_range(p), 9);
}

}  // namespace
