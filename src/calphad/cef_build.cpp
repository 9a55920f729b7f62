// A phase of several sublattices that mix (the compound energy formalism):
// its constituents within the system, its end members, and which term of G,
// TC or BMAGN each parameter is.
#include <algorithm>
#include <limits>

#include "calphad/builder.hpp"

namespace alloy::calphad::detail {

bool needs_sublattice_model(const Restriction& r) {
  int mixing = 0;
  bool vacancy_mixing = false, atoms_elsewhere = false;
  for (const Sublattice& sub : r.sublattices) {
    if (sub.species > 0) return true;
    if (sub.count() > 1) {
      ++mixing;
      vacancy_mixing = vacancy_mixing || sub.vacancy;
    } else if (sub.a || sub.b) {
      atoms_elsewhere = true;
    }
  }
  return mixing > 1 || (mixing == 1 && (vacancy_mixing || atoms_elsewhere));
}

namespace {

std::string joined(const std::vector<std::string>& names, const char* between) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : between) + n;
  return out;
}

}  // namespace

bool Builder::build_sublattice_model(const tdb::Phase& phase, PhaseModel& model) {
  auto cef = std::make_shared<CefModel>();
  const std::size_t n = phase.constituents.size();
  // Constituents of the system on each sublattice.
  std::vector<std::vector<CefConstituent>> on(n);
  for (std::size_t s = 0; s < n; ++s) {
    for (const std::string& name : phase.constituents[s]) {
      const Classified classified = classifier_.classify(name);
      const Kind k = classified.kind;
      if (k != Kind::a && k != Kind::b && k != Kind::vacancy && k != Kind::species) continue;
      bool seen = false;
      for (const CefConstituent& c : on[s]) seen = seen || c.name == name;
      if (seen) continue;
      CefConstituent c;
      c.name = name;
      c.sublattice = static_cast<int>(s);
      c.atoms_a = k == Kind::a ? 1.0 : classified.atoms_a;
      c.atoms_b = k == Kind::b ? 1.0 : classified.atoms_b;
      on[s].push_back(c);
    }
  }
  // The compositions its end members reach.
  double x_low = 1, x_high = 0;
  {
    std::vector<std::size_t> choice(n, 0);
    while (true) {
      double atoms = 0, atoms_b = 0;
      for (std::size_t s = 0; s < n; ++s) {
        const CefConstituent& c = on[s][choice[s]];
        atoms += phase.site_ratios[s] * (c.atoms_a + c.atoms_b);
        atoms_b += phase.site_ratios[s] * c.atoms_b;
      }
      if (atoms > 0) {
        x_low = std::min(x_low, atoms_b / atoms);
        x_high = std::max(x_high, atoms_b / atoms);
      }
      std::size_t s = 0;
      while (s < n && ++choice[s] == on[s].size()) choice[s++] = 0;
      if (s == n) break;
    }
  }
  if (!(x_low <= x_high)) return refuse(phase, "a sublattice phase without atoms");
  cef->x_low = x_low;
  cef->x_high = x_high;
  // A phase that does not reach a pure element gets stand-ins for it on
  // every sublattice that lacks it (cef.hpp).
  for (std::size_t s = 0; s < n; ++s) {
    bool has_a = false, has_b = false;
    for (const CefConstituent& c : on[s]) {
      has_a = has_a || (c.atoms_a == 1 && c.atoms_b == 0);
      has_b = has_b || (c.atoms_a == 0 && c.atoms_b == 1);
    }
    const int stand_for = 0;  // the sublattice's first constituent lends its end members
    if (x_low > 0 && !has_a) on[s].push_back({a_ + "'", static_cast<int>(s), 1, 0, true, stand_for});
    if (x_high < 1 && !has_b) on[s].push_back({b_ + "'", static_cast<int>(s), 0, 1, true, stand_for});
  }
  std::vector<std::map<std::string, int>> index(n);
  for (std::size_t s = 0; s < n; ++s) {
    CefSublattice sub;
    sub.ratio = phase.site_ratios[s];
    sub.first = static_cast<int>(cef->constituents.size());
    for (CefConstituent& c : on[s]) {
      if (c.stand_in) {
        c.stands_for += sub.first;
      } else {
        index[s][c.name] = static_cast<int>(cef->constituents.size());
      }
      cef->constituents.push_back(c);
    }
    sub.count = static_cast<int>(on[s].size());
    cef->sublattices.push_back(sub);
  }
  // The end members: every choice of one constituent per sublattice.
  std::vector<int> choice(n, 0);
  while (true) {
    std::vector<int> e(n);
    for (std::size_t s = 0; s < n; ++s) e[s] = cef->sublattices[s].first + choice[s];
    cef->end_members.push_back(e);
    std::size_t s = 0;
    while (s < n && ++choice[s] == cef->sublattices[s].count) choice[s++] = 0;
    if (s == n) break;
  }

  std::set<std::string> seen_keys;
  std::map<std::string, int> seen_lines;
  std::map<std::vector<int>, int> given_end_members;  // -> its term in cef->g
  bool has_magnetic_parameters = false;
  for (const tdb::Parameter* parameter : parameters_of(phase.name)) {
    const tdb::Parameter& p = *parameter;
    if (ignored_type(p)) continue;
    const std::string label = "PARAMETER " + p.text;
    const std::string where = " (" + label + " at line " + std::to_string(p.line) + ")";
    const ParameterFit fit =
        fit_parameter(phase, p, [&](std::size_t s, const std::string& c) { return index[s].count(c) != 0; });
    if (fit == ParameterFit::failed) return false;
    if (fit == ParameterFit::skipped) continue;
    std::vector<CefTerm>* expansion = nullptr;
    std::string type = p.type;
    if (type == "G" || type == "L") {
      expansion = &cef->g;
      type = "G";
    } else if (type == "TC") {
      expansion = &cef->tc;
      has_magnetic_parameters = true;
    } else if (type == "BMAGN") {
      expansion = &cef->beta;
      has_magnetic_parameters = true;
    } else {
      return refuse(phase, "the parameter type " + type + where);
    }
    CefTerm term;
    term.order = p.order;
    int mixing = 0;
    bool end_member = true;
    std::string key = type;
    std::vector<int> members;
    for (std::size_t s = 0; s < n; ++s) {
      std::vector<std::string> names = p.constituents[s];
      const bool wildcard = std::find(names.begin(), names.end(), "*") != names.end();
      if (wildcard && names.size() > 1) return refuse(phase, "a wildcard beside other constituents" + where);
      if (names.empty()) return fail(p.line, label + ": sublattice " + std::to_string(s + 1) + " names nothing");
      if (names.size() > 3) {
        return refuse(phase, "an interaction of " + std::to_string(names.size()) + " constituents" + where);
      }
      // Constituents in alphabetical order: the order of the (y_p - y_q)^n factor.
      std::sort(names.begin(), names.end());
      key += "/" + joined(names, ",");
      if (wildcard) {
        end_member = false;
        continue;
      }
      for (const std::string& name : names) term.factors.push_back(index[s].at(name));
      if (names.size() == 1) {
        members.push_back(index[s].at(names[0]));
        continue;
      }
      end_member = false;
      ++mixing;
      if (names.size() == 2) {
        term.p = index[s].at(names[0]);
        term.q = index[s].at(names[1]);
      } else if (p.order != 0) {
        return refuse(phase, "order " + std::to_string(p.order) + " of an interaction of three constituents" + where);
      }
    }
    if (p.order != 0) {
      if (mixing == 0) {
        return refuse(phase, "order " + std::to_string(p.order) + " on an end member (" + label + ")");
      }
      if (mixing > 1) {
        return refuse(phase, "order " + std::to_string(p.order) + " of a reciprocal interaction" + where);
      }
    }
    if (p.order == 0) term.p = term.q = -1;
    key += ";" + std::to_string(p.order);
    if (!seen_keys.insert(key).second) {
      return fail(p.line, label + " is given again (first at line " + std::to_string(seen_lines[key]) + ")");
    }
    seen_lines[key] = p.line;
    term.term = add_term(model, p);
    if (end_member && type == "G") given_end_members[members] = static_cast<int>(cef->g.size());
    expansion->push_back(term);
  }
  if (has_magnetic_parameters && !model.magnetic) {
    return refuse(phase, "TC or BMAGN parameters without a magnetic TYPE_DEFINITION");
  }
  for (const std::vector<int>& e : cef->end_members) {
    // An end member with stand-ins: the one they stand for, raised.
    std::vector<int> real = e;
    double raised = 0;
    for (std::size_t s = 0; s < n; ++s) {
      const CefConstituent& c = cef->constituents[static_cast<std::size_t>(e[s])];
      if (!c.stand_in) continue;
      real[s] = c.stands_for;
      raised += phase.site_ratios[s];
    }
    auto given = given_end_members.find(real);
    if (given == given_end_members.end()) {
      // A parameter the file does not give is zero (the TDB format's rule,
      // as the field's programs read it): said once per end member.
      std::vector<std::string> names;
      for (int i : real) names.push_back(cef->constituents[static_cast<std::size_t>(i)].name);
      warn(phase.line, "phase " + phase.written + ": the end member " + joined(names, ":") +
                           " has no G parameter: its G is taken as zero");
      tdb::Piecewise zero;
      tdb::Expression constant;
      constant.code.push_back({tdb::Op::constant, 0, 0.0});
      constant.stack_depth = 1;
      zero.ranges.push_back({std::numeric_limits<double>::infinity(), constant});
      zero.line = phase.line;
      model.terms.push_back({zero, "G(" + phase.written + "," + joined(names, ":") + ";0) = 0", phase.line});
      CefTerm term;
      term.term = static_cast<int>(model.terms.size()) - 1;
      term.factors = real;
      given = given_end_members.emplace(real, static_cast<int>(cef->g.size())).first;
      cef->g.push_back(term);
    }
    if (raised == 0) continue;
    CefTerm term = cef->g[static_cast<std::size_t>(given->second)];
    term.factors = e;
    term.stand_in_sites = raised;
    cef->g.push_back(term);
  }
  model.compound = false;
  model.atoms = 1;
  model.cef = std::move(cef);
  return true;
}

}  // namespace alloy::calphad::detail
