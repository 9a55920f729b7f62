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
// Nothing here prints; the results are plain records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "regular_mapper/temperature_range.hpp"
#include "general_mapper/phases.hpp"

namespace alloy::hullmap {

// A two-phase field at one temperature: the common tangent from the left
// phase at X_left to the right phase at X_right (X_left < X_right).  The
// phases are equal for a miscibility gap.
struct Field {
  std::size_t left_phase = 0;
  std::size_t right_phase = 0;
  Composition left;
  Composition right;
  double g_left = 0.0;   // G of each phase at its end, J/mol
  double g_right = 0.0;
  double slope = 0.0;    // of the common tangent, J/mol
  double mu_A = 0.0;     // the tangent at X = 0 and at X = 1: the chemical
  double mu_B = 0.0;     // potentials of A and of B, J/mol
  int newton_steps = 0;  // of the final refinement on the tangent conditions
  // True when Newton's method on the tangent conditions converged (or the
  // field joins two compounds); false when the tie-line comes from the
  // slope's bracket alone, to full precision.
  bool refined = false;
};

struct TemperatureMap {
  double temperature = 0.0;
  std::vector<Field> fields;     // left to right in composition
  std::size_t single_phase = 0;  // the stable phase when there are no fields
  // Where a phase's curve is concave (between its spinodal points): inside a
  // miscibility gap of its own, stable or not.  By phase, then by X.
  struct Spinodal {
    std::size_t phase = 0;
    double left = 0.0;
    double right = 0.0;
  };
  std::vector<Spinodal> spinodals;
  // Set when the model gives a non-finite energy where the mapper needs one
  // (the map is then empty): "PHASE: no finite Gibbs energy at X(B) = ...".
  std::string error;
};

// The phases of the single-phase regions from X = 0 to X = 1; the fields lie
// between consecutive entries.
std::vector<std::size_t> assemblage(const TemperatureMap& map);

// Checks that the model can be mapped at all: at least one phase, a phase
// that holds pure A and one that holds pure B (a solution, or a compound at
// X = 0 or 1), compound compositions within [0, 1].  On failure returns false
// with one line naming the reason (and the element by the name given).
bool check_model(const BinaryModel& model, std::string& error, const std::string& name_a = "A",
                 const std::string& name_b = "B");

// Maps one temperature (T > 0).  Ties between phases go to the lower number.
TemperatureMap map_temperature(const BinaryModel& model, double temperature);

enum class EventKind {
  eutectic,     // L -> S1 + S2 on cooling
  eutectoid,    // S -> S1 + S2
  monotectic,   // L1 -> S + L2
  monotectoid,  // S1 -> S + S2 (S2 the same phase as S1)
  metatectic,   // S -> L + S2
  peritectic,   // S1 + L -> S on cooling
  syntectic,    // L1 + L2 -> S
  peritectoid,  // S1 + S2 -> S
  critical,     // a miscibility gap closes: phases {phi}, compositions {X}
  congruent,    // a phase appears at one composition inside another's region:
                // phases {outer, inner}, compositions {X}
  pure_A,       // the phase of pure A changes: phases {below, above}
  pure_B,       // likewise for pure B
  other         // any other change of the assemblage
};

const char* event_kind_name(EventKind kind);

// The kind of three phases on one tie-line from which phases are liquids,
// whether the middle phase exists above the line (it splits on cooling) or
// below it (it forms), and whether it is the same phase as one of the outer
// two.
EventKind three_phase_kind(bool middle_above, bool left_liquid, bool middle_liquid, bool right_liquid,
                           bool outer_same);

// True for the eight invariants with three phases on one tie-line (eutectic
// to peritectoid).
bool is_three_phase(EventKind kind);

struct Event {
  EventKind kind = EventKind::other;
  double temperature = 0.0;
  // For a three-phase equilibrium the three phases and compositions from left
  // to right; otherwise as the kinds above say.
  std::vector<std::size_t> phases;
  std::vector<double> compositions;
  std::vector<std::size_t> below;  // the assemblages just below and just above
  std::vector<std::size_t> above;
};

struct PhaseDiagram {
  std::vector<TemperatureMap> rows;  // one per temperature
  std::vector<Event> events;         // in order of temperature
  // The first temperature's error, with the temperature; the diagram is
  // then incomplete and must not be reported as a result.
  std::string error;
};

// Maps every temperature of the range (the same temperatures as the
// regular-solution mapper's), then locates each change of the assemblage
// between neighbouring temperatures by bisection to 1e-5 K and names it.
// threads > 1 shares the temperatures out; the result does not depend on it.
PhaseDiagram map_phase_diagram(const BinaryModel& model, const diagram::TemperatureRange& range,
                               unsigned threads = 1);

// The lowest Gibbs energy over all phases' hull at composition c, given the
// map of that temperature: the tangent of the field holding c, or the stable
// phase's own energy.  For drawing G-X pictures.
double hull_gibbs(const BinaryModel& model, const PhasesAtTemperature& phases,
                  const TemperatureMap& map, const Composition& c);

}  // namespace alloy::hullmap
