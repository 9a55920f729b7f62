// The internal equilibrium of a sublattice phase at a fixed composition: the
// least Gibbs energy per mole of atoms over the site fractions of that
// composition, and its first two derivatives along X(B).
//
// The site fractions of composition x form a polytope P(x): the product of
// the sublattices' simplices cut by the plane n_B(y) - x N(y) = 0 (linear in
// y).  Its corners are the end members on the plane and the points where
// the plane crosses an edge of the product (two end members that differ on
// one sublattice).  Every corner, pulled a hundredth of the way towards the
// centre of the corners, is a starting point; so are the centre itself and
// the disordered point (each sublattice of A and B at A = 1 - x, B = x).
// From each, Newton's method on the exact conditions of a minimum over the
// plane descends: the step solves the reduced Hessian (on the null space of
// the constraints, in the coordinates dy_i / y_i, which keep a fraction of
// 1e-300 as well resolved as one of 0.5) against the reduced gradient; a
// reduced Hessian that is not positive definite is shifted until it is, so
// that every step goes down, and a step is halved until F decreases.  A
// descent ends at a local minimum: the step below 1e-9 of every fraction
// with the unshifted Hessian.  The lowest of the minima is the phase's.
//
// The derivatives along X follow from the conditions: with y'(x) the
// solution's derivative (the sensitivity of the conditions) and nu the
// multiplier of the composition constraint,
//   dG/dX = grad F . y',   d2G/dX2 = y'^T H y' + 2 nu grad N . y'.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "calphad/binary_system.hpp"
#include "calphad/cef.hpp"
#include "calphad/phase_model.hpp"

namespace alloy::calphad::detail {

namespace {

constexpr double PIVOT_TOLERANCE = 1e-12;
constexpr double STEP_TOLERANCE = 1e-9;
constexpr int MAX_ITERATIONS = 200;
constexpr double PULL = 0.01;  // how far each corner is moved towards the centre

// The constraints at y on the active fractions in the coordinates
// s_i = dy_i / y_i, reduced: a basis of their null space and two particular
// solutions: one that restores the constraints exactly, and one that keeps
// the sums and moves n_B - x N by N (X by one, to first order).
struct Reduced {
  std::vector<std::size_t> active;
  std::size_t k = 0;
  std::vector<double> z;         // active.size() x k, row-major
  std::vector<double> restore;   // scaled step restoring the constraints
  std::vector<double> along;     // scaled step with the sums kept and the composition row = N
  bool composition_free = true;  // the composition row is independent of the sums
};

double composition_coefficient(const CefModel& m, std::size_t i, double x, double one_minus_x) {
  const CefConstituent& c = m.constituents[i];
  return m.sublattices[static_cast<std::size_t>(c.sublattice)].ratio * (c.atoms_b * one_minus_x - x * c.atoms_a);
}

void reduce(const CefAtTemperature& phase, double x, double one_minus_x, const std::vector<double>& y,
            Reduced& r) {
  const CefModel& m = phase.model();
  r.active.clear();
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (y[i] > 0) r.active.push_back(i);
  }
  const std::size_t na = r.active.size();
  const std::size_t width = na + 2;
  // Scratch rows kept by each thread between calls, one block of memory
  // (no allocation once warm); rows are exchanged by their pointers.
  thread_local std::vector<double> store;
  thread_local std::vector<double*> rows;
  const std::size_t most = m.sublattices.size() + 1;
  store.assign(most * width, 0.0);
  rows.resize(most);
  for (std::size_t q = 0; q < most; ++q) rows[q] = store.data() + q * width;
  std::size_t used = 0;
  for (const CefSublattice& s : m.sublattices) {
    double* row = rows[used];
    double sum = 0;
    bool any = false;
    for (std::size_t a = 0; a < na; ++a) {
      const std::size_t i = r.active[a];
      if (static_cast<int>(i) >= s.first && static_cast<int>(i) < s.first + s.count) {
        row[a] = y[i];
        sum += y[i];
        any = true;
      }
    }
    if (!any) continue;  // nothing written: the row is still zero for the next
    row[na] = 1.0 - sum;
    ++used;
  }
  double* composition = rows[used++];
  double c = 0;
  for (std::size_t a = 0; a < na; ++a) {
    const std::size_t i = r.active[a];
    composition[a] = composition_coefficient(m, i, x, one_minus_x) * y[i];
    c += composition[a];
  }
  composition[na] = -c;
  composition[na + 1] = phase.atoms(y);
  for (std::size_t row_index = 0; row_index < used; ++row_index) {
    double* row = rows[row_index];
    double largest = 0;
    for (std::size_t a = 0; a < na; ++a) largest = std::max(largest, std::fabs(row[a]));
    if (largest > 0) {
      for (std::size_t j = 0; j < width; ++j) row[j] /= largest;
    }
  }
  // Reduced row echelon form.
  const std::size_t m_rows = used;
  thread_local std::vector<std::size_t> pivot_column;
  thread_local std::vector<char> is_pivot;
  pivot_column.clear();
  is_pivot.assign(na, 0);
  std::size_t rank = 0;
  for (std::size_t col = 0; col < na && rank < m_rows; ++col) {
    std::size_t best = rank;
    for (std::size_t row = rank; row < m_rows; ++row) {
      if (std::fabs(rows[row][col]) > std::fabs(rows[best][col])) best = row;
    }
    if (!(std::fabs(rows[best][col]) > PIVOT_TOLERANCE)) continue;
    std::swap(rows[rank], rows[best]);
    double* const pivot_row = rows[rank];
    const double p = pivot_row[col];
    for (std::size_t j = 0; j < width; ++j) pivot_row[j] /= p;
    for (std::size_t row = 0; row < m_rows; ++row) {
      if (row == rank || rows[row][col] == 0) continue;
      double* const other = rows[row];
      const double f = other[col];
      for (std::size_t j = 0; j < width; ++j) other[j] -= f * pivot_row[j];
    }
    pivot_column.push_back(col);
    is_pivot[col] = 1;
    ++rank;
  }
  r.composition_free = true;
  for (std::size_t row = rank; row < m_rows; ++row) {
    if (std::fabs(rows[row][na + 1]) > 1e-9) r.composition_free = false;
  }
  r.k = na - rank;
  r.z.assign(na * r.k, 0.0);
  std::size_t free_index = 0;
  for (std::size_t col = 0; col < na; ++col) {
    if (is_pivot[col]) continue;
    r.z[col * r.k + free_index] = 1.0;
    for (std::size_t row = 0; row < rank; ++row) r.z[pivot_column[row] * r.k + free_index] = -rows[row][col];
    ++free_index;
  }
  r.restore.assign(na, 0.0);
  r.along.assign(na, 0.0);
  for (std::size_t row = 0; row < rank; ++row) {
    r.restore[pivot_column[row]] = rows[row][na];
    r.along[pivot_column[row]] = rows[row][na + 1];
  }
}

// Solves H w = b (k x k, symmetric) by Cholesky; when H is not positive
// definite, H + shift I with the least shift of the sequence that is.
// Returns false when a shift was needed.
bool solve_shifted(const std::vector<double>& h, std::size_t k, const std::vector<double>& rhs, std::vector<double>& w) {
  thread_local std::vector<double> b;
  double scale = 0;
  for (std::size_t i = 0; i < k; ++i) scale = std::max(scale, std::fabs(h[i * k + i]));
  if (!(scale > 0)) scale = 1;
  double shift = 0;
  thread_local std::vector<double> l;
  l.assign(k * k, 0.0);
  for (int attempt = 0; attempt < 60; ++attempt) {
    bool ok = true;
    for (std::size_t i = 0; i < k && ok; ++i) {
      for (std::size_t j = 0; j <= i; ++j) {
        double sum = h[i * k + j] + (i == j ? shift : 0.0);
        for (std::size_t q = 0; q < j; ++q) sum -= l[i * k + q] * l[j * k + q];
        if (i == j) {
          if (!(sum > 0)) {
            ok = false;
            break;
          }
          l[i * k + i] = std::sqrt(sum);
        } else {
          l[i * k + j] = sum / l[j * k + j];
        }
      }
    }
    if (ok) {
      b = rhs;
      for (std::size_t i = 0; i < k; ++i) {
        double sum = b[i];
        for (std::size_t q = 0; q < i; ++q) sum -= l[i * k + q] * b[q];
        b[i] = sum / l[i * k + i];
      }
      for (std::size_t i = k; i-- > 0;) {
        double sum = b[i];
        for (std::size_t q = i + 1; q < k; ++q) sum -= l[q * k + i] * b[q];
        b[i] = sum / l[i * k + i];
      }
      w = b;
      return shift == 0;
    }
    shift = shift == 0 ? 1e-10 * scale : shift * 10;
  }
  w.assign(k, 0.0);
  return false;
}

// The reduced gradient and Hessian at y in the scaled coordinates.
void reduced_system(const Reduced& r, const std::vector<double>& y, const CefValue& f, std::vector<double>& g_r,
                    std::vector<double>& h_r) {
  const std::size_t na = r.active.size(), k = r.k, n = y.size();
  thread_local std::vector<double> gs, hs, hz;
  gs.resize(na);
  hs.resize(na * na);
  for (std::size_t a = 0; a < na; ++a) {
    const std::size_t i = r.active[a];
    gs[a] = y[i] * f.d1[i];
    for (std::size_t b = 0; b < na; ++b) {
      const std::size_t j = r.active[b];
      hs[a * na + b] = y[i] * (f.d2[i * n + j] * y[j]);  // not y_i y_j first: it underflows near an end
    }
  }
  g_r.assign(k, 0.0);
  h_r.assign(k * k, 0.0);
  hz.assign(na * k, 0.0);
  for (std::size_t a = 0; a < na; ++a) {
    for (std::size_t c = 0; c < k; ++c) {
      g_r[c] += r.z[a * k + c] * gs[a];
      double sum = 0;
      for (std::size_t b = 0; b < na; ++b) sum += hs[a * na + b] * r.z[b * k + c];
      hz[a * k + c] = sum;
    }
  }
  for (std::size_t c = 0; c < k; ++c) {
    for (std::size_t d = 0; d < k; ++d) {
      double sum = 0;
      for (std::size_t a = 0; a < na; ++a) sum += r.z[a * k + c] * hz[a * k + d];
      h_r[c * k + d] = sum;
    }
  }
}

// A feasible point between y and an end member on the other side of the
// plane (for a hint from another composition): y + t (e - y) changes each
// fraction of e's constituents by up to t over its own size, so the end
// member with the least t / (its least fraction in y) is taken (of equals,
// the nearest): a fraction far below the others (a vacancy at 1e-30) is not
// raised to the size of the move, which the descent would take many steps
// to bring down again.
bool to_plane(const CefModel& m, double x, double one_minus_x, std::vector<double>& y) {
  double cy = 0;
  for (std::size_t i = 0; i < y.size(); ++i) cy += composition_coefficient(m, i, x, one_minus_x) * y[i];
  if (cy == 0) return true;
  double best_t = 2, best_rest = 0, best_change = std::numeric_limits<double>::infinity();
  const std::vector<int>* best = nullptr;
  for (const std::vector<int>& e : m.end_members) {
    double ce = 0, held = 1;
    for (int i : e) {
      ce += composition_coefficient(m, static_cast<std::size_t>(i), x, one_minus_x);
      held = std::min(held, y[static_cast<std::size_t>(i)]);
    }
    if (!((ce > 0) != (cy > 0)) || ce == 0) continue;
    const double t = cy / (cy - ce);
    const double change = held > 0 ? t / held : std::numeric_limits<double>::infinity();
    if (best == nullptr || change < best_change || (change == best_change && t < best_t)) {
      best_change = change;
      best_t = t;
      best_rest = -ce / (cy - ce);  // 1 - t without cancellation
      best = &e;
    }
  }
  if (best == nullptr) return false;
  for (double& v : y) v *= best_rest;
  for (int i : *best) y[static_cast<std::size_t>(i)] += best_t;
  return true;
}

// The largest difference between two sets of site fractions; below
// SAME_MINIMUM they are one minimum.
double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff = std::max(diff, std::fabs(a[i] - b[i]));
  return diff;
}
constexpr double SAME_MINIMUM = 1e-6;

// Whether two neighbouring survey points (in X or in T) hold one minimum
// each, both ordered or both not: one branch between them, which a single
// descent from their interpolation follows.
bool one_branch(const CefModel& m, const std::vector<std::vector<double>>& below,
                const std::vector<std::vector<double>>& above) {
  return below.size() == 1 && above.size() == 1 &&
         cef_ordered(m, below.front(), ORDER_TOLERANCE) == cef_ordered(m, above.front(), ORDER_TOLERANCE);
}

// A start on the branch through the minima a and b of two neighbouring
// compositions, t of the way from a's to b's: each fraction interpolated in
// its logarithm, which follows a fraction of 1e-30 as closely as one of 0.5,
// then each sublattice scaled back to a sum of one (to_plane then moves it
// onto the plane, off by the square of the distance).  Where a fraction is
// zero on one side only, the nearer side's fractions.
void interpolated_start(const CefModel& m, double t, const std::vector<double>& a, const std::vector<double>& b,
                        std::vector<double>& y) {
  y.resize(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] > 0 && b[i] > 0) {
      const double log_a = std::log(a[i]);
      y[i] = std::exp(log_a + t * (std::log(b[i]) - log_a));
    } else if (a[i] == 0 && b[i] == 0) {
      y[i] = 0;
    } else {
      y = t <= 0.5 ? a : b;
      return;
    }
  }
  for (const CefSublattice& s : m.sublattices) {
    double sum = 0;
    for (int i = s.first; i < s.first + s.count; ++i) sum += y[static_cast<std::size_t>(i)];
    for (int i = s.first; i < s.first + s.count; ++i) y[static_cast<std::size_t>(i)] /= sum;
  }
}

// G per mole of atoms with its derivatives where this thread's last descent
// ended (at the site fractions it returned).
thread_local CefValue descended;

}  // namespace

bool cef_descend_from(const CefAtTemperature& phase, double x, double one_minus_x, std::vector<double>& y,
                      double& f, bool* minimum) {
  const std::size_t n = y.size();
  thread_local Reduced r;
  CefValue& value = descended;
  thread_local std::vector<double> g_r, h_r, w, trial, s;
  trial.resize(n);
  phase.gibbs_per_atom(y, value);
  int stalled = 0;
  for (int iteration = 0; iteration < MAX_ITERATIONS; ++iteration) {
    if (!std::isfinite(value.v)) return false;
    reduce(phase, x, one_minus_x, y, r);
    const std::size_t na = r.active.size();
    bool unshifted = true;
    s = r.restore;
    if (r.k > 0) {
      reduced_system(r, y, value, g_r, h_r);
      for (double& g : g_r) g = -g;
      unshifted = solve_shifted(h_r, r.k, g_r, w);
      for (std::size_t a = 0; a < na; ++a) {
        for (std::size_t c = 0; c < r.k; ++c) s[a] += r.z[a * r.k + c] * w[c];
      }
    }
    double slope = 0, largest = 0, alpha = 1;
    for (std::size_t a = 0; a < na; ++a) {
      const std::size_t i = r.active[a];
      slope += y[i] * value.d1[i] * s[a];
      largest = std::max(largest, std::fabs(s[a]));
      if (s[a] < 0) alpha = std::min(alpha, 0.95 / -s[a]);
    }
    if (!std::isfinite(largest)) return false;
    bool accepted = false;
    for (int halving = 0; halving < 60; ++halving) {
      trial = y;
      for (std::size_t a = 0; a < na; ++a) {
        const std::size_t i = r.active[a];
        trial[i] = y[i] * (1.0 + alpha * s[a]);
      }
      const double trial_f = phase.gibbs_per_atom_value(trial);
      const double noise = 1e-13 * (std::fabs(value.v) + 1.0);
      if (trial_f <= value.v + 1e-4 * alpha * slope + noise) {
        accepted = true;
        break;
      }
      alpha *= 0.5;
    }
    if (!accepted) {
      if (minimum != nullptr) *minimum = unshifted;
      f = value.v;
      return true;  // no lower point along the step: y is as low as F can tell
    }
    y.swap(trial);
    phase.gibbs_per_atom(y, value);
    // Converged: a full step below the tolerance, or one whose predicted
    // decrease is at the rounding of F (the next one is its square), or
    // steps that only move a fraction far below the others by its rounding
    // (the reduced gradient's rounding over that fraction's small curvature)
    // four times running.
    const bool quiet = std::fabs(slope) < 1e-15 * (std::fabs(value.v) + 1.0);
    stalled = alpha == 1 && quiet && largest < 1e-3 ? stalled + 1 : 0;
    if (alpha == 1 && (largest < STEP_TOLERANCE || (largest < 1e-5 && quiet) || stalled >= 4)) {
      if (minimum != nullptr) *minimum = unshifted;
      f = value.v;
      return true;
    }
  }
  // Not converged: the point reached, lower than the start, is no minimum.
  if (minimum != nullptr) *minimum = false;
  f = value.v;
  return std::isfinite(value.v);
}

namespace {

// dG/dX and d2G/dX2 at a minimum y, where `at_y` (when given) is G per
// mole of atoms at y with its derivatives.
void derivatives(const CefAtTemperature& phase, double x, double one_minus_x, const std::vector<double>& y,
                 CefMinimum& out, const CefValue* at_y = nullptr) {
  const CefModel& m = phase.model();
  const std::size_t n = y.size();
  // Scratch kept by each thread between calls.
  thread_local Reduced r;
  thread_local CefValue evaluated;
  thread_local std::vector<double> dy, grad_n, rhs, g_r, h_r, w, correction;
  reduce(phase, x, one_minus_x, y, r);
  if (!r.composition_free) {
    out.dg = x <= 0 ? -std::numeric_limits<double>::infinity()
                    : (one_minus_x <= 0 ? std::numeric_limits<double>::infinity() : NOT_A_NUMBER);
    out.d2g = x <= 0 || one_minus_x <= 0 ? std::numeric_limits<double>::infinity() : NOT_A_NUMBER;
    return;
  }
  if (at_y == nullptr) phase.gibbs_per_atom(y, evaluated);
  const CefValue& f = at_y != nullptr ? *at_y : evaluated;
  const double atoms = phase.atoms(y);
  const std::size_t na = r.active.size(), k = r.k;
  dy.assign(n, 0.0);
  grad_n.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const CefConstituent& c = m.constituents[i];
    grad_n[i] = m.sublattices[static_cast<std::size_t>(c.sublattice)].ratio * (c.atoms_a + c.atoms_b);
  }
  for (std::size_t a = 0; a < na; ++a) dy[r.active[a]] = y[r.active[a]] * r.along[a];
  double nu = 0;
  for (std::size_t i = 0; i < n; ++i) nu += f.d1[i] * dy[i];
  nu /= atoms;
  if (k > 0) {
    // Z^T D (H dy_p + nu grad N), then the correction D Z w.
    rhs.assign(k, 0.0);
    for (std::size_t a = 0; a < na; ++a) {
      const std::size_t i = r.active[a];
      double hv = nu * grad_n[i];
      for (std::size_t j = 0; j < n; ++j) hv += f.d2[i * n + j] * dy[j];
      for (std::size_t c = 0; c < k; ++c) rhs[c] -= r.z[a * k + c] * y[i] * hv;
    }
    reduced_system(r, y, f, g_r, h_r);
    solve_shifted(h_r, k, rhs, w);
    correction.assign(n, 0.0);
    for (std::size_t a = 0; a < na; ++a) {
      double sum = 0;
      for (std::size_t c = 0; c < k; ++c) sum += r.z[a * k + c] * w[c];
      correction[r.active[a]] = y[r.active[a]] * sum;
    }
    for (std::size_t i = 0; i < n; ++i) dy[i] += correction[i];
  }
  double dg = 0, quadratic = 0, along_n = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dg += f.d1[i] * dy[i];
    along_n += grad_n[i] * dy[i];
    double hv = 0;
    for (std::size_t j = 0; j < n; ++j) hv += f.d2[i * n + j] * dy[j];
    quadratic += dy[i] * hv;
  }
  out.dg = dg;
  out.d2g = quadratic + 2.0 * nu * along_n;
}

}  // namespace

namespace {

// The starting points that cover P(x): its corners pulled towards their
// centre, the centre, and the disordered point.  Empty when x is outside
// the phase's compositions.
std::vector<std::vector<double>> covering_starts(const CefAtTemperature& phase, double x, double one_minus_x) {
  const CefModel& m = phase.model();
  const std::size_t n = phase.size();
  std::vector<double> plane(m.end_members.size());
  for (std::size_t e = 0; e < m.end_members.size(); ++e) {
    double c = 0;
    for (int i : m.end_members[e]) c += composition_coefficient(m, static_cast<std::size_t>(i), x, one_minus_x);
    plane[e] = c;
  }
  std::vector<std::vector<double>> corners;
  auto point = [&](const std::vector<int>& e) {
    std::vector<double> y(n, 0.0);
    for (int i : e) y[static_cast<std::size_t>(i)] = 1.0;
    return y;
  };
  // An end member of vacancies alone holds no atoms: it is on every plane
  // but is no state of any composition, and F = G/N, unbounded near it
  // (its ideal entropy over ever fewer atoms), is no start.
  for (std::size_t e = 0; e < m.end_members.size(); ++e) {
    if (plane[e] != 0) continue;
    std::vector<double> corner = point(m.end_members[e]);
    if (phase.atoms(corner) > 0) corners.push_back(std::move(corner));
  }
  for (std::size_t e = 0; e < m.end_members.size(); ++e) {
    const std::vector<int>& from = m.end_members[e];
    for (std::size_t f = e + 1; f < m.end_members.size(); ++f) {
      const std::vector<int>& to = m.end_members[f];
      std::size_t differ = 0, where = 0;
      for (std::size_t s = 0; s < from.size(); ++s) {
        if (from[s] != to[s]) {
          ++differ;
          where = s;
        }
      }
      if (differ != 1 || !((plane[e] < 0 && plane[f] > 0) || (plane[e] > 0 && plane[f] < 0))) continue;
      std::vector<double> y = point(from);
      // t of the way from `from` to `to`, with 1 - t formed without cancellation.
      const double t = plane[e] / (plane[e] - plane[f]);
      const double rest = -plane[f] / (plane[e] - plane[f]);
      y[static_cast<std::size_t>(from[where])] = rest;
      y[static_cast<std::size_t>(to[where])] = t;
      corners.push_back(std::move(y));
    }
  }
  if (corners.empty()) return {};
  std::vector<double> centre(n, 0.0);
  for (const std::vector<double>& c : corners) {
    for (std::size_t i = 0; i < n; ++i) centre[i] += c[i] / static_cast<double>(corners.size());
  }
  auto pulled = [&](const std::vector<double>& y) {
    std::vector<double> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = (1.0 - PULL) * y[i] + PULL * centre[i];
    return p;
  };
  std::vector<std::vector<double>> starts{centre};
  for (const std::vector<double>& c : corners) starts.push_back(pulled(c));
  // The disordered point: every sublattice of A and B at A = 1 - x, B = x.
  std::vector<double> y(n, 0.0);
  for (const CefSublattice& s : m.sublattices) {
    int ia = -1, ib = -1;
    for (int i = s.first; i < s.first + s.count; ++i) {
      const CefConstituent& c = m.constituents[static_cast<std::size_t>(i)];
      if (c.atoms_a == 1 && c.atoms_b == 0) ia = i;
      if (c.atoms_a == 0 && c.atoms_b == 1) ib = i;
    }
    if (ia < 0 || ib < 0) return starts;
    y[static_cast<std::size_t>(ia)] = one_minus_x;
    y[static_cast<std::size_t>(ib)] = x;
  }
  starts.push_back(pulled(y));
  return starts;
}

struct Descended {
  double f = 0;
  std::vector<double> y;
};

// Descends from every start: the distinct local minima, lowest first, or
// when none is found the lowest point a descent reached (as the only entry,
// with minimum = false).
std::vector<Descended> descend_all(const CefAtTemperature& phase, double x, double one_minus_x,
                                   std::vector<std::vector<double>>& starts, bool& minimum_found) {
  std::vector<Descended> minima;
  Descended fallback;
  fallback.f = std::numeric_limits<double>::infinity();
  for (std::vector<double>& y : starts) {
    double f = 0;
    bool minimum = false;
    if (!cef_descend_from(phase, x, one_minus_x, y, f, &minimum)) continue;
    if (!minimum) {
      if (f < fallback.f) fallback = {f, y};
      continue;
    }
    bool seen = false;
    for (Descended& other : minima) {
      if (largest_difference(other.y, y) < SAME_MINIMUM) {
        seen = true;
        if (f < other.f) other = {f, y};
      }
    }
    if (!seen) minima.push_back({f, y});
  }
  std::sort(minima.begin(), minima.end(), [](const Descended& a, const Descended& b) { return a.f < b.f; });
  minimum_found = !minima.empty();
  if (minima.empty() || fallback.f < minima.front().f - 1e-9 * (std::fabs(minima.front().f) + 1.0)) {
    if (fallback.y.empty()) return {};
    minimum_found = false;
    return {fallback};
  }
  return minima;
}

// X = x is a corner of the phase's own compositions (an end member on the
// plane, the fractions that would move X off it far below the rounding of
// the others: Si3Ge of the A15 phase at X(Si) = 0.75 and 600 K, whose
// antisite Si and stand-in Ge are below 1e-28).  G bends there from one
// slope to another within less than the rounding of X, so no slope at x
// itself can be resolved, and the sensitivity of the conditions has no
// composition to move.  The slope is taken as the mean of the slopes at
// x -+ 1e-9, where those fractions are resolved, and the curvature as their
// difference over the distance: the bend as X resolves it, never NaN.
void at_unresolved_corner(const CefAtTemperature& phase, double x, double one_minus_x, CefMinimum& out) {
  constexpr double h = 1e-9;
  if (!(x > 2 * h && one_minus_x > 2 * h)) return;
  const CefMinimum below = cef_minimum(phase, x - h, one_minus_x + h);
  const CefMinimum above = cef_minimum(phase, x + h, one_minus_x - h);
  if (!std::isfinite(below.dg) || !std::isfinite(above.dg)) return;
  out.dg = 0.5 * (below.dg + above.dg);
  out.d2g = (above.dg - below.dg) / (2 * h);
}

CefMinimum finish(const CefAtTemperature& phase, double x, double one_minus_x, const std::vector<Descended>& found,
                  bool minimum_found, const CefValue* at_lowest = nullptr) {
  CefMinimum out;
  out.g = out.dg = out.d2g = NOT_A_NUMBER;
  if (found.empty()) return out;
  out.minima = minimum_found ? static_cast<int>(found.size()) : 0;
  out.found = true;
  out.y = found.front().y;
  out.g = found.front().f;
  derivatives(phase, x, one_minus_x, out.y, out, at_lowest);
  if (!std::isfinite(out.dg) && x > 0 && one_minus_x > 0) at_unresolved_corner(phase, x, one_minus_x, out);
  return out;
}

}  // namespace

CefMinimum cef_minimum_covering(const CefAtTemperature& phase, double x, double one_minus_x) {
  std::vector<std::vector<double>> starts = covering_starts(phase, x, one_minus_x);
  bool minimum_found = false;
  const std::vector<Descended> found = descend_all(phase, x, one_minus_x, starts, minimum_found);
  return finish(phase, x, one_minus_x, found, minimum_found);
}

std::shared_ptr<const CefSurvey> cef_covering_survey(const CefAtTemperature& phase) {
  auto s = std::make_shared<CefSurvey>();
  for (int j = 1; j < CefSurvey::CELLS; ++j) {
    const double x = j / static_cast<double>(CefSurvey::CELLS);
    std::vector<std::vector<double>> starts = covering_starts(phase, x, 1.0 - x);
    bool minimum_found = false;
    std::vector<std::vector<double>> minima;
    for (Descended& d : descend_all(phase, x, 1.0 - x, starts, minimum_found)) minima.push_back(std::move(d.y));
    s->minima.push_back(std::move(minima));
  }
  return s;
}

namespace {

// The survey at t, `share` of the way from the anchor below to the anchor
// above, from the surveys at those anchors: at each composition where each
// anchor holds one minimum, both ordered or both not, one descent from the
// two interpolated to t (the one branch both lie on, followed in T as an
// evaluation follows it in X); elsewhere the minima of both anchors
// descended at t.  Where the two anchors hold different numbers of minima
// there (a branch begins or ends between them), or t does not hold as many
// as they do (a branch was lost, or two merged), or a descent ends at no
// minimum, every covering start is descended as well.
std::shared_ptr<const CefSurvey> carried_survey(const CefAtTemperature& phase, const CefSurvey& lower,
                                                const CefSurvey& upper, double share) {
  const CefModel& m = phase.model();
  auto s = std::make_shared<CefSurvey>();
  for (int j = 1; j < CefSurvey::CELLS; ++j) {
    const double x = j / static_cast<double>(CefSurvey::CELLS);
    const std::vector<std::vector<double>>& below = lower.minima[static_cast<std::size_t>(j - 1)];
    const std::vector<std::vector<double>>& above = upper.minima[static_cast<std::size_t>(j - 1)];
    std::vector<std::vector<double>> starts;
    bool minimum_found = false;
    std::vector<Descended> found;
    if (one_branch(m, below, above)) {
      starts.resize(1);
      interpolated_start(m, share, below.front(), above.front(), starts.front());
      if (to_plane(m, x, 1.0 - x, starts.front())) found = descend_all(phase, x, 1.0 - x, starts, minimum_found);
    } else if (!below.empty() && below.size() == above.size()) {
      starts = below;
      starts.insert(starts.end(), above.begin(), above.end());
      found = descend_all(phase, x, 1.0 - x, starts, minimum_found);
    }
    if (!minimum_found || found.size() != below.size()) {
      starts = below;
      starts.insert(starts.end(), above.begin(), above.end());
      for (std::vector<double>& y : covering_starts(phase, x, 1.0 - x)) starts.push_back(std::move(y));
      found = descend_all(phase, x, 1.0 - x, starts, minimum_found);
    }
    std::vector<std::vector<double>> minima;
    for (Descended& d : found) minima.push_back(std::move(d.y));
    s->minima.push_back(std::move(minima));
  }
  return s;
}

// The covering survey at the anchor temperature index * ANCHOR_SPACING.
const CefSurvey& anchor_survey(const PhaseModel& model, CefSurveyCache& cache, long long index) {
  CefSurveyCache::Anchor* anchor = nullptr;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::unique_ptr<CefSurveyCache::Anchor>& slot = cache.anchors[index];
    if (!slot) slot = std::make_unique<CefSurveyCache::Anchor>();
    anchor = slot.get();
  }
  std::call_once(anchor->once, [&] {
    const double t = static_cast<double>(index) * CefSurvey::ANCHOR_SPACING;
    const CefAtTemperature at(model, t, evaluate_functions(model, t));
    anchor->survey = cef_covering_survey(at);
  });
  return *anchor->survey;
}

}  // namespace

// The survey: at an anchor temperature, or where the anchors either side
// are not both within the temperatures the phase's parameters cover, from
// the covering starts; elsewhere carried from the anchors.
const CefSurvey& CefAtTemperature::survey() const {
  std::call_once(survey_once_, [this] {
    const double spacing = CefSurvey::ANCHOR_SPACING;
    const double below = std::floor(t_ / spacing);
    const double lower_t = below * spacing, upper_t = (below + 1) * spacing;
    if (anchors_ == nullptr || !(lower_t >= phase_->t_low && upper_t <= phase_->t_high) ||
        !(below >= 0 && below < 1e15)) {
      survey_ = cef_covering_survey(*this);
      return;
    }
    const long long index = static_cast<long long>(below);
    const CefSurvey& lower = anchor_survey(*phase_, *anchors_, index);
    if (lower_t == t_) {
      survey_ = std::shared_ptr<const CefSurvey>(anchors_, &lower);
      return;
    }
    survey_ = carried_survey(*this, lower, anchor_survey(*phase_, *anchors_, index + 1), (t_ - lower_t) / spacing);
  });
  return *survey_;
}

CefMinimum cef_minimum(const CefAtTemperature& phase, double x, double one_minus_x) {
  const CefModel& m = phase.model();
  if (!(x > 0 && one_minus_x > 0)) return cef_minimum_covering(phase, x, one_minus_x);
  const CefSurvey& survey = phase.survey();
  // The survey compositions either side of x (index j - 1 holds X = j/CELLS).
  const int cells = CefSurvey::CELLS;
  const int left = std::min(static_cast<int>(x * cells), cells - 1);
  // Between two survey compositions that each hold one minimum, both
  // ordered or both not, one branch is the lowest all the way (a second
  // branch would have to be born and die between them, or cross the first,
  // which the knot search does not look for there either): one descent at
  // x, from the two minima interpolated to x, finds that branch.  Where it
  // ends at no minimum, as below.
  if (left >= 1 && left + 1 <= cells - 1) {
    const std::vector<std::vector<double>>& below = survey.minima[static_cast<std::size_t>(left - 1)];
    const std::vector<std::vector<double>>& above = survey.minima[static_cast<std::size_t>(left)];
    if (one_branch(m, below, above)) {
      std::vector<Descended> found(1);
      interpolated_start(m, x * cells - left, below.front(), above.front(), found.front().y);
      bool minimum = false;
      if (to_plane(m, x, one_minus_x, found.front().y) &&
          cef_descend_from(phase, x, one_minus_x, found.front().y, found.front().f, &minimum) && minimum) {
        return finish(phase, x, one_minus_x, found, true, &descended);
      }
    }
  }
  std::vector<std::vector<double>> starts;
  std::size_t counts[2] = {0, 0};
  bool complete = true;
  int side = 0;
  for (int j : {left, left + 1}) {
    if (j < 1 || j > cells - 1) {
      ++side;
      continue;
    }
    const std::vector<std::vector<double>>& minima = survey.minima[static_cast<std::size_t>(j - 1)];
    counts[side++] = minima.size();
    if (minima.empty()) complete = false;
    for (const std::vector<double>& y : minima) {
      std::vector<double> start = y;
      if (to_plane(m, x, one_minus_x, start)) {
        starts.push_back(std::move(start));
      } else {
        complete = false;
      }
    }
  }
  // A branch that begins or ends between the two survey points, or a
  // survey point without a minimum: every covering start as well.
  if (!complete || (left >= 1 && left + 1 <= cells - 1 && counts[0] != counts[1])) {
    for (std::vector<double>& y : covering_starts(phase, x, one_minus_x)) starts.push_back(std::move(y));
  }
  bool minimum_found = false;
  const std::vector<Descended> found = descend_all(phase, x, one_minus_x, starts, minimum_found);
  if (!minimum_found) return cef_minimum_covering(phase, x, one_minus_x);
  return finish(phase, x, one_minus_x, found, minimum_found);
}

bool cef_ordered(const CefModel& m, const std::vector<double>& y, double tolerance) {
  if (!m.partitioned || y.empty()) return false;
  std::vector<double> average(y.size(), 0.0);
  for (const CefMapEntry& e : m.disordered.to_average) {
    average[static_cast<std::size_t>(e.to)] += e.weight * y[static_cast<std::size_t>(e.from)];
  }
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (std::fabs(y[i] - average[i]) > tolerance) return true;
  }
  return false;
}

namespace {

// y with the site fractions of each set of equivalent sublattices (equal
// site ratios, the same constituents) in ascending order of their slices.
std::vector<double> equivalent_sublattices_sorted(const CefModel& m, const std::vector<double>& y) {
  std::vector<double> out = y;
  const std::vector<CefSublattice>& subs = m.sublattices;
  auto equivalent = [&](const CefSublattice& p, const CefSublattice& q) {
    if (p.ratio != q.ratio || p.count != q.count) return false;
    for (int k = 0; k < p.count; ++k) {
      if (m.constituents[static_cast<std::size_t>(p.first + k)].name !=
          m.constituents[static_cast<std::size_t>(q.first + k)].name) {
        return false;
      }
    }
    return true;
  };
  std::vector<bool> done(subs.size(), false);
  for (std::size_t s = 0; s < subs.size(); ++s) {
    if (done[s]) continue;
    std::vector<std::size_t> set;
    for (std::size_t t = s; t < subs.size(); ++t) {
      if (!done[t] && equivalent(subs[s], subs[t])) {
        set.push_back(t);
        done[t] = true;
      }
    }
    if (set.size() < 2) continue;
    std::vector<std::vector<double>> slices;
    for (std::size_t t : set) {
      const auto first = y.begin() + subs[t].first;
      slices.emplace_back(first, first + subs[t].count);
    }
    std::sort(slices.begin(), slices.end());
    for (std::size_t k = 0; k < set.size(); ++k) {
      std::copy(slices[k].begin(), slices[k].end(), out.begin() + subs[set[k]].first);
    }
  }
  return out;
}

}  // namespace

// Where the lowest branch changes between two survey compositions, the
// branch that is lowest on the left, carried to the right, does not descend
// to the right's lowest minimum and lies above it.  The crossing is then
// bisected, each side's branch carried along, to adjacent doubles.  A
// branch that merges into the other on the way (a second-order transition,
// where G stays smooth to its slope) is no crossing.
std::vector<double> cef_branch_crossings(const CefAtTemperature& phase) {
  std::vector<double> out;
  const CefModel& m = phase.model();
  const CefSurvey& survey = phase.survey();
  const int cells = CefSurvey::CELLS;
  // Branches are told apart by their site fractions up to the order of
  // equivalent sublattices: the two variants of an ordered arrangement (A on
  // the first sublattice or on the second) are one branch.
  auto distance = [&m](const std::vector<double>& a, const std::vector<double>& b) {
    return largest_difference(equivalent_sublattices_sorted(m, a), equivalent_sublattices_sorted(m, b));
  };
  auto same = [&](const std::vector<double>& a, const std::vector<double>& b) {
    return distance(a, b) < SAME_MINIMUM;
  };
  // y carried to x and descended; false when that fails.
  auto follow = [&](std::vector<double>& y, double x, double& f) {
    bool minimum = false;
    return to_plane(m, x, 1.0 - x, y) && cef_descend_from(phase, x, 1.0 - x, y, f, &minimum) && minimum;
  };
  for (int j = 1; j + 1 <= cells - 1; ++j) {
    const std::vector<std::vector<double>>& left = survey.minima[static_cast<std::size_t>(j - 1)];
    const std::vector<std::vector<double>>& right = survey.minima[static_cast<std::size_t>(j)];
    if (left.empty() || right.empty() || (left.size() < 2 && right.size() < 2)) continue;
    double lo = j / static_cast<double>(cells), hi = (j + 1) / static_cast<double>(cells);
    std::vector<double> a = left.front(), b = right.front();
    const double tie = 1e-9;
    // The left's lowest carried right lies above the right's lowest, or the
    // right's carried left above the left's: the lowest branch changed.
    // (A branch that merges into the other comes out the same and is no
    // crossing; two minima of equal energy, such as the two variants of an
    // ordered arrangement, are none either.)
    auto changed = [&](const std::vector<double>& from, const std::vector<double>& to, double x) {
      std::vector<double> carried = from, here = to;
      double f_carried = 0, f_here = 0;
      return follow(carried, x, f_carried) && !same(carried, to) && follow(here, x, f_here) &&
             f_carried > f_here + tie * (std::fabs(f_here) + 1.0);
    };
    // Where neither branch reaches the other survey point (the ordered one
    // ends and the disordered one begins within the cell) the carried minima
    // tell nothing: the branches may still overlap inside the cell and cross
    // there, or one may merge into the other.  Only two distinct minima seen
    // at one composition make it a crossing.
    const bool overlap_unseen = !changed(a, b, hi) && !changed(b, a, lo);
    if (overlap_unseen && left.size() == right.size()) continue;
    // Which branch a minimum found on the way belongs to: an ordered and a
    // disordered one by whether it is ordered (nearness fails there: both
    // change much across a cell), others by which end it lies nearer.
    const bool a_is_ordered = cef_ordered(m, a, ORDER_TOLERANCE);
    const bool by_order = a_is_ordered != cef_ordered(m, b, ORDER_TOLERANCE);
    auto a_branch = [&](const std::vector<double>& y) {
      return by_order ? cef_ordered(m, y, ORDER_TOLERANCE) == a_is_ordered : distance(y, a) < distance(y, b);
    };
    bool crossing = !overlap_unseen, two_seen = false;
    for (int step = 0; step < 80; ++step) {
      const double mid = lo + 0.5 * (hi - lo);
      if (!(mid > lo && mid < hi)) break;
      std::vector<double> a_mid = a, b_mid = b;
      double f_a = 0, f_b = 0;
      const bool a_found = follow(a_mid, mid, f_a), b_found = follow(b_mid, mid, f_b);
      if (a_found != b_found) {
        // One branch is no minimum at mid (its start descends to none): the
        // crossing, if any, is on the other's far side.
        if (a_found) {
          lo = mid;
          a = std::move(a_mid);
        } else {
          hi = mid;
          b = std::move(b_mid);
        }
        continue;
      }
      if (!a_found) {  // nor b: neither branch is a minimum at mid
        crossing = two_seen = false;
        break;
      }
      const bool one_minimum = same(a_mid, b_mid);
      if (!one_minimum && std::fabs(f_a - f_b) > tie * (std::fabs(f_b) + 1.0)) two_seen = true;
      if (one_minimum) {
        // One branch ends before mid: the one that survives is the lowest there.
        f_a = a_branch(a_mid) ? f_b - 1.0 : f_b + 1.0;
      }
      if (f_a <= f_b) {
        lo = mid;
        a = std::move(a_mid);
      } else {
        hi = mid;
        b = std::move(b_mid);
      }
    }
    if (crossing || two_seen) out.push_back(lo + 0.5 * (hi - lo));
  }
  return out;
}

}  // namespace alloy::calphad::detail
