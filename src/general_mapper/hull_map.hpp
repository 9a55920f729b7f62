// The complete phase diagram of a binary system of any number of solution
// phases and compounds: at each temperature the lower convex hull of all of
// them over 0 < X < 1, with every two-phase field refined by Newton's method
// on the exact conditions (equal chemical potentials of both elements across
// the tie-line), and between temperatures every change of the hull located
// by bisection and named.
//
// How no field is missed.  Each solution phase is first split into convex
// pieces: a phase is convex except where X(1-X) d2G/dX2 = RT + X(1-X) E''
// (E the non-ideal part) is negative, and those spinodal intervals are found
// from samples of that bounded, smooth function with every local minimum
// refined (sampling.cpp tells the rules).  A spinodal point is never on the
// hull, so the hull of all phases is the hull of the convex pieces and the
// compounds.  For a slope mu, each piece (or compound) m has one point of
// contact X_m(mu) with its tangent of slope mu and the intercept I_m(mu) of
// that tangent (the chemical potential of A); the hull's phase at slope mu is
// the member with the lowest intercept, and a two-phase field is where that
// member changes.  dI_m/dmu = -X_m, so I_p - I_q is monotone in mu wherever
// X_p - X_q keeps its sign.  Two points of contact of different phases meet
// only where both curves have the same slope at the same X, i.e. at a root of
// d(G_p - G_q)/dX, a smooth function because the ideal terms cancel; a piece
// meets a compound or the end of another piece where its slope is that
// point's.  Cutting the slope axis at all those slopes leaves intervals on
// which every difference of intercepts is monotone: a member lowest at both
// ends of an interval is lowest throughout, and where the ends differ the one
// crossing of their intercepts is found, then any member below that common
// tangent is taken in between (recursively).  The ends of the slope axis
// stand at log-odds of -650 and +650 (X about 1e-282), so a field however
// close to a pure element is found.
//
// Nothing here prints; the results are the records of diagram_records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "binary_model/binary_model.hpp"
#include "diagram_records/composition.hpp"
#include "diagram_records/phase_diagram.hpp"
#include "diagram_records/temperature_map.hpp"
#include "diagram_records/temperature_range.hpp"

namespace alloy::general_mapper {

// Checks that the model can be mapped at all: at least one phase, a phase
// that holds pure A and one that holds pure B (a solution, or a compound at
// X = 0 or 1), compound compositions within [0, 1].  On failure returns false
// with one line naming the reason (and the element by the name given).
bool check_model(const BinaryModel& model, std::string& error, const std::string& name_a = "A",
                 const std::string& name_b = "B");

// Maps one temperature (T > 0).  Ties between phases go to the lower number.
TemperatureMap map_temperature(const BinaryModel& model, double temperature);

// Maps every temperature of the range (the same temperatures as the
// regular-solution mapper's), then locates each change of the assemblage
// between neighbouring temperatures by the records' event search and names
// it.
// threads > 1 shares the temperatures out; the result does not depend on it.
PhaseDiagram map_phase_diagram(const BinaryModel& model, const TemperatureRange& range,
                               unsigned threads = 1);

// The diagram of temperatures already mapped (by map_temperature, rising):
// the first map's error, or every change of the assemblage between
// neighbouring rows located and named as map_phase_diagram does.
PhaseDiagram diagram_of_rows(const BinaryModel& model, std::vector<TemperatureMap> rows);

// The lowest Gibbs energy over all phases' hull at composition c, given the
// map of that temperature: the tangent of the field holding c, or the stable
// phase's own energy.  For drawing G-X pictures.
double hull_gibbs(const BinaryModel& model, const PhasesAtTemperature& phases,
                  const TemperatureMap& map, const Composition& c);

}  // namespace alloy::general_mapper
