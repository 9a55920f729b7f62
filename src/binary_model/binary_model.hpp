// The one model interface of a binary A-B system, every model class's (the
// regular solution's two phases, a system read from a database): its phases,
// and at one temperature the Gibbs energy of each of them per mole of atoms.
// The general mapper maps any of them.
//
// A phase is either a solution, a curve G(X) over 0 < X < 1 whose mixing
// entropy is the ideal -R(X ln X + (1-X) ln(1-X)) of one mixing sublattice,
// or a compound, one point (X_c, G_c) of fixed composition.  X is the mole
// fraction of the second element B throughout.  Energies in J/mol of atoms,
// relative to any reference common to all phases.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace alloy {

// G, dG/dX and d2G/dX2 of a solution phase at one composition.
struct GibbsPoint {
  double g = 0.0;
  double dg = 0.0;
  double d2g = 0.0;
};

// The phases at one temperature.  Phases are numbered as in the model.
class PhasesAtTemperature {
 public:
  virtual ~PhasesAtTemperature() = default;
  // A solution phase at X = x, with y = 1 - x passed separately so that
  // compositions next to X = 1 keep their precision.  0 < x < 1; the mapper
  // asks for x and y as small as 1e-300.
  virtual GibbsPoint at(std::size_t phase, double x, double y) const = 0;
  // A compound's Gibbs energy (its composition is in PhaseInfo).
  virtual double compound_gibbs(std::size_t phase) const = 0;
  // The compositions 0 < X < 1, ascending, where a solution phase's G is not
  // analytic (its curvature or slope may jump there, as a magnetic term's
  // does where T_C(X) = T); the mapper samples either side of each and
  // never across.  None by default.
  virtual std::vector<double> knots(std::size_t phase) const {
    (void)phase;
    return {};
  }
  // Whether an order-disorder phase (PhaseInfo::disordered) is in its
  // ordered state at X = x, 0 < x < 1.  False by default.
  virtual bool ordered(std::size_t phase, double x, double y) const {
    (void)phase;
    (void)x;
    (void)y;
    return false;
  }
};

struct PhaseInfo {
  std::string name;
  bool compound = false;
  double compound_x = 0.0;  // X(B) of a compound, 0 <= X <= 1
  bool liquid = false;      // for naming invariants (eutectic or eutectoid ...)
  // The compositions a solution can take.  A solution of a narrower range
  // still gives G over 0 < X < 1, far above its own energy beyond its range
  // (a stand-in), and a map that puts it there is an error.
  double x_low = 0.0;
  double x_high = 1.0;
  // A phase with an ordered and a disordered state (B2 and A2 of one
  // phase): the name of its disordered state; empty for every other phase.
  std::string disordered{};
};

// A binary system: its phases and their energies at any temperature.  The
// mapper calls at_temperature from several threads at once.
class BinaryModel {
 public:
  virtual ~BinaryModel() = default;
  virtual const std::vector<PhaseInfo>& phases() const = 0;
  // R in J/(mol K) as the model uses it.
  virtual double gas_constant() const = 0;
  virtual std::unique_ptr<PhasesAtTemperature> at_temperature(double t) const = 0;
};

}  // namespace alloy
