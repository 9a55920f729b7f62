// The parameters of a phase within the system: which end member or
// Redlich-Kister term of G, TC or BMAGN each one is.
#include <algorithm>

#include "calphad/builder.hpp"

namespace alloy::calphad::detail {

Builder::ParameterFit Builder::fit_parameter(const tdb::Phase& phase, const tdb::Parameter& p,
                                             const std::function<bool(std::size_t, const std::string&)>& in_system) {
  const std::size_t n = phase.constituents.size();
  const std::string label = "PARAMETER " + p.text;
  if (p.constituents.size() != n) {
    fail(p.line, label + ": " + std::to_string(p.constituents.size()) + " sublattices, phase " + phase.written +
                     " has " + std::to_string(n));
    return ParameterFit::failed;
  }
  bool relevant = true;
  for (std::size_t s = 0; s < n && relevant; ++s) {
    std::set<std::string> distinct;
    for (const std::string& c : p.constituents[s]) {
      if (c == "*") continue;
      const std::vector<std::string>& declared = phase.constituents[s];
      if (std::find(declared.begin(), declared.end(), c) == declared.end()) {
        warn(p.line, label + ": " + c + " is not a constituent of sublattice " + std::to_string(s + 1) + " of phase " +
                         phase.written + ": skipped");
        return ParameterFit::skipped;
      }
      if (!distinct.insert(c).second) {
        fail(p.line, label + ": " + c + " is named twice");
        return ParameterFit::failed;
      }
      if (!in_system(s, c)) relevant = false;
    }
  }
  return relevant ? ParameterFit::kept : ParameterFit::skipped;
}

bool Builder::parameters(const tdb::Phase& phase, const Restriction& r, int mixing, PhaseModel& model) {
  const std::size_t n = r.sublattices.size();
  struct Seen {
    std::string what;
    int line;
  };
  std::vector<Seen> seen;
  bool has_magnetic_parameters = false;
  for (const tdb::Parameter* parameter : parameters_of(phase.name)) {
    const tdb::Parameter& p = *parameter;
    if (ignored_type(p)) continue;
    const std::string label = "PARAMETER " + p.text;
    const std::string where = " (" + label + " at line " + std::to_string(p.line) + ")";
    const ParameterFit fit = fit_parameter(phase, p, [&](std::size_t s, const std::string& c) {
      const Kind k = classifier_.classify(c).kind;
      const Sublattice& sub = r.sublattices[s];
      return (k == Kind::a && sub.a) || (k == Kind::b && sub.b) || (k == Kind::vacancy && sub.vacancy);
    });
    if (fit == ParameterFit::failed) return false;
    if (fit == ParameterFit::skipped) continue;
    Expansion* expansion = nullptr;
    if (p.type == "G" || p.type == "L") {
      expansion = &model.g;
    } else if (p.type == "TC") {
      expansion = &model.tc;
      has_magnetic_parameters = true;
    } else if (p.type == "BMAGN") {
      expansion = &model.beta;
      has_magnetic_parameters = true;
    } else {
      return refuse(phase, "the parameter type " + p.type + where);
    }
    // Which end member or interaction it is.
    int first = -1;  // for an interaction, the kind of the first constituent named
    bool interaction = false;
    for (std::size_t s = 0; s < n; ++s) {
      const std::vector<std::string>& names = p.constituents[s];
      if (static_cast<int>(s) == mixing) {
        if (std::find(names.begin(), names.end(), "*") != names.end()) {
          return refuse(phase, "a wildcard on the mixing sublattice" + where);
        }
        if (names.empty() || names.size() > 2) {
          return refuse(phase, "an interaction of " + std::to_string(names.size()) + " constituents (" + label + ")");
        }
        interaction = names.size() == 2;
        // An interaction's constituents are taken in alphabetical order,
        // whatever the order they are written in: L(S,RE,NB;1) is the
        // term in (x_NB - x_RE), as the databases' authors mean it.
        const std::string& leading = interaction ? std::min(names[0], names[1]) : names[0];
        first = classifier_.classify(leading).kind == Kind::a ? 0 : 1;
      } else if (names.size() != 1) {
        return refuse(phase, "an interaction on sublattice " + std::to_string(s + 1) + where);
      }
    }
    if (!interaction && p.order != 0) {
      return refuse(phase, "order " + std::to_string(p.order) + " on an end member (" + label + ")");
    }
    std::string key = p.type == "L" ? std::string("G") : p.type;
    key += interaction ? "/L" : "/end";
    key += std::to_string(interaction ? p.order : (mixing < 0 ? 2 : first));
    for (const Seen& s : seen) {
      if (s.what == key) {
        return fail(p.line, label + " is given again (first at line " + std::to_string(s.line) + ")");
      }
    }
    seen.push_back({key, p.line});
    const int term = add_term(model, p);
    if (interaction) {
      const double sign = (first == 0 || p.order % 2 == 0) ? 1.0 : -1.0;
      expansion->interactions.push_back({p.order, term, sign});
    } else if (mixing < 0) {
      expansion->compound = term;
    } else if (first == 0) {
      expansion->a = term;
    } else {
      expansion->b = term;
    }
  }
  if (has_magnetic_parameters && !model.magnetic) {
    return refuse(phase, "TC or BMAGN parameters without a magnetic TYPE_DEFINITION");
  }
  lacks_gibbs_energy_ = true;
  if (model.compound) {
    if (model.g.compound < 0) return refuse(phase, "a compound without its G parameter");
  } else {
    if (model.g.a < 0) return refuse(phase, "a solution without the G parameter of pure " + a_);
    if (model.g.b < 0) return refuse(phase, "a solution without the G parameter of pure " + b_);
  }
  lacks_gibbs_energy_ = false;
  return true;
}

}  // namespace alloy::calphad::detail
