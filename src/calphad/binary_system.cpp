// Choosing the A-B system from a database: its elements, the phases that can
// hold them, and parameters of phases the file never declares.
#include "calphad/binary_system.hpp"

#include <algorithm>
#include <memory>
#include <set>

#include "calphad/builder.hpp"
#include "tdb/reader.hpp"

namespace alloy::calphad {

namespace detail {

namespace {

// An error of the file as a whole, with no line to blame: "FILE: reason".
LoadError whole_file_error(const std::string& file, const std::string& reason) {
  LoadError error;
  error.text = file + ": " + reason;
  error.file = file;
  return error;
}

}  // namespace

Builder::Builder(const tdb::Database& db, const std::string& a, const std::string& b, LoadError& error)
    : db_(db), a_(a), b_(b), error_(error), classifier_(db, a, b) {
  for (std::size_t i = 0; i < db.functions.size(); ++i) function_index_[db.functions[i].name] = static_cast<int>(i);
  for (const tdb::Phase& p : db.phases) declared_phases_.insert(p.name);
  for (const tdb::Parameter& p : db.parameters) parameters_by_phase_[p.phase].push_back(&p);
  map_amendments();
}

const std::vector<const tdb::Parameter*>& Builder::parameters_of(const std::string& phase) const {
  static const std::vector<const tdb::Parameter*> none;
  const auto found = parameters_by_phase_.find(phase);
  return found == parameters_by_phase_.end() ? none : found->second;
}

// A phase of a multicomponent database that this binary reaches only
// through end members the database gives no energy (COST507's MG2Y,
// (MG)2(MG,Y), is MG:MG in Mg-Zn, which has no parameter; the Cr-Mn-Si
// sigma of Ber_2015.TDB is SI:SI:SI in Ge-Si) is no phase of the binary:
// the file models it for its other elements.  True when some G parameter
// of the phase (or of its disordered part, whose energies it takes) names
// only constituents of the system.
bool Builder::has_gibbs_energy_in_system(const tdb::Phase& phase) const {
  std::vector<std::string> names{phase.name};
  if (const tdb::TypeDefinition* t = disordered_part(phase)) names.push_back(t->disordered_phase);
  for (const std::string& name : names) {
    for (const tdb::Parameter* p : parameters_of(name)) {
      if (p->type != "G") continue;
      bool inside = true;
      for (const std::vector<std::string>& sublattice : p->constituents) {
        for (const std::string& c : sublattice) {
          const Kind k = classifier_.classify(c).kind;
          inside = inside && (c == "*" || k == Kind::a || k == Kind::b || k == Kind::vacancy || k == Kind::species);
        }
      }
      if (inside) return true;
    }
  }
  return false;
}

bool Builder::select(const std::vector<std::string>& wanted, std::vector<const tdb::Phase*>& chosen) {
  std::set<std::string> names;
  for (const std::string& w : wanted) {
    std::string name = upper_string(w);
    tdb::detail::strip_phase_suffix(name);
    if (declared_phases_.count(name) == 0) {
      error_ = whole_file_error(db_.file_name, "no phase " + w + " in the database");
      return false;
    }
    names.insert(name);
  }
  for (const tdb::Phase& phase : db_.phases) {
    const bool named = names.count(phase.name) != 0;
    if (!named && !wanted.empty()) continue;
    if (!phase.has_constituents) {
      if (named) return fail(phase.line, "phase " + phase.written + " has no CONSTITUENT command");
      continue;
    }
    const Restriction r = restrict_phase(phase, classifier_);
    if (!r.feasible || !r.holds_atoms) {
      if (named) {
        return fail(phase.line, "phase " + phase.written + " cannot hold " + a_ + " or " + b_ +
                                    " (a sublattice holds none of " + a_ + ", " + b_ + ", VA)");
      }
      continue;
    }
    chosen.push_back(&phase);
  }
  // The disordered part of a chosen order-disorder phase is that phase's
  // disordered branch, not a phase of its own (unless it has a disordered
  // part itself, which its build refuses).
  std::set<std::string> parts;
  for (const tdb::Phase* phase : chosen) {
    if (const tdb::TypeDefinition* t = disordered_part(*phase)) parts.insert(t->disordered_phase);
  }
  chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                              [&](const tdb::Phase* p) { return parts.count(p->name) != 0 && disordered_part(*p) == nullptr; }),
               chosen.end());
  if (chosen.empty()) {
    error_ = whole_file_error(db_.file_name, "no phase can hold " + a_ + " or " + b_);
    return false;
  }
  return true;
}

bool Builder::ignored_type(const tdb::Parameter& p) {
  static const std::set<std::string> types{"MQ",  "MF",  "DQ",   "DF",   "V0",   "VA",   "VB", "VC",
                                           "VK",  "VS",  "VL",   "RHO",  "VISC", "ELRS", "THCD"};
  if (types.count(p.type) == 0) return false;
  if (ignored_types_.insert(p.type).second) {
    warn(p.line, "parameters of type " + p.type + " carry no Gibbs energy: ignored (PARAMETER " + p.text + " and all others)");
  }
  return true;
}

// A parameter of a phase the file never declares (or whose PHASE line is
// commented out), naming only the chosen elements, is skipped, as the
// field's other readers skip it; the models of the declared phases do not
// change.  It gets a warning, once per phase.
bool Builder::check_orphan_parameters() {
  std::set<std::string> warned;
  for (const tdb::Parameter& p : db_.parameters) {
    if (declared_phases_.count(p.phase) != 0 || warned.count(p.phase) != 0) continue;
    bool within = true;
    for (const auto& sub : p.constituents) {
      for (const std::string& c : sub) {
        if (c != "*" && c != "VA" && c != a_ && c != b_) within = false;
      }
    }
    if (within && !ignored_type(p)) {
      warn(p.line, "PARAMETER " + p.text + ": phase " + p.phase + " is not declared: its parameters are skipped");
      warned.insert(p.phase);
    }
  }
  return true;
}

}  // namespace detail

namespace {

// The vacancy and the electron: declared like elements, not atoms of an alloy.
bool is_pseudo_element(const std::string& name) { return name == "VA" || name == "/-"; }

}  // namespace

bool load_binary_system(const std::string& tdb_text, const std::string& file_name, const std::string& element_a,
                        const std::string& element_b, const std::vector<std::string>& phases, BinarySystem& out,
                        LoadError& error) {
  error = {};
  error.file = file_name;
  tdb::Database db;
  if (!tdb::read_database(tdb_text, file_name, db, error.text)) return false;
  const tdb::Element* a = nullptr;
  const tdb::Element* b = nullptr;
  const std::string want_a = detail::upper_string(element_a), want_b = detail::upper_string(element_b);
  for (const tdb::Element& e : db.elements) {
    if (e.name == want_a) a = &e;
    if (e.name == want_b) b = &e;
  }
  for (const auto& [wanted, found] : {std::pair{&element_a, a}, std::pair{&element_b, b}}) {
    if (found == nullptr) {
      // The first few names tell what the file holds; a long list would not.
      constexpr std::size_t shown = 20;
      std::string names;
      std::size_t listed = 0;
      for (const tdb::Element& e : db.elements) {
        if (is_pseudo_element(e.name)) continue;
        if (listed++ < shown) names += (names.empty() ? "" : ", ") + e.written;
      }
      if (listed > shown) names += " and " + std::to_string(listed - shown) + " more";
      error.text = file_name + ": no element " + *wanted + " in the database (elements: " + (names.empty() ? "none" : names) + ")";
      return false;
    }
  }
  if (a == b) {
    error.text = file_name + ": the two elements are the same (" + a->written + ")";
    return false;
  }
  if (is_pseudo_element(a->name) || is_pseudo_element(b->name)) {
    error.text = file_name + ": VA and /- are not elements of an alloy";
    return false;
  }
  detail::Builder builder(db, a->name, b->name, error);
  std::vector<const tdb::Phase*> chosen;
  if (!builder.select(phases, chosen)) return false;
  if (!builder.check_orphan_parameters()) return false;
  BinarySystem system;
  for (const tdb::Warning& w : db.warnings) system.warnings.push_back(file_name + ":" + std::to_string(w.line) + ": " + w.text);
  system.element_a = a->written;
  system.element_b = b->written;
  system.mass_a = a->mass;
  system.mass_b = b->mass;
  LoadError first_left_out;  // of a phase left out for a function the file does not define
  for (const tdb::Phase* phase : chosen) {
    auto model = std::make_shared<detail::PhaseModel>();
    if (builder.build(*phase, *model)) {
      system.phases.emplace_back(std::move(model));
      continue;
    }
    if (!phases.empty()) return false;
    if (!builder.unknown_function().empty()) {
      // A phase taken by default whose parameters call a function the file
      // does not define cannot be evaluated: left out, never given a value
      // the file does not hold.  Named with --phases it is refused.
      builder.warnings.push_back(file_name + ":" + std::to_string(error.line) + ": phase " + phase->written +
                                 ": function " + builder.unknown_function() + " is not defined in the file: left out");
      if (first_left_out.text.empty()) first_left_out = error;
      error = {};
      continue;
    }
    // A phase taken by default that this binary reaches only through end
    // members without a G parameter is not a phase of the binary.
    if (!builder.lacks_gibbs_energy() || builder.has_gibbs_energy_in_system(*phase)) return false;
    builder.warnings.push_back(file_name + ":" + std::to_string(phase->line) + ": phase " + phase->written +
                               ": no G parameter for any of its end members in " + a->written + "-" + b->written +
                               ": not a phase of this system, left out");
    error = {};
  }
  if (system.phases.empty() && !first_left_out.text.empty()) {
    error = first_left_out;
    return false;
  }
  if (system.phases.empty()) {
    error = detail::whole_file_error(file_name, "no phase can hold " + a->written + " or " + b->written);
    return false;
  }
  system.warnings.insert(system.warnings.end(), builder.warnings.begin(), builder.warnings.end());
  out = std::move(system);
  return true;
}

bool load_binary_system(const std::string& tdb_text, const std::string& file_name, const std::string& element_a,
                        const std::string& element_b, const std::vector<std::string>& phases, BinarySystem& out,
                        std::string& error) {
  LoadError record;
  if (load_binary_system(tdb_text, file_name, element_a, element_b, phases, out, record)) return true;
  error = record.text;
  return false;
}

}  // namespace alloy::calphad
