// The program's whole dialogue: banner, the two menus, the parameter source
// and exactly one calculation.
#pragma once

#include "console/console_io.hpp"
#include "console/run_state.hpp"
#include "solver/restart_random.hpp"

namespace alloy {

void print_banner(Console& console);

// The choices of the two menus.
inline bool source_choice_valid(std::int32_t choice) { return choice >= 1 && choice <= 3; }
inline bool calculation_choice_valid(std::int32_t choice) { return choice == 1 || choice == 2; }

// Runs one dialogue and returns the process's exit status: 0 when the
// calculation ran to its end (solved or not), 1 when the input ended before
// it or a file could not be read or written (reported on the error stream).
int run_program(Console& console, RestartRandom& random);

}  // namespace alloy
