// The compiled model of one phase of a binary system (internal to the
// calphad library): what the loader builds from the database (build_phase.cpp,
// phase_parameters.cpp, phase_functions.cpp) and BinaryPhase evaluates
// (evaluation.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calphad/cef.hpp"
#include "calphad/magnetic.hpp"
#include "tdb/expression.hpp"
#include "tdb/text.hpp"

namespace alloy::calphad::detail {

using tdb::detail::format_number;
using tdb::detail::upper_string;

// A parameter's body with its function references mapped to the phase's own
// function slots.
struct Term {
  tdb::Piecewise body;
  std::string designator;  // G(LIQUID,PB;0)
  int line = 0;            // of the PARAMETER command
};

struct LocalFunction {
  std::string name;
  tdb::Piecewise body;
};

// A Redlich-Kister term: L_order enters with `sign` (+1 or -1 for the order
// in which the parameter names A and B).
struct Interaction {
  int order = 0;
  int term = -1;
  double sign = 1;
};

// G, TC or BMAGN of a phase: end members and interactions.
struct Expansion {
  int a = -1, b = -1;  // solution end members (term numbers), or
  int compound = -1;   // the compound's one end member
  std::vector<Interaction> interactions;
  bool empty() const { return a < 0 && b < 0 && compound < 0 && interactions.empty(); }
};

struct PhaseModel {
  std::string name;
  bool compound = false;
  double compound_x = 0;
  double atoms = 1;  // per formula unit
  std::vector<LocalFunction> functions;  // dependencies before dependents
  std::vector<Term> terms;
  Expansion g, tc, beta;
  bool magnetic = false;
  MagneticConstants magnetic_constants;
  double t_low = 0, t_high = 0;  // where every term and the functions it needs are defined
  // A phase of several mixing sublattices: its model (then g, tc and beta
  // are empty and the terms are numbered by it).
  std::shared_ptr<const CefModel> cef;
};

// The phase's functions at t (each after those it uses).
std::vector<double> evaluate_functions(const PhaseModel& m, double t);

}  // namespace alloy::calphad::detail
