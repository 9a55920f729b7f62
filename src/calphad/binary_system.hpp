// A binary A-B system taken from a thermodynamic database (TDB text): its
// phases, each ready to give its Gibbs energy per mole of atoms at any
// temperature its functions cover.
//
// Model, per formula unit and then divided by the atoms in it (vacancies are
// not atoms), with x = X(B), y = 1 - x = X(A):
//   solution phase (one sublattice mixes A and B, the others hold only VA):
//     G = y*G_A + x*G_B + a*R*T*(x ln x + y ln y)
//         + x*y*sum_n L_n*(y - x)^n + G_mag
//     where a is the site ratio of the mixing sublattice (its atoms per
//     formula unit) and L_n is the n-th Redlich-Kister parameter for the
//     order (A,B).  A database's L_n is for its two constituents in
//     alphabetical order, whatever order the parameter writes them in (the
//     field's convention): when B's name comes first it enters with the sign
//     (-1)^n.
//   compound (every sublattice one constituent): one point, G from its one
//     G parameter (plus G_mag), x = atoms of B / atoms.
//   sublattice phase (several sublattices mix, or vacancies mix with atoms):
//     the compound energy formalism (cef.hpp), G(x) the least Gibbs energy
//     per mole of atoms over the site fractions of composition x.
//   magnetic contribution (Inden; Hillert and Jarl): G_mag = R*T*ln(beta+1)*f(tau),
//     tau = T/T_C, T_C and beta expanded over x like G (end members and
//     Redlich-Kister terms of TC and BMAGN); a negative T_C or beta divided by
//     the antiferromagnetic factor of the phase's type definition; no term
//     when either is not positive after that.
// R = GAS_CONSTANT (the databases' value, not the console program's).
//
// Every quantity that depends on the temperature only is evaluated once in
// BinaryPhase::at_temperature; PhaseAtTemperature::at is then a short
// polynomial with two logarithms (and the magnetic term where there is one).
//
// The library does no screen or stream I/O.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calphad/magnetic.hpp"

namespace alloy::calphad {

inline constexpr double GAS_CONSTANT = 8.31451;  // J/(mol K), the databases' value

// A site fraction that differs from its average over the substitutional
// sublattices by more than this is ordered.  The disordered branch of an
// order-disorder phase keeps its sublattices equal to the last bits; the
// ordered branch parts them as the square root of the distance from a
// second-order line, so that the line is placed to about 1e-12 in X.
inline constexpr double ORDER_TOLERANCE = 1e-6;

// Gibbs energy in J/(mol of atoms) and its derivatives with respect to X(B).
struct GibbsPoint {
  double g = 0, dg = 0, d2g = 0;
};

// Chemical potentials of the two elements, J/mol.
struct ChemicalPotentials {
  double mu_a = 0, mu_b = 0;
};

// The temperature-dependent coefficients of a solution phase at one
// temperature, per mole of atoms: what a caller needs to bound the curvature
// analytically.  Without the magnetic term,
//   G(x) = y*g_a + x*g_b + rt*(x ln x + y ln y) + x*y*sum_n rk[n]*(y - x)^n.
struct SolutionTerms {
  double g_a = 0, g_b = 0;  // end members, J/(mol atoms)
  double rt = 0;            // R*T (ideal mixing per mole of atoms)
  std::vector<double> rk;   // Redlich-Kister L_n per mole of atoms, order (A,B); may be empty
  bool magnetic = false;    // true when the phase adds G_mag (a magnetic model with TC or BMAGN parameters)
};

namespace detail {
struct PhaseModel;  // the compiled model of one phase (phase_model.hpp)
class CefAtTemperature;  // a sublattice phase at one temperature (cef.hpp)
struct CefSurveyCache;   // its surveys at the anchor temperatures (cef.hpp)
}

// One phase prepared at one temperature: everything that depends only on T
// evaluated once.
class PhaseAtTemperature {
 public:
  PhaseAtTemperature() = default;

  bool is_compound() const { return compound_; }
  double temperature() const { return t_; }

  // X(B) of a compound and its G in J/(mol atoms).  Only for compounds.
  double compound_x() const { return compound_x_; }
  double compound_gibbs() const { return compound_g_; }

  // Solution phase at X(B) = x with 1 - x passed as y (so that both keep full
  // precision near 0 and 1).  0 <= x <= 1; at x = 0 or 1 the energy is the end
  // member's and the derivatives are infinite.  Only for solution phases.
  GibbsPoint at(double x, double y) const;

  // mu_A = G - x*dG, mu_B = G + y*dG at (x, y), 0 < x < 1.  Only for solution
  // phases.
  ChemicalPotentials potentials(double x, double y) const;

  // The coefficients at this temperature.  Only for solution phases of one
  // mixing sublattice.
  const SolutionTerms& terms() const { return terms_; }

  // The compositions 0 < X(B) < 1, ascending, where G is not smooth: where
  // T_C(X) = T (tau crosses 1 and d2G/dX2 jumps: the two branches of f meet
  // with equal value and slope but not curvature), and where T_C or beta
  // crosses zero (the magnetic part changes branch; at beta = 0, dG/dX
  // jumps).  Between them G is analytic.  Empty without a magnetic term.
  // For a sublattice phase, where its lowest branch of site fractions
  // changes to another (an ordered and a disordered branch crossing: dG/dX
  // jumps down, and the phase has a gap of its own there).  Only for
  // solution phases.
  std::vector<double> knots() const;

  // A phase of several mixing sublattices: its model at this temperature
  // (nullptr for the others), and the site fractions of its internal
  // equilibrium at (x, y), in the order of its constituents (empty where
  // none is found).
  const detail::CefAtTemperature* sublattice_model() const { return cef_.get(); }
  std::vector<double> site_fractions(double x, double y) const;

  // An order-disorder phase (BinaryPhase::disordered_name): whether its
  // internal equilibrium at (x, y) is ordered, its substitutional
  // sublattices holding different fractions (some site fraction more than
  // ORDER_TOLERANCE from its average over them).  False for every other
  // phase.
  bool ordered(double x, double y) const;

 private:
  friend class BinaryPhase;
  bool compound_ = false;
  double t_ = 0;
  double compound_x_ = 0, compound_g_ = 0;
  SolutionTerms terms_;
  // Magnetic data at this temperature, per formula unit, and the atoms per
  // formula unit that convert to moles of atoms.
  double atoms_ = 1;
  double tc_a_ = 0, tc_b_ = 0, beta_a_ = 0, beta_b_ = 0;
  std::vector<double> tc_rk_, beta_rk_;
  MagneticConstants magnetic_;
  bool has_magnetic_model_ = false;
  std::shared_ptr<const detail::CefAtTemperature> cef_;
};

// One phase of the selected system.
class BinaryPhase {
 public:
  BinaryPhase() = default;
  // Made by load_binary_system.
  explicit BinaryPhase(std::shared_ptr<const detail::PhaseModel> model);

  const std::string& name() const;  // as the database writes it (without a :L-style suffix)
  bool is_compound() const;
  double compound_x() const;  // X(B) of a compound
  // The compositions a solution phase can take: 0 to 1 but for a sublattice
  // phase whose end members do not reach a pure element (an interstitial
  // solution (FE)(C,VA)3 spans X(C) = 0 to 0.75).
  std::pair<double, double> composition_range() const;

  // The name of the disordered part of an order-disorder phase that can
  // disorder (B2_BCC's BCC_A2): the name of its disordered state.  Empty for
  // every other phase, and for one that never disorders (NEVER_DISORDER).
  const std::string& disordered_name() const;

  // True when every function and parameter the phase needs is defined at t.
  // Otherwise false with one line such as
  //   "function GHSERPB is defined from 298.15 K to 3000 K, not at 4000 K".
  bool covers(double t, std::string& error) const;

  // The temperatures, from first to second, at which covers() holds (the
  // loader refuses a parameter whose temperatures have a gap).
  std::pair<double, double> temperature_range() const;

  // The phase at temperature t.  t must be covered; elsewhere the energies
  // are NaN.
  PhaseAtTemperature at_temperature(double t) const;

 private:
  std::shared_ptr<const detail::PhaseModel> model_;
  std::shared_ptr<detail::CefSurveyCache> surveys_;  // a sublattice phase's, shared by its copies
};

struct BinarySystem {
  std::string element_a, element_b;  // as written in the database; X is the mole fraction of element_b
  double mass_a = 0, mass_b = 0;     // g/mol from the ELEMENT lines, 0 where they give none
  std::vector<BinaryPhase> phases;   // in database order
  // What was assumed where the file strays from the usual form or holds what
  // the model has no use for, one line each, "FILE:LINE: what" (a command
  // the end of the file ends, a parameter of a phase or constituent the file
  // does not declare, skipped; a parameter type that carries no Gibbs
  // energy, ignored, once per type).
  std::vector<std::string> warnings;
};

// What kept a system from being loaded, and where.
struct LoadError {
  enum class Kind {
    other,              // the text, its elements or the phases asked for
    unsupported_phase,  // a phase whose model is not supported: phase and what
  };
  Kind kind = Kind::other;
  // One line: "FILE:LINE: reason" (or "FILE: reason" where no line is to
  // blame); for a refused phase "FILE:LINE: phase P: WHAT is not supported".
  // It names no way out: a program adds how its user leaves the phase out.
  std::string text;
  std::string file;
  int line = 0;       // 0 where no line is to blame
  std::string phase;  // the refused phase as the database writes it
  std::string what;   // what of it is not supported
};

// Reads a TDB text (file_name is for messages: errors in the file read
// "FILE:LINE: reason") and selects the A-B system.  element_a and element_b
// match the database's element names without regard to case.  phases names
// the phases to take (without regard to case); empty takes every phase that
// can hold A or B within the system.  On failure false with the error; a
// phase whose model is not supported is refused naming the phase and what is
// not supported.
bool load_binary_system(const std::string& tdb_text, const std::string& file_name,
                        const std::string& element_a, const std::string& element_b,
                        const std::vector<std::string>& phases, BinarySystem& out,
                        LoadError& error);
// The same with the error's line only.
bool load_binary_system(const std::string& tdb_text, const std::string& file_name,
                        const std::string& element_a, const std::string& element_b,
                        const std::vector<std::string>& phases, BinarySystem& out,
                        std::string& error);

}  // namespace alloy::calphad
