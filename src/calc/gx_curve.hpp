// The G-X table "G_Curve.txt": a header carrying the temperature, a rule, and
// one row per grid composition with the molar Gibbs energy of alpha and beta.
//
// The composition grid of every X-table: X starts at 0.001 and grows by
// repeated addition of 0.001 while X < 1, giving 999 rows printed 0.001 ...
// 0.999 (the last stored value is 0.9990000000000008).
#pragma once

#include <string>

#include "calc/table_file.hpp"
#include "model/model.hpp"

namespace alloy {

inline constexpr const char* GX_CURVE_FILE = "G_Curve.txt";
inline constexpr double GRID_START = 0.001;
inline constexpr double GRID_STEP = 0.001;

// Calls row(x) for each composition of the grid, in order.
template <class Row>
void for_each_grid_composition(Row row) {
  for (double x = GRID_START; x < 1.0; x = x + GRID_STEP) row(x);
}

// Writes the header, the rule and the 999 rows at temperature t (K).
void write_gx_curve(TableFile& out, const ModelParameters& parameters, double t);

}  // namespace alloy
