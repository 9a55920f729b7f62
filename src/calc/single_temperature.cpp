#include "calc/single_temperature.hpp"

#include <string>

#include "calc/format.hpp"
#include "calc/gx_curve.hpp"
#include "calc/table_file.hpp"
#include "solver/common_tangent.hpp"

namespace alloy {
namespace {

constexpr std::string_view DONE_LINE = ".......................................DONE\n";

bool fail(Console& console, const TableFile& file) {
  report_error(console, file.error());
  return false;
}

}  // namespace

EquilibriumLine equilibrium_line_at(const ModelParameters& parameters, double x1, double t) {
  EquilibriumLine line;
  line.a = gibbs_slope(parameters, Phase::alpha, x1, t);
  line.b = gibbs_energy(parameters, Phase::alpha, x1, t) - x1 * line.a;
  return line;
}

void compute_equilibrium_line(RunState& state, Console& console, double t) {
  state.equilibrium_line = equilibrium_line_at(state.parameters, state.solution.x1, t);
  std::string text = "The Equilibrium Line : Y = aX + b\na(dG(X(B)) = ";
  append_fixed(text, state.equilibrium_line.a, 6);
  text += "\nb(Mu(A)) = ";
  append_fixed(text, state.equilibrium_line.b, 6);
  text += '\n';
  print(console, text);
}

bool run_single_temperature(RunState& state, Console& console, RestartRandom& random) {
  const double t = state.temperature;
  TableFile curve(GX_CURVE_FILE);
  TableFile line(SINGLE_LINE_FILE);
  if (!curve.open()) return fail(console, curve);
  if (!line.open()) return fail(console, line);

  print(console,
        "_______________________________________\n"
        "           CALCULATION START\n"
        "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");

  print(console, "*Step 1. Print G-X Curve Datas\n");
  write_gx_curve(curve, state.parameters, t);
  if (!curve.close()) return fail(console, curve);
  print(console, DONE_LINE);
  print(console, "         'G_Curve.txt' Has Been Generated\n\n");

  print(console, "*Step 2. Solve The Two Equilibrium Compositions\n");
  std::fflush(console.out);  // the solver may take a while
  state.solution = solve_common_tangent(state.parameters, t, random);
  const bool solved = is_solved(state.solution);
  if (solved) {
    std::string text = "X1 = ";
    append_fixed(text, state.solution.x1, 6);
    text += "\nX2 = ";
    append_fixed(text, state.solution.x2, 6);
    text += "\nIteration = ";
    append_integer(text, std::int64_t{state.solution.step_count} + 1);
    text += "\n\n";
    print(console, text);
  } else {
    print(console, "CANNOT SOLVE THIS PROBLEM\n\n");
  }
  print(console, DONE_LINE);

  if (solved) {
    print(console, "*Step 3. Print Equilibrium Line Data\n");
    compute_equilibrium_line(state, console, t);
    const EquilibriumLine& eq = state.equilibrium_line;
    std::string text = "X(B)\tY\n---------------------\n";
    for_each_grid_composition([&](double x) {
      append_fixed(text, x, 3);
      text += '\t';
      append_fixed(text, eq.a * x + eq.b, 6);
      text += '\n';
    });
    line.write(text);
  }
  // Unsolved, the line table is closed empty.
  if (!line.close()) return fail(console, line);
  if (solved) {
    print(console, DONE_LINE);
    print(console, "     'Line(SingleT).txt' Has Been Generated\n\n");
  }
  return true;
}

}  // namespace alloy
