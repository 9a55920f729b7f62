// The compound energy formalism (internal to the calphad library): a phase
// of any number of sublattices, each holding A, B or vacancies, as the
// loader compiles it (cef_build.cpp) and as it is evaluated at one
// temperature (cef_energy.cpp) and minimised over its site fractions at a
// fixed composition (cef_minimum.cpp).
//
// Site fractions y_i, one per constituent of each sublattice, sum to 1 on
// their sublattice.  Per formula unit,
//   G(y) = sum_terms L_t(T) * prod_{i in t} y_i * (y_p - y_q)^n_t
//          + R*T * sum_s a_s * sum_{i in s} y_i ln y_i  + G_mag(y),
// where a term names one constituent on every sublattice (an end member), or
// two or three on some (an interaction; `*` names none and contributes 1),
// and an interaction of order n > 0 on one sublattice is multiplied by
// (y_p - y_q)^n with p before q in alphabetical order of their names.  TC and
// BMAGN are expanded by the same terms.  The atoms per formula unit are
// N(y) = sum_s a_s sum_{i in s} y_i (atoms of A and B in constituent i), the
// B atoms n_B(y) likewise, X(B) = n_B/N, and the Gibbs energy per mole of
// atoms is F(y) = G(y)/N(y).
//
// The phase's G(X) is the least F(y) over the site fractions of composition
// X; cef_minimum.cpp says how it is found.
//
// A phase whose end members do not reach both pure elements (sigma,
// (CR,FE)10(CR)4(CR,FE)16, spans X(FE) = 0.27 to 0.87; an interstitial
// (FE)(C,VA)3 spans X(C) = 0 to 0.75) gets, on every sublattice lacking the
// element, a stand-in for it: an end member with stand-ins has the energy of
// the real end member they stand in for, raised by STAND_IN_ENERGY per site
// of a stand-in.  Its G(X) then runs from pure A to pure B as the mapper
// needs.  A stand-in for B in place of a constituent A is held at a
// fraction of about exp(-(E - dG/dX)/RT), E = STAND_IN_ENERGY: where the
// phase's own slope |dG/dX| stays below 1e5 J/mol + 70 RT, below exp(-30),
// and G changes by less than 1e-9 J/mol (in the middle of a range, by
// nothing a double can hold).  Only in a sliver at the end of its range,
// where its own G rises too steeply for any tie-line to end there, does the
// stand-in bend G; beyond the range the phase rises at least as steeply as
// E, and the mapper reports any map that puts it there
// (temperature_map.cpp).
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calphad/magnetic.hpp"

namespace alloy::calphad::detail {

// The value of an energy or derivative that is not defined (a parameter that is absent).
inline constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

struct PhaseModel;

struct CefConstituent {
  std::string name;     // upper case, as the database names it
  int sublattice = 0;
  double atoms_a = 0;   // atoms of A and of B in the constituent (0 and 0 for VA)
  double atoms_b = 0;
  bool stand_in = false;  // a stand-in for a pure element the phase lacks (below)
  int stands_for = -1;    // the constituent whose end members a stand-in borrows
};

struct CefSublattice {
  double ratio = 1;  // sites per formula unit
  int first = 0;     // its constituents are first .. first + count - 1
  int count = 0;
};

// One parameter: its value times the product of the site fractions it names
// times (y_p - y_q)^order.
struct CefTerm {
  int term = -1;             // PhaseModel::terms
  double stand_in_sites = 0;  // sites of stand-ins: the term is raised by this times STAND_IN_ENERGY
  std::vector<int> factors;  // constituents multiplied (each at most once)
  int p = -1, q = -1;        // for order > 0
  int order = 0;
};

// 100 RT + 100 kJ/mol, per site of a stand-in.
inline double stand_in_energy(double rt) { return 100.0 * rt + 1e5; }

// One entry of a linear map of site fractions: z[to] += weight * y[from].
struct CefMapEntry {
  int from = 0, to = 0;
  double weight = 1;
};

// The disordered part of an order-disorder phase (TYPE_DEFINITION ...
// DISORDERED_PART): the disordered phase's G, TC and BMAGN terms on its own
// constituents, evaluated at the site fractions x(y) of the disordered phase
// that the ordered ones average to: each substitutional sublattice (those
// holding the constituents of the disordered phase's first sublattice)
// weighted by its site ratio, the others (interstitial) one for one.  Per
// formula unit of the ordered phase,
//   G(y) = G_ord(y) + scale * G_dis(x(y)) - G_ord(y at x(y)),
// where `scale` is the substitutional sites of the ordered phase per site of
// the disordered one's first sublattice, G_ord the ordered phase's own terms
// with the ideal entropy of its site fractions, G_dis the disordered
// phase's terms without its entropy, and "y at x(y)" every substitutional
// sublattice at the average.  The last term makes the ordering contribution
// vanish wherever the substitutional sublattices hold equal fractions, so
// that the phase is then its disordered part exactly.  A phase that never
// disorders (NEVER_DISORDER) keeps G_ord(y) whole: no subtraction.  TC and
// BMAGN are combined in the same way before the magnetic term is formed.
struct CefDisorderedPart {
  std::string name;            // the disordered phase, as the database writes it
  std::size_t size = 0;        // its constituents
  std::vector<CefTerm> g, tc, beta;  // on its constituents
  std::vector<CefMapEntry> to_disordered;  // x(y)
  std::vector<CefMapEntry> to_average;     // y at x(y), on the ordered phase's constituents
  double scale = 1;
  bool subtract = true;  // false for a phase that never disorders
};

struct CefModel {
  std::vector<CefSublattice> sublattices;
  std::vector<CefConstituent> constituents;
  std::vector<CefTerm> g, tc, beta;
  // The end members of the phase (one constituent on every sublattice), by
  // constituent index per sublattice.
  std::vector<std::vector<int>> end_members;
  double x_low = 0, x_high = 1;  // the compositions the phase's own end members reach
  bool partitioned = false;      // an order-disorder phase with its disordered part
  CefDisorderedPart disordered;
};

// Value, gradient and Hessian (row-major, n x n) of a function of the site
// fractions.
struct CefValue {
  double v = 0;
  std::vector<double> d1, d2;
  void reset(std::size_t n) {
    v = 0;
    d1.assign(n, 0.0);
    d2.assign(n * n, 0.0);
  }
};

// The local minima of the phase at X = j/CELLS (j = 1 .. CELLS - 1)
// (cef_minimum.cpp): at an anchor temperature, a multiple of
// ANCHOR_SPACING, each found from the covering starting points; between two
// anchors, from the minima of both anchors at the same X (one start, the two
// interpolated in T, where each holds one minimum, both ordered or both
// not), and from the covering starting points as well wherever the anchors
// and the temperature do not all hold the same number of minima.
struct CefSurvey {
  static constexpr int CELLS = 64;
  static constexpr double ANCHOR_SPACING = 32;  // K
  std::vector<std::vector<std::vector<double>>> minima;  // [j - 1]: site fractions, lowest first
};

// The surveys of one phase at its anchor temperatures, each made once by
// whichever thread asks first; what a survey holds depends only on its
// temperature.
struct CefSurveyCache {
  struct Anchor {
    std::once_flag once;
    std::shared_ptr<const CefSurvey> survey;
  };
  std::mutex mutex;
  std::map<long long, std::unique_ptr<Anchor>> anchors;  // by temperature / ANCHOR_SPACING
};

// Terms prepared at one temperature: each term's coefficient evaluated and
// its factors as indices into one flat array, so that an evaluation reads
// contiguous memory and allocates nothing.
struct CefFlatTerm {
  int first = 0, count = 0;  // its factors: CefFlatTerms::factors[first .. first + count - 1]
  int p = -1, q = -1, order = 0;
  double c = 0;
};

struct CefFlatTerms {
  std::vector<CefFlatTerm> terms;
  std::vector<int> factors;
  int widest = 0;  // the most factors of one term
  bool empty() const { return terms.empty(); }
};

// A linear map of site fractions (`entries`, which the site fractions are
// mapped by), with the factor the function of its image enters with (the
// disordered part's scale, or -1 for the subtracted ordered terms) applied
// to its weights for the chain rule: `signed_weights` for the gradient,
// `pairs` for the Hessian, each entry of the Hessian with its weight ready.
struct CefFlatMap {
  struct Pair {
    std::size_t out = 0, in = 0;  // out: i * n + j on the ordered phase; in: a * m + b on the map's image
    double weight = 0;
  };
  std::vector<CefMapEntry> entries;
  std::vector<double> signed_weights;  // each entry's weight times the sign
  std::vector<Pair> pairs;
  std::size_t size = 0;  // entries of the image
};

// The phase at one temperature.  Its survey is made once, on first use, by
// whichever thread asks first.
class CefAtTemperature {
 public:
  // With `anchors`, its survey is carried from the anchor temperatures either
  // side of t.
  CefAtTemperature(const PhaseModel& model, double t, const std::vector<double>& functions,
                   std::shared_ptr<CefSurveyCache> anchors = nullptr);

  std::size_t size() const { return model_->constituents.size(); }
  const CefModel& model() const { return *model_; }
  double temperature() const { return t_; }

  // G per formula unit at the site fractions y (all positive or zero; a zero
  // fraction adds nothing to the ideal entropy and its derivatives there are
  // not used).
  void gibbs(const std::vector<double>& y, CefValue& out) const;
  // G per mole of atoms.
  void gibbs_per_atom(const std::vector<double>& y, CefValue& out) const;
  // G per mole of atoms without its derivatives: the same number, bit for
  // bit, as gibbs_per_atom's value.
  double gibbs_per_atom_value(const std::vector<double>& y) const;
  double atoms(const std::vector<double>& y) const;
  double atoms_b(const std::vector<double>& y) const;

  // The chemical potentials of A and B at the site fractions y from the
  // partial derivatives of G (the end members' potentials): mu_A and mu_B.
  // Meaningful at an internal equilibrium.
  bool potentials(const std::vector<double>& y, double& mu_a, double& mu_b) const;

  const CefSurvey& survey() const;

 private:
  double gibbs_value(const std::vector<double>& y) const;
  void expand(const CefFlatTerms& terms, const double* y, CefValue& out) const;
  double expand_value(const CefFlatTerms& terms, const double* y) const;
  // Adds the disordered part and (unless the phase never disorders)
  // subtracts the ordered terms at the disordered point (CefDisorderedPart).
  void add_disordered_part(const CefFlatTerms& own, const CefFlatTerms& part, const std::vector<double>& y,
                           CefValue& out) const;
  void add_disordered_part_value(const CefFlatTerms& own, const CefFlatTerms& part, const std::vector<double>& y,
                                 double& v) const;
  const PhaseModel* phase_;
  const CefModel* model_;
  std::shared_ptr<CefSurveyCache> anchors_;
  double t_ = 0, rt_ = 0;
  CefFlatTerms g_, tc_, beta_;
  CefFlatTerms part_g_, part_tc_, part_beta_;  // of the disordered part
  CefFlatMap to_disordered_, to_average_;
  std::vector<double> entropy_weight_;  // R T times the site ratio of each constituent's sublattice
  std::vector<double> atoms_gradient_;  // dN/dy
  bool magnetic_ = false;
  MagneticConstants magnetic_constants_;
  mutable std::once_flag survey_once_;
  mutable std::shared_ptr<const CefSurvey> survey_;
};

// The internal equilibrium at X(B) = x: the site fractions of the lowest
// minimum of F and F's first two derivatives along X there.
struct CefMinimum {
  bool found = false;
  std::vector<double> y;
  double g = 0, dg = 0, d2g = 0;
  int minima = 0;  // distinct local minima found from the starting points
};

// The internal equilibrium at x by continuation from the survey
// compositions either side of x: where each holds one minimum (both ordered
// or both not), one descent from the two interpolated to x; elsewhere
// descents from all their minima (from every covering starting point as
// well where the two hold different numbers of minima).
CefMinimum cef_minimum(const CefAtTemperature& phase, double x, double one_minus_x);

// The survey at the phase's temperature from every covering starting point
// at every survey composition (what an anchor holds).
std::shared_ptr<const CefSurvey> cef_covering_survey(const CefAtTemperature& phase);

// The internal equilibrium at x from the covering starting points alone:
// every corner of the site fractions at x (pulled a little towards their
// centre), their centre and the disordered point.
CefMinimum cef_minimum_covering(const CefAtTemperature& phase, double x, double one_minus_x);

// Whether site fractions y of a partitioned phase are ordered: some site
// fraction more than `tolerance` from its average over the substitutional
// sublattices (CefDisorderedPart::to_average).  False for any other phase.
bool cef_ordered(const CefModel& m, const std::vector<double>& y, double tolerance);

// The compositions where the phase's lowest branch changes from one local
// minimum to another that is not its continuation (an ordered and a
// disordered branch crossing): G(X) has a kink there.  Ascending.
std::vector<double> cef_branch_crossings(const CefAtTemperature& phase);

// One descent from y (site fractions of composition x, the fractions to
// vary positive, the others zero): y becomes the local minimum and f its
// energy per mole of atoms; *minimum tells whether the reduced Hessian there
// is positive definite.  False when the descent fails.
bool cef_descend_from(const CefAtTemperature& phase, double x, double one_minus_x, std::vector<double>& y,
                      double& f, bool* minimum);

}  // namespace alloy::calphad::detail
