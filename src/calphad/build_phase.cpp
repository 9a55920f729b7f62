// One phase of the system: its declaration checked, its sublattices read as
// a solution (one sublattice mixes A and B, the others hold only vacancies)
// or a compound (every sublattice one constituent), then its parameters and
// functions.
#include "calphad/builder.hpp"

namespace alloy::calphad::detail {

bool Builder::build(const tdb::Phase& phase, PhaseModel& model) {
  lacks_gibbs_energy_ = false;
  unknown_function_.clear();
  model.name = phase.written;
  if (!check_kind(phase)) return false;
  if (phase.constituents.size() != phase.site_ratios.size()) {
    return fail(phase.constituent_line, "CONSTITUENT " + phase.written + ": " +
                                            std::to_string(phase.constituents.size()) + " sublattices, PHASE " +
                                            phase.written + " declares " + std::to_string(phase.site_ratios.size()));
  }
  const Restriction r = restrict_phase(phase, classifier_);
  if (!r.undeclared.empty()) {
    return fail(phase.constituent_line, "phase " + phase.written + ": constituent " + r.undeclared +
                                            " is neither an element nor a species");
  }
  if (!r.unsupported.empty()) return refuse(phase, r.unsupported);
  if (!amendments(phase, model)) return false;
  if (const tdb::TypeDefinition* t = disordered_part(phase)) {
    return build_sublattice_model(phase, model) && build_disordered_part(phase, *t, model) &&
           compile_functions(model) && check_coverage(phase, model);
  }
  if (needs_sublattice_model(r)) {
    return build_sublattice_model(phase, model) && compile_functions(model) && check_coverage(phase, model);
  }
  int mixing = -1;
  if (!sublattices(phase, r, model, mixing)) return false;
  if (!parameters(phase, r, mixing, model)) return false;
  return compile_functions(model) && check_coverage(phase, model);
}

// The sublattice that mixes A and B (`mixing`), if any; the others hold one
// thing.  Sets what the model is and its atoms per formula unit.
bool Builder::sublattices(const tdb::Phase& phase, const Restriction& r, PhaseModel& model, int& mixing) {
  const std::size_t n = r.sublattices.size();
  mixing = -1;
  for (std::size_t s = 0; s < n; ++s) {
    const Sublattice& sub = r.sublattices[s];
    if (sub.count() <= 1) continue;
    if (sub.vacancy) return refuse(phase, "mixing of atoms with vacancies on sublattice " + std::to_string(s + 1));
    if (mixing >= 0) return refuse(phase, "mixing on two sublattices (" + std::to_string(mixing + 1) + " and " +
                                              std::to_string(s + 1) + ")");
    mixing = static_cast<int>(s);
  }
  double atoms = 0, atoms_b = 0;
  for (std::size_t s = 0; s < n; ++s) {
    const Sublattice& sub = r.sublattices[s];
    if (static_cast<int>(s) == mixing) continue;
    if (sub.vacancy) continue;
    if (mixing >= 0) {
      return refuse(phase, "mixing on sublattice " + std::to_string(mixing + 1) + " beside sublattice " +
                               std::to_string(s + 1) + " that holds only " + (sub.a ? a_ : b_));
    }
    atoms += phase.site_ratios[s];
    if (sub.b) atoms_b += phase.site_ratios[s];
  }
  if (mixing >= 0) {
    model.compound = false;
    model.atoms = phase.site_ratios[static_cast<std::size_t>(mixing)];
  } else {
    model.compound = true;
    model.atoms = atoms;
    model.compound_x = atoms_b / atoms;
  }
  return true;
}

}  // namespace alloy::calphad::detail
