// Internal to the mapper: one evaluation of a solution phase, and the
// differences of compositions and tangents every part of the mapper uses.
#pragma once

#include <cstddef>
#include <string>

#include "binary_model/binary_model.hpp"
#include "diagram_records/composition.hpp"

namespace alloy::general_mapper::detail {

// The far knots of each phase, standing for the pure elements, are at these
// log-odds (X about 1e-300): far inside the range of a double, with
// RT/(X(1-X)) finite for any temperature.  A model whose derivatives are not
// finite that far out (a magnetic term's, say) gets its far knots halved in
// log-odds until they are, down to NEAREST_FAR_KNOT (X about 1e-13).
// Nothing nearer a pure element than its far knot is resolved.
constexpr double LOG_ODDS_LIMIT = 690.0;
constexpr double NEAREST_FAR_KNOT = 30.0;


// One evaluation of a solution phase.
struct Knot {
  Composition c;
  GibbsPoint p;
  double k = 0.0;  // X(1-X) d2G/dX2 = d(dG/dX)/du, u the log-odds
};

Knot make_knot(const PhasesAtTemperature& set, std::size_t phase, const Composition& c);

// A composition in the middle of the range given by X alone: 1 - X is exact
// for X >= 1/2 and correctly rounded below.
inline Composition composition_at(double x) { return composition_from_fractions(x, 1.0 - x); }

// X_b - X_a, from 1 - X where both are near 1.
double difference(const Composition& a, const Composition& b);

// I_b - I_a: how far b's tangent of slope mu lies above a's at X = 0.
double delta(const Knot& a, const Knot& b, double mu);

}  // namespace alloy::general_mapper::detail
