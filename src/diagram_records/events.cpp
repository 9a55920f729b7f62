#include "diagram_records/events.hpp"

namespace alloy {

const char* event_kind_name(EventKind kind) {
  switch (kind) {
    case EventKind::eutectic: return "eutectic";
    case EventKind::eutectoid: return "eutectoid";
    case EventKind::monotectic: return "monotectic";
    case EventKind::monotectoid: return "monotectoid";
    case EventKind::metatectic: return "metatectic";
    case EventKind::peritectic: return "peritectic";
    case EventKind::syntectic: return "syntectic";
    case EventKind::peritectoid: return "peritectoid";
    case EventKind::critical: return "critical point";
    case EventKind::congruent: return "congruent point";
    case EventKind::pure_A: return "pure A";
    case EventKind::pure_B: return "pure B";
    case EventKind::other: return "other";
  }
  return "other";
}

EventKind three_phase_kind(bool middle_above, bool left_liquid, bool middle_liquid, bool right_liquid,
                           bool outer_same) {
  if (middle_above) {
    // The middle phase exists above and splits into the outer two on cooling.
    if (middle_liquid) return outer_same ? EventKind::monotectic : EventKind::eutectic;
    if (left_liquid || right_liquid) return EventKind::metatectic;
    return outer_same ? EventKind::monotectoid : EventKind::eutectoid;
  }
  // The middle phase forms from the outer two on cooling.
  const int liquids = int(left_liquid) + int(right_liquid);
  return liquids == 2 ? EventKind::syntectic : (liquids == 1 ? EventKind::peritectic : EventKind::peritectoid);
}

bool is_three_phase(EventKind kind) {
  switch (kind) {
    case EventKind::eutectic:
    case EventKind::eutectoid:
    case EventKind::monotectic:
    case EventKind::monotectoid:
    case EventKind::metatectic:
    case EventKind::peritectic:
    case EventKind::syntectic:
    case EventKind::peritectoid:
      return true;
    case EventKind::critical:
    case EventKind::congruent:
    case EventKind::pure_A:
    case EventKind::pure_B:
    case EventKind::other:
      return false;
  }
  return false;
}

std::string event_name(const Event& e) {
  if (e.kind == EventKind::other) return "";
  if (e.kind == EventKind::congruent) {
    return e.above.size() > e.below.size() ? "congruent minimum" : "congruent maximum";
  }
  return event_kind_name(e.kind);
}

}  // namespace alloy
