// The two parameter sources besides the built-in sample set: numbers typed at
// the console and the parameter file "Input_Values.txt".
#pragma once

#include "console/console_io.hpp"
#include "console/run_state.hpp"

namespace alloy {

// The built-in sample set with its heading and fixed listing.
void load_sample_parameters(RunState& state, Console& console);

// Asks for the ten numbers.  The second number of a reference energy is the
// temperature coefficient as the screen explains it, "G=1000-10T" typed as
// 1000 and 10, so it is stored with its sign reversed (g1 = -10).  False when
// the input ended (reported).
bool read_direct_input(RunState& state, Console& console);

// Reads the ten numbers from "Input_Values.txt" in the working folder.  False,
// with one line on the error stream, when the file cannot be read or does not
// hold ten numbers.
bool read_input_file(RunState& state, Console& console);

}  // namespace alloy
