// Internal to the mapper: where on the slope axis the points of contact of
// two solution phases can meet.
#pragma once

#include <vector>

#include "general_mapper/sampling.hpp"

namespace alloy::general_mapper::detail {

// Roots of dG_a/dX - dG_b/dX, where points of contact of the two phases can
// meet, as slopes.  The difference is smooth (the ideal terms cancel): a
// root is a sign change between samples, or a pair of roots within a cell,
// looked for where the cubic through the samples' values and derivatives
// (d2G_a - d2G_b) turns back towards zero inside the cell.
void pair_cuts(const PhasesAtTemperature& set, const Grid& grid, const Solution& sa, const Solution& sb,
               std::vector<double>& cuts);

}  // namespace alloy::general_mapper::detail
