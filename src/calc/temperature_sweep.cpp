#include "calc/temperature_sweep.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "calc/format.hpp"
#include "calc/table_file.hpp"
#include "solver/common_tangent.hpp"

namespace alloy {
bool increment_advances(double final_t, double increment) {
  // Every temperature of a sweep lies in [0, final_t], where the spacing of
  // doubles is at most that at final_t.  An increment above half that spacing
  // always moves the sum on; at exactly half it can round back.
  const double spacing = std::nextafter(final_t, std::numeric_limits<double>::infinity()) - final_t;
  return increment > spacing / 2.0;
}

bool increment_accepted(double initial, double final_t, double increment) {
  return final_t - initial > increment && increment > 0.0 && increment_advances(final_t, increment);
}

bool run_temperature_sweep(RunState& state, Console& console, RestartRandom& random) {
  TableFile file(SWEEP_FILE);
  if (!file.open()) {
    report_error(console, file.error());
    return false;
  }

  constexpr std::string_view initial_prompt = "                              -> Input The Initial Temperature(K) : ";
  constexpr std::string_view final_prompt = "                              -> Input The Final Temperature(K) : ";
  constexpr std::string_view increment_prompt = "                              -> Input The Size of Increment(K) : ";
  if (!ask_real(console, initial_prompt, state.initial_temperature,
                initial_temperature_accepted)) {
    return false;
  }
  if (!ask_real(console, final_prompt, state.final_temperature,
                [&](double t) { return final_temperature_accepted(state.initial_temperature, t); })) {
    return false;
  }
  if (!ask_real(console, increment_prompt, state.temperature_increment, [&](double dt) {
        return increment_accepted(state.initial_temperature, state.final_temperature, dt);
      })) {
    return false;
  }

  std::string text = "\n________________________________________________________\nStart Calculating from ";
  append_fixed(text, state.initial_temperature, 2);
  text += "K to ";
  append_fixed(text, state.final_temperature, 2);
  text += "K (dT=";
  append_fixed(text, state.temperature_increment, 0);
  text += "K)...\n\n";
  print(console, text);

  const std::string_view header = "Temp.(K)\tX1\tX2\tIteration\n------------------------------------------\n";
  print(console, header);
  file.write(header);
  std::fflush(console.out);

  for (state.temperature = state.initial_temperature; state.temperature <= state.final_temperature;
       state.temperature = state.temperature + state.temperature_increment) {
    state.solution = solve_common_tangent(state.parameters, state.temperature, random);
    std::string row;
    append_fixed(row, state.temperature, 2);
    if (is_solved(state.solution)) {
      row += '\t';
      append_fixed(row, state.solution.x1, 6);
      row += '\t';
      append_fixed(row, state.solution.x2, 6);
      row += '\t';
      append_integer(row, std::int64_t{state.solution.step_count} + 1);
      row += '\n';
      file.write(row);
    } else {
      row += "\tNO SOLUTION\n";
    }
    print(console, row);
  }

  if (!file.close()) {
    report_error(console, file.error());
    return false;
  }
  return true;
}

}  // namespace alloy
