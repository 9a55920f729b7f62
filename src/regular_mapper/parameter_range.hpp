// The magnitudes of the regular solution's parameters the mapper is made for.
#pragma once

#include "model/model.hpp"

namespace alloy::regular_mapper {

// Model parameters up to 1e12 (J/mol, J/(mol K)), with temperatures up to
// MAX_TEMPERATURE (diagram_records/temperature_range.hpp): far beyond any
// alloy and far inside the range of a double, so that no energy, difference
// or product of two overflows.
inline constexpr double MAX_PARAMETER = 1e12;

// The index (in the order of PARAMETER_NAMES) of the first of the ten
// parameters whose magnitude is above MAX_PARAMETER, or -1 when all are
// within it.
int first_parameter_out_of_range(const ModelParameters& params);

}  // namespace alloy::regular_mapper
