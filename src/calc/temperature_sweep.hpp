// The temperature sweep: asks for a range, solves the common tangent at each
// temperature reached by repeated addition of the increment, and reports the
// solved compositions on the console and in "Line(MultiT).txt".
#pragma once

#include "console/console_io.hpp"
#include "console/run_state.hpp"
#include "solver/restart_random.hpp"

namespace alloy {

inline constexpr const char* SWEEP_FILE = "Line(MultiT).txt";

// True when adding `increment` to any temperature from 0 up to `final_t`
// gives a larger temperature, so that the sweep moves on and ends.
bool increment_advances(double final_t, double increment);

// The tests of the three typed values: the initial temperature is 0 or more,
// the final one above it, and the increment positive, below the range and
// large enough to advance every temperature of the sweep.
inline bool initial_temperature_accepted(double initial) { return initial >= 0.0; }
inline bool final_temperature_accepted(double initial, double final_t) { return !(initial >= final_t); }
bool increment_accepted(double initial, double final_t, double increment);

// Returns false when the input ended or the table could not be created or
// written (already reported); true when the sweep ran to its end.
bool run_temperature_sweep(RunState& state, Console& console, RestartRandom& random);

}  // namespace alloy
