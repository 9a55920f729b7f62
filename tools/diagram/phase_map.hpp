// The complete phase diagram of the two regular-solution phases: at each
// temperature, the lower convex hull of G_alpha and G_beta over 0 < X < 1,
// with every two-phase field (alpha+beta, and the miscibility gaps
// alpha+alpha and beta+beta) and its tie-line refined by Newton's method on
// the exact common-tangent conditions.
//
// How no field can be missed.  For a slope mu let I_phi(mu) be the intercept
// of the tangent of slope mu to the convex hull of G_phi (the chemical
// potential of A on that tangent), and X_phi(mu) its point of contact.  The
// intercept of the tangent of slope mu to the hull of min(G_alpha, G_beta) is
// min(I_alpha, I_beta), so the hull has a two-phase segment exactly
//   * where Delta(mu) = I_beta(mu) - I_alpha(mu) changes sign (alpha+beta), and
//   * at the slope of a phase's own gap, when that phase has the lower
//     intercept there (alpha+alpha or beta+beta).
// The model settles both analytically:
//   * A phase has a gap only when L > 2RT.  Its curve minus a straight line is
//     symmetric about X = 1/2, so the gap is X and 1 - X with
//     ln(X/(1-X)) = L(2X-1)/(RT), and its tie-line has the slope GB - GA.
//     Existence is therefore decided by a comparison, not by sampling, and a
//     gap however narrow (just below L/(2R)) is found.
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
// Compositions are carried as log-odds u = ln(X/(1-X)); X and 1 - X then keep
// their full relative precision near 0 and near 1.
//
// Nothing here prints; the results are plain records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/model.hpp"

namespace alloy::diagram {

// A composition held by its log-odds u = ln(X/(1-X)), with X, 1 - X and their
// logarithms derived from u without cancellation.
struct Composition {
  double u = 0.0;
  double x = 0.5;     // X
  double y = 0.5;     // 1 - X
  double ln_x = 0.0;  // ln X
  double ln_y = 0.0;  // ln(1 - X)
};

Composition composition_from_log_odds(double u);

// One phase at one temperature, evaluated once.
struct PhaseState {
  Phase phase = Phase::alpha;
  double rt = 0.0;       // R*T
  double ga = 0.0;       // reference energy of pure A
  double gb = 0.0;       // reference energy of pure B
  double l = 0.0;        // interaction parameter
  bool has_gap = false;  // L > 2RT: a miscibility gap
  double gap_u = 0.0;    // the gap's edges are at log-odds -gap_u and +gap_u
};

// Requires T > 0.
PhaseState phase_state(const ModelParameters& params, Phase phase, double temperature);

// The positive root w of tanh(w) = r*w for 0 < r < 1, by Newton's method.
// The edges of a gap with 2RT/L = r are at log-odds -2w and +2w.
double gap_half_log_odds(double r, double one_minus_r);

// dG/dX, the chemical potential of A (the intercept of the tangent at X) and
// of B, and the curvature times X(1-X), all at composition c.
double slope(const PhaseState& s, const Composition& c);
double potential_A(const PhaseState& s, const Composition& c);
double potential_B(const PhaseState& s, const Composition& c);

// A two-phase field: the tie-line from the left phase at X_left to the right
// phase at X_right (X_left < X_right).  The phases are equal for a gap.
struct TieLine {
  Phase left_phase = Phase::alpha;
  Phase right_phase = Phase::beta;
  Composition left;
  Composition right;
  double slope = 0.0;    // of the common tangent, J/mol
  int newton_steps = 0;  // of the final refinement on both conditions
};

// What the mapper decided at one temperature, kept for telling apart the
// events between two temperatures.
struct HullFacts {
  bool gap[2] = {false, false};         // indexed by phase: L > 2RT
  bool gap_stable[2] = {false, false};  // the gap's tie-line is on the hull
  int sign_A = 0;                       // sign of G_beta - G_alpha at X = 0
  int sign_B = 0;                       // and at X = 1
  int crossings = 0;                    // alpha+beta fields
};

struct TemperatureMap {
  double temperature = 0.0;
  std::vector<TieLine> fields;        // left to right in composition
  Phase single_phase = Phase::alpha;  // the stable phase when fields is empty
  HullFacts facts;
};

// The phases of the single-phase regions from X = 0 to X = 1: the fields lie
// between consecutive entries.  Two temperatures with equal lists have the
// same assemblage.
std::vector<Phase> assemblage(const TemperatureMap& map);

// Maps one temperature (T > 0).  Ties between the phases go to alpha.
TemperatureMap map_temperature(const ModelParameters& params, double temperature);

// Refines the tie-line between phase p at log-odds up and phase q at uq by
// Newton's method on the exact common-tangent conditions (equal chemical
// potentials of A and of B, i.e. equal intercepts and equal slopes), in the
// log-odds of both ends.  Returns false, leaving up and uq unchanged, when the
// iteration does not converge.
bool refine_tie_line(const PhaseState& p, const PhaseState& q, double& up, double& uq, int& steps);

// ---------------------------------------------------------------------------
// Temperature ranges and whole diagrams.

inline constexpr std::size_t MAX_TEMPERATURES = 10'000'000;

// The magnitudes the mapper is made for: temperatures up to 1e12 K and model
// parameters up to 1e12 (J/mol, J/(mol K)), far beyond any alloy and far
// inside the range of a double, so that no energy, difference or product of
// two overflows.
inline constexpr double MAX_TEMPERATURE = 1e12;
inline constexpr double MAX_PARAMETER = 1e12;

// Checks the ten parameters against MAX_PARAMETER.  On failure returns false
// with one line naming the first parameter out of range.
bool check_parameters(const ModelParameters& params, std::string& error);

struct TemperatureRange {
  double from = 800.0;
  double to = 1500.0;
  double step = 0.1;
  std::size_t count = 0;
  // Temperatures by index, so that there is no drift from repeated addition.
  double at(std::size_t i) const { return from + static_cast<double>(i) * step; }
};

// Checks the three numbers (finite, 0 < from <= to <= MAX_TEMPERATURE,
// step > 0, at most MAX_TEMPERATURES temperatures) and counts the
// temperatures from + i*step that do not exceed `to` (up to rounding).  On failure returns false
// with one line naming the option and the reason.
bool make_temperature_range(double from, double to, double step, TemperatureRange& range,
                            std::string& error);

enum class EventKind {
  critical_point,  // a gap closes: phases {phi}, compositions {X}
  three_phase,     // three phases on one tie-line: phases and compositions left to right
  pure_A,          // the stable phase of pure A changes: phases {below, above}
  pure_B,          // likewise for pure B
  congruent,       // an alpha+beta field closes at one composition: phases {alpha, beta}
  other            // any other change of the assemblage
};

struct Event {
  EventKind kind = EventKind::other;
  double temperature = 0.0;
  std::vector<Phase> phases;
  std::vector<double> compositions;
  std::vector<Phase> below;  // assemblage just below and just above
  std::vector<Phase> above;
};

struct PhaseDiagram {
  std::vector<TemperatureMap> rows;  // one per temperature of the range
  std::vector<Event> events;         // in order of temperature
};

// Maps every temperature of the range, then locates each change of the
// assemblage between neighbouring temperatures by bisection and says what it
// is.  threads > 1 shares the temperatures out; the result does not depend on
// it.
PhaseDiagram map_phase_diagram(const ModelParameters& params, const TemperatureRange& range,
                               unsigned threads = 1);

}  // namespace alloy::diagram
