#include "console/dialogue.hpp"

#include "calc/single_temperature.hpp"
#include "calc/temperature_sweep.hpp"
#include "console/parameter_sources.hpp"

namespace alloy {

void print_banner(Console& console) {
  print(console,
        "*************** binary-alloy (Regular-Solution Alloys) ****\n"
        "***                                                     ***\n"
        "***         Thermodynamics of a Binary A-B Alloy        ***\n"
        "***              G-X curves of the alpha and beta phases***\n"
        "***           Common tangent by Newton-Raphson iteration***\n"
        "***          Two-phase boundary over a temperature range***\n"
        "***********************************************************\n");
}

int run_program(Console& console, RestartRandom& random) {
  RunState state;
  print_banner(console);
  print(console,
        "**********************************\n"
        "*              <MODE>            *\n"
        "* (1) Sample Mode                *\n"
        "* (2) Manual Mode (Direct Input) *\n"
        "* (3) Manual Mode (File Input)   *\n"
        "**********************************\n");
  if (!ask_integer(console, "-> Select mode : ", state.source_mode,
                   source_choice_valid)) {
    return 1;
  }
  print(console, "\n\n\n");

  bool ok = true;
  switch (state.source_mode) {
    case 1:
      load_sample_parameters(state, console);
      break;
    case 2:
      ok = read_direct_input(state, console);
      break;
    default:
      ok = read_input_file(state, console);
      break;
  }
  if (!ok) return 1;

  print(console,
        "**********************************\n"
        "*         <Secondary MODE>       *\n"
        "*  (1) Single-Temperature Calc.  *\n"
        "*  (2) Multi-Temperature Calc.   *\n"
        "**********************************\n");
  if (!ask_integer(console, "                              -> Select mode : ", state.calc_mode,
                   calculation_choice_valid)) {
    return 1;
  }

  if (state.calc_mode == 1) {
    if (!ask_real(console, "                              -> Input the temperature(K) : ",
                  state.temperature, [](double) { return true; })) {
      return 1;
    }
    print(console, "\n\n\n");
    ok = run_single_temperature(state, console, random);
  } else {
    ok = run_temperature_sweep(state, console, random);
  }
  std::fflush(console.out);
  return ok ? 0 : 1;
}

}  // namespace alloy
