// A whole phase diagram of the regular solution: every temperature of a range
// mapped, and every change of the assemblage between them located and named.
#pragma once

#include "diagram_records/phase_diagram.hpp"
#include "diagram_records/temperature_range.hpp"
#include "model/model.hpp"

namespace alloy::regular_mapper {

// Maps every temperature of the range, then locates each change of the
// assemblage between neighbouring temperatures and says what it is: the
// records the general mapper gives for the same model, found analytically.
// threads > 1 shares the temperatures out where the library is built with
// threads; the result does not depend on it.
PhaseDiagram analytic_phase_diagram(const ModelParameters& params, const TemperatureRange& range,
                                    unsigned threads = 1);

}  // namespace alloy::regular_mapper
