// The checks of binary-alloy-diagram's options whose messages name them.
#pragma once

#include <string>

#include "diagram_records/temperature_range.hpp"

namespace alloy::diagram {

// One line naming the option (--from, --to or --step) and what is wrong with
// it, for a fault of make_temperature_range with those three numbers.
std::string temperature_range_message(RangeFault fault, double from, double to, double step);

// Whether two paths name one file, existing or not ("x.txt" and "./x.txt",
// two links to one file).
bool same_file(const std::string& a, const std::string& b);

}  // namespace alloy::diagram
