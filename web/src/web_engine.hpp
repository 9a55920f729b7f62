// What the web page needs beyond the engine's own calls, in plain C++: a
// number typed into a field, a parameter file handed over as text (read as
// the programs read the file), the console program's
// answer and tables at one temperature, and the lever rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/equilibrium_line.hpp"
#include "calc/tangent_check.hpp"
#include "model/model.hpp"
#include "regular_mapper/phase_map.hpp"

namespace alloy::web {

// One number in a field, read as the console program reads an answer; the
// field must hold that number and nothing else.
struct FieldNumber {
  bool ok = false;
  double value = 0.0;
  std::string error;  // "not a number", "too large for a double", ...
};
FieldNumber read_field_number(std::string_view text);

// The temperatures of the page's diagram: `count` of them from `from` to `to`
// evenly (T_i = from + i*step, as binary-alloy-diagram counts them).  A range
// the mapper does not take (unless 0 < from < to <= 1e12 K and count >= 2)
// has no temperatures.
TemperatureRange diagram_range(double from, double to, int count);

// The text of a parameter file read by the programs' reader, as if
// the file were called `name` (the name the user's file has).  On failure the
// parameters are unchanged and error names the file and the reason, also when
// a number is beyond what the mapper takes.
bool read_parameter_bytes(const std::string& name, const std::string& text, ModelParameters& p,
                          std::string& error);

// The console program's single-temperature answer as its first calculation
// after starting: the Newton solver with a fresh restart generator, and the
// console's own check of whether the tangent is a stable equilibrium.
struct NewtonAnswer {
  bool solved = false;
  double x1 = 0.0;     // alpha
  double x2 = 0.0;     // beta
  int iteration = 0;   // as the console prints it
  EquilibriumLine line;
  TangentCheck check;  // fault none: the tangent is on the lower convex hull
};
NewtonAnswer solve_like_console(const ModelParameters& p, double t);

// The diagram's rows as numbers: per temperature T, n fields, the single
// phase (0 alpha, 1 beta), then n times left phase, right phase, X left,
// X right.
std::vector<double> pack_rows(const PhaseDiagram& d);

// G_Curve.txt and Line(SingleT).txt as the console program writes them at t
// (the line table empty when t has no solution).
struct SingleTables {
  std::string g_curve;
  std::string line;
};
SingleTables single_tables(const ModelParameters& p, double t);

}  // namespace alloy::web
