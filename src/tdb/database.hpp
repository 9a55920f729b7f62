// The content of a TDB file as read, before any system is chosen.
//
// Names (elements, species, phases, functions, constituents) are kept in
// upper case; `written` fields keep the spelling of the file for messages
// and output.  Every item carries the line it starts on.  Expressions keep
// their function references by name: they are resolved, and checked, only
// for what a chosen system needs (a multi-component database may hold
// phases and functions that no chosen system uses).
#pragma once

#include <string>
#include <vector>

#include "tdb/expression.hpp"

namespace alloy::tdb {

struct Element {
  std::string name;     // upper case
  std::string written;  // as in the file
  std::string reference_phase;
  double mass = 0;  // g/mol, 0 when the line gives none
  int line = 0;
};

struct Species {
  std::string name;     // upper case
  std::string formula;  // upper case, as written (e.g. CU1/+2)
  int line = 0;
};

struct Function {
  std::string name;  // upper case
  Piecewise body;
  int line = 0;
};

struct Phase {
  std::string name;     // upper case, without the suffix
  std::string written;  // as in the file, without the suffix
  std::string suffix;   // after ':' in the name (L for liquid ...), upper case; empty when none
  std::string type_codes;
  std::vector<double> site_ratios;
  int line = 0;
  // From the CONSTITUENT command (upper case, '%' markers removed).
  std::vector<std::vector<std::string>> constituents;
  bool has_constituents = false;
  int constituent_line = 0;
};

struct Parameter {
  std::string type;   // G, L, TC, BMAGN ... upper case
  std::string phase;  // upper case
  // Per sublattice the constituents named ('*' is a wildcard), upper case.
  std::vector<std::vector<std::string>> constituents;
  int order = 0;
  std::string text;  // the designator as written, for messages: G(LIQUID,PB,SN;1)
  Piecewise body;
  int line = 0;
};

// TYPE_DEFINITION c GES AMEND_PHASE_DESCRIPTION phase KEYWORD arguments...
// or TYPE_DEFINITION c SEQ ... (which carries no model).
struct TypeDefinition {
  char code = 0;
  bool carries_model = false;  // false for SEQ
  bool amends_phase = false;   // GES AMEND_PHASE_DESCRIPTION
  std::string target;          // the phase amended (upper case; '@' = the phase carrying the code)
  std::string amendment;       // MAGNETIC, DISORDERED_PART ... (upper case, as written)
  bool magnetic = false;
  double afm_factor = 0;       // MAGNETIC arguments
  double structure_factor = 0;
  // DISORDERED_PART (DIS_PART, DISORDER_PART) or NEVER_DISORDER: the phase
  // whose parameters are the amended phase's disordered part (upper case).
  std::string disordered_phase;
  bool never_disorders = false;  // NEVER_DISORDER, or NEVER among the arguments
  std::string text;            // the command after TYPE_DEFINITION, for messages
  int line = 0;
};

// Something the reader assumed where a file strays from the usual form.
struct Warning {
  int line = 0;
  std::string text;
};

struct Database {
  std::string file_name;  // for messages
  std::vector<Warning> warnings;  // in the order of the file
  std::vector<Element> elements;
  std::vector<Species> species;
  std::vector<Function> functions;
  std::vector<Phase> phases;
  std::vector<Parameter> parameters;
  std::vector<TypeDefinition> type_definitions;
};

}  // namespace alloy::tdb
