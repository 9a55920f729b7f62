#include "calphad/constituents.hpp"

#include <algorithm>
#include <cstdlib>

namespace alloy::calphad::detail {

Classified Classifier::classify(const std::string& name) const {
  if (name == "VA") return {Kind::vacancy, ""};
  if (name == a_) return {Kind::a, ""};
  if (name == b_) return {Kind::b, ""};
  if (elements_.count(name) != 0) return {Kind::other, ""};
  const auto s = species_.find(name);
  if (s == species_.end()) return {Kind::undeclared, ""};
  return classify_formula(name, db_.species[s->second].formula);
}

Classified Classifier::classify_formula(const std::string& name, const std::string& formula) const {
  const std::size_t slash = formula.find('/');
  const std::string body = formula.substr(0, slash);
  bool charged = false;
  if (slash != std::string::npos) {
    const std::string charge = formula.substr(slash + 1);
    for (char c : charge) {
      if (c >= '1' && c <= '9') charged = true;
    }
    if (charge == "+" || charge == "-") charged = true;
  }
  std::map<std::string, double> amounts;
  std::size_t i = 0;
  while (i < body.size()) {
    std::size_t best = 0;
    for (std::size_t len = std::min<std::size_t>(body.size() - i, 3); len >= 1; --len) {
      if (elements_.count(body.substr(i, len)) != 0) {
        best = len;
        break;
      }
    }
    if (best == 0) return {Kind::other, ""};  // something not declared: not within the system
    const std::string element = body.substr(i, best);
    i += best;
    const std::size_t start = i;
    while (i < body.size() && ((body[i] >= '0' && body[i] <= '9') || body[i] == '.')) ++i;
    double amount = 1;
    if (i > start) amount = std::atof(body.substr(start, i - start).c_str());
    amounts[element] += amount;
  }
  for (const auto& [element, amount] : amounts) {
    if (element != a_ && element != b_ && element != "VA") return {Kind::other, ""};
    (void)amount;
  }
  if (charged) return {Kind::unsupported, "the ionic constituent " + name};
  if (amounts.size() == 1 && amounts.begin()->second == 1.0) {
    if (amounts.begin()->first == a_) return {Kind::a, ""};
    if (amounts.begin()->first == b_) return {Kind::b, ""};
    return {Kind::vacancy, ""};
  }
  if (amounts.empty()) return {Kind::other, ""};
  Classified species{Kind::species, "", 0, 0};
  for (const auto& [element, amount] : amounts) {
    if (element == a_) species.atoms_a = amount;
    if (element == b_) species.atoms_b = amount;
  }
  if (amounts.count("VA") != 0) return {Kind::unsupported, "the constituent " + name + " (a species holding VA)"};
  return species;
}

Restriction restrict_phase(const tdb::Phase& phase, const Classifier& classifier) {
  Restriction r;
  for (const std::vector<std::string>& names : phase.constituents) {
    Sublattice s;
    for (const std::string& name : names) {
      const Classified c = classifier.classify(name);
      switch (c.kind) {
        case Kind::vacancy: s.vacancy = true; break;
        case Kind::a: s.a = true; break;
        case Kind::b: s.b = true; break;
        case Kind::species: ++s.species; break;
        case Kind::other: break;
        case Kind::unsupported:
          s.unsupported = true;
          if (r.unsupported.empty()) r.unsupported = c.why;
          break;
        case Kind::undeclared:
          if (r.undeclared.empty()) r.undeclared = name;
          break;
      }
    }
    if (s.count() == 0 && !s.unsupported) r.feasible = false;
    if (s.a || s.b || s.species > 0 || s.unsupported) r.holds_atoms = true;
    r.sublattices.push_back(s);
  }
  return r;
}

}  // namespace alloy::calphad::detail
