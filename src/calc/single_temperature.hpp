// The calculation at one typed temperature: the G-X table, the common tangent
// and its line, reported on the console and written to "G_Curve.txt" and
// "Line(SingleT).txt" (left empty when the temperature has no solution).
#pragma once

#include "calc/equilibrium_line.hpp"
#include "console/console_io.hpp"
#include "console/run_state.hpp"
#include "solver/restart_random.hpp"

namespace alloy {

inline constexpr const char* SINGLE_LINE_FILE = "Line(SingleT).txt";

// The tangent to alpha at x1: a = G'alpha(x1), b = Galpha(x1) - x1*G'alpha(x1).
EquilibriumLine equilibrium_line_at(const ModelParameters& parameters, double x1, double t);

// Computes the line at the solution's x1, stores it in the state and prints
// its coefficients.
void compute_equilibrium_line(RunState& state, Console& console, double t);

// Runs the whole calculation at state.temperature.  Returns false when a table
// could not be created or written (already reported on the error stream);
// true when the calculation ran to its end, solved or not.
bool run_single_temperature(RunState& state, Console& console, RestartRandom& random);

}  // namespace alloy
