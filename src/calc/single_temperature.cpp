#include "calc/single_temperature.hpp"

#include "calc/tables.hpp"

namespace alloy {

EquilibriumLine compute_equilibrium_line(const ModelParameters& parameters, double x1, double t) {
  EquilibriumLine line;
  line.a = gibbs_slope(parameters, Phase::alpha, x1, t);
  line.b = gibbs_energy(parameters, Phase::alpha, x1, t) - x1 * line.a;
  return line;
}

void write_equilibrium_line(std::string& out, const EquilibriumLine& line) {
  out.reserve(out.size() + LINE_TABLE_BYTES);
  append_line_head(out);
  for_each_grid_composition([&](double x) { append_line_row(out, x, line.a * x + line.b); });
}

SingleTemperatureResult run_single_temperature(const ModelParameters& parameters, double t,
                                               RestartRandom& random) {
  SingleTemperatureResult result;
  result.temperature = t;
  result.solution = solve_common_tangent(parameters, t, random);
  result.solved = is_solved(result.solution);
  if (result.solved) {
    result.equilibrium_line = compute_equilibrium_line(parameters, result.solution.x1, t);
    write_equilibrium_line(result.line_table, result.equilibrium_line);
  }
  return result;
}

}  // namespace alloy
