// What the tests of database phases share: the fixtures' text, and the
// identities of one phase at one composition.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "calphad/binary_system.hpp"
#include "support/text_files.hpp"

namespace alloy::calphad::phase_checks {

// The text of tests/data/tdb/NAME.
// (The path is built without a temporary: GCC 12 warns, wrongly, that
// appending to one writes out of bounds.)
inline std::string tdb_fixture(const std::string& name) {
  std::string path = TDB_DATA_DIR;
  path += "/";
  path += name;
  return test_support::read_file(path);
}

// At X(B) = x: the slope and the curvature are the central differences of
// G and of its slope (with the rounding of the difference in the
// tolerance), and the chemical potentials follow from G and its slope.
inline void expect_slope_curvature_and_potentials(const PhaseAtTemperature& at, double x, const std::string& where) {
  const double h = 1e-6 * std::min(x, 1 - x);
  const GibbsPoint p = at.at(x, 1 - x);
  const GibbsPoint lo = at.at(x - h, 1 - x + h), hi = at.at(x + h, 1 - x - h);
  EXPECT_NEAR(p.dg, (hi.g - lo.g) / (2 * h), 1e-6 * (std::fabs(p.dg) + 1) + 1e-9 * std::fabs(p.g) / h) << where;
  EXPECT_NEAR(p.d2g, (hi.dg - lo.dg) / (2 * h), 1e-4 * std::fabs(p.d2g)) << where;
  const ChemicalPotentials mu = at.potentials(x, 1 - x);
  EXPECT_NEAR(mu.mu_a, p.g - x * p.dg, 1e-6) << where;
  EXPECT_NEAR(mu.mu_b, p.g + (1 - x) * p.dg, 1e-6) << where;
}

}  // namespace alloy::calphad::phase_checks
