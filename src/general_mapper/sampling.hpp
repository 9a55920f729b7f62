// Internal to the mapper: the sampling grid of a solution phase and the
// concave stretches (spinodal intervals) found from its samples.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "general_mapper/knot.hpp"

namespace alloy::general_mapper::detail {

// The sampling grid of every solution phase: X = i/64 for i = 1 .. 63, and
// X = 2^-36 and 1 - 2^-36 next to the ends (all exact in binary, and so is
// 1 - X).  Further out the functions sampled below are constant to within
// 1e-11 of their variation.
constexpr int GRID_CELLS = 64;
constexpr double NEAR_END = 0x1p-36;

// Indices of the fixed grid: 0 and LAST are the far knots, 1 .. LAST-1 the
// sampled range.
constexpr std::size_t FIRST_SAMPLE = 1;
constexpr std::size_t LAST_SAMPLE = GRID_CELLS + 1;
constexpr std::size_t LAST = GRID_CELLS + 2;

// The compositions of the grid, in order.
const std::vector<Composition>& grid_compositions();

// Where a model's G is not analytic (PhasesAtTemperature::knots), the grid
// has two samples KNOT_SIDE either side of the knot in log-odds, and the
// cell between them is "across" the knot: no interpolation spans it.  Every
// stretch between knots holds at least four samples (more are added evenly
// in log-odds where the grid has fewer), so that the tests below have their
// stencils on one smooth side.
constexpr double KNOT_SIDE = 1e-12;

// The sampling grid at one temperature: the fixed grid above, and the
// samples either side of the knots of every solution phase.
struct Grid {
  std::vector<Composition> points;  // far knot, the samples by X, far knot
  std::vector<char> across;         // across[i]: the cell from point i to i + 1 straddles a knot
  bool fixed = true;                // no knots: grid_compositions() itself
  std::size_t last_sample() const { return points.size() - 2; }
};

// The grid with the knots given (compositions 0 < X < 1, any order; those
// outside the sampled range are not resolved).
Grid sampling_grid(std::vector<double> knots);

// A solution phase sampled at one temperature.
struct Solution {
  std::size_t phase = 0;
  std::vector<Knot> grid;                       // at the Grid's points
  std::vector<std::pair<Knot, Knot>> concave;  // where k < 0, left to right
};

// The concave stretches of a phase: sign changes of k between samples, and
// dips of k below zero inside a cell whose samples are positive, found by
// minimising k in every cell where the parabola through the neighbouring
// samples comes near zero (CONCAVE_MARGIN).  Across a knot, k may jump: a
// stretch starts or ends there, and a slope that falls across it (a concave
// kink) is a stretch of its own.
void find_concave(const PhasesAtTemperature& set, const Grid& grid, Solution& s);

}  // namespace alloy::general_mapper::detail
