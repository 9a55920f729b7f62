// What a phase is declared as beyond its sublattices: its kind (the suffix
// of its name) and the type definitions that amend it.  The magnetic model is
// taken; anything else is refused by name.
#include "calphad/builder.hpp"

namespace alloy::calphad::detail {

// The type definitions that amend each phase: through the type codes of
// every phase (AMEND_PHASE_DESCRIPTION names the phase it amends; '@' is the
// phase carrying the code), in the order of the file.
void Builder::map_amendments() {
  std::map<char, std::vector<const tdb::TypeDefinition*>> by_code;
  for (const tdb::TypeDefinition& t : db_.type_definitions) {
    if (t.carries_model) by_code[t.code].push_back(&t);
  }
  for (const tdb::Phase& carrier : db_.phases) {
    std::set<char> seen;
    for (char code : carrier.type_codes) {
      if (!seen.insert(code).second) continue;
      const auto found = by_code.find(code);
      if (found == by_code.end()) continue;
      for (const tdb::TypeDefinition* t : found->second) {
        const std::string target = t->amends_phase && t->target != "@" ? t->target : carrier.name;
        amendments_[target].push_back(t);
      }
    }
  }
}

// Plain phases and liquids (:L) and gases (:G) only.
bool Builder::check_kind(const tdb::Phase& phase) {
  const std::string& suffix = phase.suffix;
  if (!suffix.empty() && suffix != "L" && suffix != "G") {
    std::string kind = "the phase kind :" + suffix;
    if (suffix == "Y") kind = "the ionic liquid model (:Y)";
    if (suffix == "B" || suffix == "F") kind = "the ordered phase with equivalent sublattices (:" + suffix + ")";
    return refuse(phase, kind);
  }
  return true;
}

// Applies the type definitions that amend `phase`: a magnetic model, or a
// refusal for any other.
bool Builder::amendments(const tdb::Phase& phase, PhaseModel& model) {
  bool have_magnetic = false;
  const auto found = amendments_.find(phase.name);
  if (found == amendments_.end()) return true;
  const tdb::TypeDefinition* partition = nullptr;
  for (const tdb::TypeDefinition* t : found->second) {
    if (!t->disordered_phase.empty()) {
      if (partition != nullptr && partition != t) {
        return refuse(phase, "two disordered parts (TYPE_DEFINITION at lines " + std::to_string(partition->line) +
                                 " and " + std::to_string(t->line) + ")");
      }
      partition = t;
      continue;
    }
    if (!t->magnetic) {
      std::string what = t->amendment;
      if (what.rfind("DIS", 0) == 0) what = "the order-disorder part " + what;
      return refuse(phase, what + " (TYPE_DEFINITION " + std::string(1, t->code) + " at line " +
                               std::to_string(t->line) + ")");
    }
    if (!(t->afm_factor < 0) || !(t->structure_factor > 0 && t->structure_factor <= 1)) {
      return refuse(phase, "the magnetic model with antiferromagnetic factor " + format_number(t->afm_factor) +
                               " and p = " + format_number(t->structure_factor) + " (TYPE_DEFINITION at line " +
                               std::to_string(t->line) + ")");
    }
    if (have_magnetic &&
        (t->afm_factor != model.magnetic_constants.afm || t->structure_factor != model.magnetic_constants.p)) {
      return refuse(phase, "two different magnetic models (TYPE_DEFINITION at line " + std::to_string(t->line) + ")");
    }
    have_magnetic = true;
    model.magnetic = true;
    model.magnetic_constants = MagneticConstants(t->afm_factor, t->structure_factor);
  }
  return true;
}

const tdb::TypeDefinition* Builder::disordered_part(const tdb::Phase& phase) const {
  const auto found = amendments_.find(phase.name);
  if (found == amendments_.end()) return nullptr;
  for (const tdb::TypeDefinition* t : found->second) {
    if (!t->disordered_phase.empty()) return t;
  }
  return nullptr;
}

}  // namespace alloy::calphad::detail
