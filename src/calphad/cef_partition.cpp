// The disordered part of an order-disorder phase (TYPE_DEFINITION ...
// DISORDERED_PART or NEVER_DISORDER): the disordered phase's parameters
// compiled on its own sublattices, and the maps from the ordered phase's
// site fractions to the disordered ones (cef.hpp, CefDisorderedPart).
#include <algorithm>

#include "calphad/builder.hpp"

namespace alloy::calphad::detail {

namespace {

std::vector<std::string> names_on(const CefModel& m, std::size_t s) {
  std::vector<std::string> out;
  const CefSublattice& sub = m.sublattices[s];
  for (int i = sub.first; i < sub.first + sub.count; ++i) out.push_back(m.constituents[static_cast<std::size_t>(i)].name);
  std::sort(out.begin(), out.end());
  return out;
}

int find_on(const CefModel& m, std::size_t s, const std::string& name) {
  const CefSublattice& sub = m.sublattices[s];
  for (int i = sub.first; i < sub.first + sub.count; ++i) {
    if (m.constituents[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

bool has_stand_ins(const CefModel& m) {
  for (const CefConstituent& c : m.constituents) {
    if (c.stand_in) return true;
  }
  return false;
}

}  // namespace

bool Builder::build_disordered_part(const tdb::Phase& phase, const tdb::TypeDefinition& t, PhaseModel& model) {
  const std::string where = " (TYPE_DEFINITION " + std::string(1, t.code) + " at line " + std::to_string(t.line) + ")";
  const tdb::Phase* dis = nullptr;
  for (const tdb::Phase& p : db_.phases) {
    if (p.name == t.disordered_phase) dis = &p;
  }
  if (dis == nullptr || !dis->has_constituents) {
    return fail(t.line, "phase " + phase.written + ": its disordered part " + t.disordered_phase +
                            (dis == nullptr ? " is not declared" : " has no CONSTITUENT command"));
  }
  if (dis == &phase || disordered_part(*dis) != nullptr) {
    return refuse(phase, "a disordered part " + dis->written + " that has a disordered part of its own" + where);
  }
  if (dis->constituents.size() != dis->site_ratios.size()) {
    return fail(dis->constituent_line, "CONSTITUENT " + dis->written + ": " + std::to_string(dis->constituents.size()) +
                                           " sublattices, PHASE " + dis->written + " declares " +
                                           std::to_string(dis->site_ratios.size()));
  }
  const Restriction r = restrict_phase(*dis, classifier_);
  if (!r.undeclared.empty()) {
    return fail(dis->constituent_line, "phase " + dis->written + ": constituent " + r.undeclared +
                                           " is neither an element nor a species");
  }
  if (!r.unsupported.empty()) return refuse(*dis, r.unsupported);
  PhaseModel part;
  part.name = dis->written;
  if (!amendments(*dis, part) || !build_sublattice_model(*dis, part)) return false;
  const CefModel& ordered = *model.cef;
  const CefModel& disordered = *part.cef;
  if (has_stand_ins(ordered) || has_stand_ins(disordered)) {
    return refuse(phase, "an order-disorder phase that does not reach both pure elements" + where);
  }
  // The substitutional sublattices: those with the constituents of the
  // disordered phase's first; the others match its remaining ones in order.
  const std::vector<std::string> substitutional = names_on(disordered, 0);
  std::vector<std::size_t> subs, others;
  for (std::size_t s = 0; s < ordered.sublattices.size(); ++s) {
    (names_on(ordered, s) == substitutional ? subs : others).push_back(s);
  }
  bool matches = !subs.empty() && others.size() + 1 == disordered.sublattices.size();
  for (std::size_t k = 0; matches && k < others.size(); ++k) {
    matches = names_on(ordered, others[k]) == names_on(disordered, k + 1);
  }
  if (!matches) {
    return refuse(phase, "a disordered part " + dis->written +
                             " whose sublattices do not match the ordered phase's (substitutional ones holding the "
                             "constituents of its first, the others one for one)" + where);
  }
  double sites = 0;
  for (std::size_t s : subs) sites += ordered.sublattices[s].ratio;
  auto cef = std::make_shared<CefModel>(ordered);
  CefDisorderedPart& d = cef->disordered;
  cef->partitioned = true;
  d.name = dis->written;
  d.size = disordered.constituents.size();
  d.scale = sites / disordered.sublattices[0].ratio;
  d.subtract = !t.never_disorders;
  for (std::size_t s : subs) {
    const CefSublattice& sub = ordered.sublattices[s];
    for (int i = sub.first; i < sub.first + sub.count; ++i) {
      const std::string& name = ordered.constituents[static_cast<std::size_t>(i)].name;
      d.to_disordered.push_back({i, find_on(disordered, 0, name), sub.ratio / sites});
      for (std::size_t s2 : subs) d.to_average.push_back({find_on(ordered, s2, name), i, ordered.sublattices[s2].ratio / sites});
    }
  }
  for (std::size_t k = 0; k < others.size(); ++k) {
    const CefSublattice& sub = ordered.sublattices[others[k]];
    for (int i = sub.first; i < sub.first + sub.count; ++i) {
      const std::string& name = ordered.constituents[static_cast<std::size_t>(i)].name;
      d.to_disordered.push_back({i, find_on(disordered, k + 1, name), 1.0});
      d.to_average.push_back({i, i, 1.0});
    }
  }
  // The disordered phase's terms join the phase's own, renumbered.
  const int offset = static_cast<int>(model.terms.size());
  model.terms.insert(model.terms.end(), part.terms.begin(), part.terms.end());
  auto renumbered = [offset](std::vector<CefTerm> terms) {
    for (CefTerm& term : terms) term.term += offset;
    return terms;
  };
  d.g = renumbered(disordered.g);
  d.tc = renumbered(disordered.tc);
  d.beta = renumbered(disordered.beta);
  if (part.magnetic) {
    if (model.magnetic && (part.magnetic_constants.afm != model.magnetic_constants.afm ||
                           part.magnetic_constants.p != model.magnetic_constants.p)) {
      return refuse(phase, "a magnetic model different from its disordered part " + dis->written + "'s" + where);
    }
    model.magnetic = true;
    model.magnetic_constants = part.magnetic_constants;
  }
  model.cef = std::move(cef);
  return true;
}

}  // namespace alloy::calphad::detail
