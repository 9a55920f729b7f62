// The three tables of the console program, defined once: their file names,
// headers, rules, row formats and the composition grid.  The writers below
// build a table's text; the reader in table_reader.hpp checks a text against
// the same definitions.  Fields are separated by one tab and every line ends
// in "\n".
//
//   G_Curve.txt        "X(B)\tG(alpha)\tG(beta)\t(T=<T, no decimals>K)", a rule
//                      of 51 hyphens, then one row "X\tG(alpha)\tG(beta)" per
//                      grid composition (X with 3 decimals, G in J/mol with 6).
//   Line(SingleT).txt  "X(B)\tY", a rule of 21 hyphens, then one row "X\tY" per
//                      grid composition: the common tangent Y = a*X + b (J/mol,
//                      6 decimals).  Empty when the temperature has no solution.
//   Line(MultiT).txt   "Temp.(K)\tX1\tX2\tIteration", a rule of 42 hyphens, then
//                      one row "T\tX1\tX2\tn" per solved temperature of a sweep
//                      (T in K with 2 decimals, X1 and X2 with 6).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace alloy {

inline constexpr const char* GX_CURVE_FILE = "G_Curve.txt";
inline constexpr const char* SINGLE_LINE_FILE = "Line(SingleT).txt";
inline constexpr const char* SWEEP_FILE = "Line(MultiT).txt";

// The composition grid of G_Curve.txt and Line(SingleT).txt: X starts at
// 0.001 and grows by repeated addition of 0.001 while X < 1, giving 999 rows
// printed 0.001 ... 0.999 (the last stored value is 0.9990000000000008).
inline constexpr double GRID_START = 0.001;
inline constexpr double GRID_STEP = 0.001;
inline constexpr int GRID_ROWS = 999;

// Calls row(x) for each composition of the grid, in order.
template <class Row>
void for_each_grid_composition(Row row) {
  for (double x = GRID_START; x < 1.0; x = x + GRID_STEP) row(x);
}

// Room enough for the whole text of G_Curve.txt and Line(SingleT).txt with
// energies of up to 12 digits before the point, reserved at once: growing a
// string by doubling would touch about twice as much memory.
inline constexpr std::size_t GX_CURVE_TABLE_BYTES = 128 + GRID_ROWS * 48;
inline constexpr std::size_t LINE_TABLE_BYTES = 64 + GRID_ROWS * 28;

// Decimals of the printed fields.
inline constexpr int COMPOSITION_GRID_DECIMALS = 3;  // X(B) of the grid tables
inline constexpr int ENERGY_DECIMALS = 6;            // J/mol
inline constexpr int SWEEP_TEMPERATURE_DECIMALS = 2;  // K
inline constexpr int COMPOSITION_DECIMALS = 6;        // X1, X2

// G_Curve.txt: the columns, then the temperature field "(T=1000K)".
inline constexpr std::array<std::string_view, 3> GX_CURVE_COLUMNS = {"X(B)", "G(alpha)", "G(beta)"};
inline constexpr std::string_view GX_CURVE_TEMPERATURE_OPEN = "(T=";
inline constexpr std::string_view GX_CURVE_TEMPERATURE_CLOSE = "K)";
inline constexpr int GX_CURVE_RULE_LENGTH = 51;

inline constexpr std::array<std::string_view, 2> LINE_COLUMNS = {"X(B)", "Y"};
inline constexpr int LINE_RULE_LENGTH = 21;

inline constexpr std::array<std::string_view, 4> SWEEP_COLUMNS = {"Temp.(K)", "X1", "X2", "Iteration"};
inline constexpr int SWEEP_RULE_LENGTH = 42;

// Header line and rule, each ending in "\n".
void append_gx_curve_head(std::string& out, double temperature);
void append_line_head(std::string& out);
void append_sweep_head(std::string& out);

// One row each, ending in "\n".
void append_gx_curve_row(std::string& out, double x, double g_alpha, double g_beta);
void append_line_row(std::string& out, double x, double y);
void append_sweep_row(std::string& out, double temperature, double x1, double x2, std::int64_t iteration);

}  // namespace alloy
