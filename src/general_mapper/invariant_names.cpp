#include "general_mapper/invariant_names.hpp"

namespace alloy::hullmap {

EventKind regular_solution_event_kind(const diagram::Event& e, std::optional<Phase> liquid) {
  switch (e.kind) {
    case diagram::EventKind::three_phase: {
      if (e.phases.size() != 3) return EventKind::other;
      const auto is_liquid = [&](Phase p) { return liquid == p; };
      // The middle phase exists above the line when the assemblage above
      // has more regions: it splits into the outer two on cooling.
      return three_phase_kind(e.above.size() > e.below.size(), is_liquid(e.phases[0]), is_liquid(e.phases[1]),
                              is_liquid(e.phases[2]), e.phases[1] == e.phases[0] || e.phases[1] == e.phases[2]);
    }
    case diagram::EventKind::critical_point:
      return EventKind::critical;
    case diagram::EventKind::pure_A:
      return EventKind::pure_A;
    case diagram::EventKind::pure_B:
      return EventKind::pure_B;
    case diagram::EventKind::congruent:
      return EventKind::congruent;
    case diagram::EventKind::other:
      break;
  }
  return EventKind::other;
}

std::string regular_solution_event_name(const diagram::Event& e, std::optional<Phase> liquid) {
  const EventKind kind = regular_solution_event_kind(e, liquid);
  if (kind == EventKind::other) return "";
  if (kind == EventKind::congruent) {
    // The alpha+beta field closes at the point: above it when the assemblage
    // above has more regions.
    return e.above.size() > e.below.size() ? "congruent minimum" : "congruent maximum";
  }
  return event_kind_name(kind);
}

}  // namespace alloy::hullmap
