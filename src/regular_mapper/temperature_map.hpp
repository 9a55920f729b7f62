// The phase diagram at one temperature: the lower convex hull of G_alpha and
// G_beta over 0 < X < 1, with every two-phase field (alpha+beta, and the
// miscibility gaps alpha+alpha and beta+beta) and its tie-line refined by
// Newton's method on the exact common-tangent conditions.
//
// How no field can be missed (slope_search.hpp defines Delta).  The hull has
// a two-phase segment exactly
//   * where Delta changes sign (alpha+beta), and
//   * at the slope of a phase's own gap, when that phase has the lower
//     intercept there (alpha+alpha or beta+beta).
// The model settles both analytically:
//   * A gap exists only when L > 2RT (phase_state.hpp): existence is decided
//     by a comparison, not by sampling, and a gap however narrow (just below
//     L/(2R)) is found.
//   * dDelta/dmu = X_alpha(mu) - X_beta(mu).  The two contact points can only
//     meet where both curves have the same slope at the same X, i.e. where
//     d(G_beta - G_alpha)/dX = 0; G_beta - G_alpha is a quadratic in X (the
//     entropy terms cancel), so that is one composition X* at most.  Cutting
//     the slope axis at the gap slopes and at the slope at X* leaves at most
//     four pieces on each of which Delta is strictly monotone.  A sign change
//     between the ends of a piece is a field, and no sign change means none.
//   * As mu -> -inf (+inf), Delta tends to G_beta - G_alpha of pure A (pure
//     B), so the outer pieces are decided by those two numbers.  A finite
//     slope where Delta already has that sign is given by an explicit bound,
//     so a field hugging X = 0 or X = 1 is found however thin it is.
#pragma once

#include <vector>

#include "diagram_records/temperature_map.hpp"
#include "regular_mapper/tie_line.hpp"
#include "model/model.hpp"

namespace alloy::regular_mapper {

// What the mapper decided at one temperature, kept for telling apart the
// events between two temperatures.
struct HullFacts {
  bool gap[2] = {false, false};         // indexed by phase: L > 2RT
  bool gap_stable[2] = {false, false};  // the gap's tie-line is on the hull
  int sign_A = 0;                       // sign of G_beta - G_alpha at X = 0
  int sign_B = 0;                       // and at X = 1
  int crossings = 0;                    // alpha+beta fields
};

// The records' map of one temperature (phases numbered as phase_index gives
// them; no spinodals, no error: the model is finite wherever it is mapped),
// with the facts the mapper decided it from.
struct AnalyticMap : TemperatureMap {
  HullFacts facts;
};

// Maps one temperature (T > 0).  Ties between the phases go to alpha.
AnalyticMap map_with_facts(const ModelParameters& params, double temperature);

// The same as a plain record: the analytic counterpart of the general
// mapper's map_temperature, for the regular solution alone.
TemperatureMap analytic_temperature_map(const ModelParameters& params, double temperature);

inline int sign_of(double v) { return v < 0.0 ? -1 : (v > 0.0 ? 1 : 0); }

}  // namespace alloy::regular_mapper
