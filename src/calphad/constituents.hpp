// What the constituents of a phase are within the chosen A-B system
// (internal to the calphad library): A, B, a vacancy, something outside the
// system, a species of several atoms of A and B (a molecule of a gas, an
// associate of a liquid), or something the model cannot take (an ion).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tdb/database.hpp"

namespace alloy::calphad::detail {

enum class Kind { vacancy, a, b, species, other, unsupported, undeclared };

struct Classified {
  Kind kind = Kind::other;
  std::string why;  // for unsupported
  double atoms_a = 0, atoms_b = 0;  // for a species: its atoms of A and B
};

class Classifier {
 public:
  Classifier(const tdb::Database& db, const std::string& a, const std::string& b) : db_(db), a_(a), b_(b) {
    for (const tdb::Element& e : db.elements) elements_.insert(e.name);
    for (std::size_t i = 0; i < db.species.size(); ++i) species_[db.species[i].name] = i;
  }

  Classified classify(const std::string& name) const;

 private:
  // A formula: element symbols (the longest declared one first) each with an
  // optional amount, then an optional /charge.
  Classified classify_formula(const std::string& name, const std::string& formula) const;

  const tdb::Database& db_;
  std::string a_, b_;
  std::set<std::string> elements_;
  std::map<std::string, std::size_t> species_;
};

// What one sublattice of a phase holds within the system.
struct Sublattice {
  bool a = false, b = false, vacancy = false;
  int species = 0;           // species of several atoms
  bool unsupported = false;  // a constituent of the system the model cannot take
  int count() const { return int(a) + int(b) + int(vacancy) + species; }
};

struct Restriction {
  std::vector<Sublattice> sublattices;
  bool feasible = true;      // every sublattice holds something of the system
  bool holds_atoms = false;  // A or B somewhere
  std::string unsupported;   // a constituent the model cannot take
  std::string undeclared;
};

// The phase's sublattices within the system.
Restriction restrict_phase(const tdb::Phase& phase, const Classifier& classifier);

}  // namespace alloy::calphad::detail
