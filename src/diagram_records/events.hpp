// The changes of the assemblage between temperatures, and their names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace alloy {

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

// "eutectic", "critical point", "pure A", ...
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

// What a picture or the page writes beside an event: event_kind_name of its
// kind ("eutectic", "critical point", "pure A"), except that a congruent
// point is a "congruent minimum" when its field lies above it (the
// assemblage above has more regions) and a "congruent maximum" when below;
// "" for `other`.
std::string event_name(const Event& e);

}  // namespace alloy
