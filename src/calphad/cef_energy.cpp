// The Gibbs energy of a sublattice phase at given site fractions, with its
// gradient and Hessian, and the chemical potentials from its derivatives.
#include <cmath>
#include <limits>

#include "calphad/binary_system.hpp"
#include "calphad/cef.hpp"
#include "calphad/phase_model.hpp"
#include "calphad/temperatures.hpp"

namespace alloy::calphad::detail {

namespace {


std::vector<double> evaluate_terms(const PhaseModel& m, const std::vector<CefTerm>& terms, double t,
                                   const std::vector<double>& functions) {
  std::vector<double> out;
  out.reserve(terms.size());
  for (const CefTerm& term : terms) {
    const tdb::Range* r = range_at(m.terms[static_cast<std::size_t>(term.term)].body, t);
    out.push_back(r == nullptr ? NOT_A_NUMBER : tdb::evaluate(r->expression, t, functions.data()));
  }
  return out;
}

}  // namespace

CefAtTemperature::CefAtTemperature(const PhaseModel& model, double t, const std::vector<double>& functions)
    : model_(model.cef.get()), t_(t), rt_(GAS_CONSTANT * t) {
  g_ = evaluate_terms(model, model_->g, t, functions);
  for (std::size_t i = 0; i < g_.size(); ++i) {
    if (model_->g[i].stand_in_sites > 0) g_[i] = g_[i] + model_->g[i].stand_in_sites * stand_in_energy(rt_);
  }
  for (const CefConstituent& c : model_->constituents) {
    atoms_gradient_.push_back(model_->sublattices[static_cast<std::size_t>(c.sublattice)].ratio *
                              (c.atoms_a + c.atoms_b));
  }
  const CefDisorderedPart& part = model_->disordered;
  if (model_->partitioned) part_g_ = evaluate_terms(model, part.g, t, functions);
  const bool magnetic_terms = !(model_->tc.empty() && model_->beta.empty()) ||
                              (model_->partitioned && !(part.tc.empty() && part.beta.empty()));
  if (model.magnetic && magnetic_terms) {
    magnetic_ = true;
    magnetic_constants_ = model.magnetic_constants;
    tc_ = evaluate_terms(model, model_->tc, t, functions);
    beta_ = evaluate_terms(model, model_->beta, t, functions);
    if (model_->partitioned) {
      part_tc_ = evaluate_terms(model, part.tc, t, functions);
      part_beta_ = evaluate_terms(model, part.beta, t, functions);
    }
  }
}

namespace {

// z = the map applied to y (z of `size` entries).
void apply_map(const std::vector<CefMapEntry>& map, const std::vector<double>& y, std::size_t size,
               std::vector<double>& z) {
  z.assign(size, 0.0);
  for (const CefMapEntry& e : map) {
    z[static_cast<std::size_t>(e.to)] += e.weight * y[static_cast<std::size_t>(e.from)];
  }
}

// out += sign * f(z(y)) with the chain rule through the linear map z(y).
void add_through_map(const CefValue& f, const std::vector<CefMapEntry>& map, double sign, CefValue& out) {
  const std::size_t n = out.d1.size(), m = f.d1.size();
  out.v += sign * f.v;
  for (const CefMapEntry& e : map) {
    const std::size_t i = static_cast<std::size_t>(e.from), a = static_cast<std::size_t>(e.to);
    out.d1[i] += sign * e.weight * f.d1[a];
    for (const CefMapEntry& e2 : map) {
      const std::size_t j = static_cast<std::size_t>(e2.from), b = static_cast<std::size_t>(e2.to);
      out.d2[i * n + j] += sign * e.weight * e2.weight * f.d2[a * m + b];
    }
  }
}

}  // namespace

void CefAtTemperature::add_disordered_part(const std::vector<CefTerm>& own,
                                           const std::vector<double>& own_coefficients,
                                           const std::vector<CefTerm>& part,
                                           const std::vector<double>& part_coefficients,
                                           const std::vector<double>& y, CefValue& out) const {
  const CefDisorderedPart& d = model_->disordered;
  thread_local std::vector<double> z;
  thread_local CefValue f;
  if (!part.empty()) {
    apply_map(d.to_disordered, y, d.size, z);
    expand(part, part_coefficients, z, f);
    add_through_map(f, d.to_disordered, d.scale, out);
  }
  if (!d.subtract || own.empty()) return;
  apply_map(d.to_average, y, y.size(), z);
  expand(own, own_coefficients, z, f);
  add_through_map(f, d.to_average, -1.0, out);
}

// sum_t c_t * prod y_f * (y_p - y_q)^n with its derivatives.
void CefAtTemperature::expand(const std::vector<CefTerm>& terms, const std::vector<double>& coefficients,
                              const std::vector<double>& y, CefValue& out) const {
  const std::size_t n = y.size();
  out.reset(n);
  for (std::size_t t = 0; t < terms.size(); ++t) {
    const CefTerm& term = terms[t];
    const std::vector<int>& f = term.factors;
    const std::size_t m = f.size();
    // The product, and the products leaving out one and two factors.
    double product = 1;
    for (int i : f) product *= y[static_cast<std::size_t>(i)];
    double power = 1, power1 = 0, power2 = 0;  // d^n and its derivatives in d
    if (term.order > 0) {
      const double d = y[static_cast<std::size_t>(term.p)] - y[static_cast<std::size_t>(term.q)];
      power = tdb::integer_power(d, term.order);
      power1 = term.order * tdb::integer_power(d, term.order - 1);
      power2 = term.order > 1 ? term.order * (term.order - 1) * tdb::integer_power(d, term.order - 2) : 0.0;
    }
    const double c = coefficients[t];
    out.v += c * product * power;
    thread_local std::vector<double> without;
    without.assign(m, 1.0);
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < m; ++b) {
        if (b != a) without[a] *= y[static_cast<std::size_t>(f[b])];
      }
    }
    for (std::size_t a = 0; a < m; ++a) {
      const std::size_t i = static_cast<std::size_t>(f[a]);
      out.d1[i] += c * without[a] * power;
      for (std::size_t b = a + 1; b < m; ++b) {
        const std::size_t j = static_cast<std::size_t>(f[b]);
        double both = 1;
        for (std::size_t k = 0; k < m; ++k) {
          if (k != a && k != b) both *= y[static_cast<std::size_t>(f[k])];
        }
        out.d2[i * n + j] += c * both * power;
        out.d2[j * n + i] += c * both * power;
      }
    }
    if (term.order > 0) {
      const std::size_t p = static_cast<std::size_t>(term.p), q = static_cast<std::size_t>(term.q);
      // d(power)/dy = power1 * (e_p - e_q); the cross terms with the product.
      out.d1[p] += c * product * power1;
      out.d1[q] -= c * product * power1;
      for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = static_cast<std::size_t>(f[a]);
        const double cross = c * without[a] * power1;
        out.d2[i * n + p] += cross;
        out.d2[p * n + i] += cross;
        out.d2[i * n + q] -= cross;
        out.d2[q * n + i] -= cross;
      }
      const double curvature = c * product * power2;
      out.d2[p * n + p] += curvature;
      out.d2[q * n + q] += curvature;
      out.d2[p * n + q] -= curvature;
      out.d2[q * n + p] -= curvature;
    }
  }
}

void CefAtTemperature::gibbs(const std::vector<double>& y, CefValue& out) const {
  const std::size_t n = y.size();
  expand(model_->g, g_, y, out);
  const CefDisorderedPart& part = model_->disordered;
  if (model_->partitioned) add_disordered_part(model_->g, g_, part.g, part_g_, y, out);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(y[i] > 0)) continue;
    const double a = model_->sublattices[static_cast<std::size_t>(model_->constituents[i].sublattice)].ratio;
    const double ln_y = std::log(y[i]);
    out.v += rt_ * a * (y[i] * ln_y);
    out.d1[i] += rt_ * a * (ln_y + 1.0);
    out.d2[i * n + i] += rt_ * a / y[i];
  }
  if (!magnetic_) return;
  thread_local CefValue tc, beta;
  expand(model_->tc, tc_, y, tc);
  expand(model_->beta, beta_, y, beta);
  if (model_->partitioned) {
    add_disordered_part(model_->tc, tc_, part.tc, part_tc_, y, tc);
    add_disordered_part(model_->beta, beta_, part.beta, part_beta_, y, beta);
  }
  // The partial derivatives of G_mag in T_C and beta, from its derivatives
  // along three paths: T_C alone, beta alone, both.
  const Value3 along_t = ihj_energy(t_, rt_, {tc.v, 1, 0}, {beta.v, 0, 0}, magnetic_constants_);
  const Value3 along_b = ihj_energy(t_, rt_, {tc.v, 0, 0}, {beta.v, 1, 0}, magnetic_constants_);
  const Value3 along_both = ihj_energy(t_, rt_, {tc.v, 1, 0}, {beta.v, 1, 0}, magnetic_constants_);
  const double h_t = along_t.d1, h_b = along_b.d1;
  const double h_tt = along_t.d2, h_bb = along_b.d2;
  const double h_tb = 0.5 * (along_both.d2 - h_tt - h_bb);
  out.v += along_t.v;
  for (std::size_t i = 0; i < n; ++i) {
    out.d1[i] += h_t * tc.d1[i] + h_b * beta.d1[i];
    for (std::size_t j = 0; j < n; ++j) {
      out.d2[i * n + j] += h_tt * tc.d1[i] * tc.d1[j] + h_tb * (tc.d1[i] * beta.d1[j] + beta.d1[i] * tc.d1[j]) +
                           h_bb * beta.d1[i] * beta.d1[j] + h_t * tc.d2[i * n + j] + h_b * beta.d2[i * n + j];
    }
  }
}

double CefAtTemperature::atoms(const std::vector<double>& y) const {
  double sum = 0;
  for (const CefSublattice& s : model_->sublattices) {
    double on = 0;
    for (int i = s.first; i < s.first + s.count; ++i) {
      const CefConstituent& c = model_->constituents[static_cast<std::size_t>(i)];
      on += y[static_cast<std::size_t>(i)] * (c.atoms_a + c.atoms_b);
    }
    sum += s.ratio * on;
  }
  return sum;
}

double CefAtTemperature::atoms_b(const std::vector<double>& y) const {
  double sum = 0;
  for (const CefSublattice& s : model_->sublattices) {
    double on = 0;
    for (int i = s.first; i < s.first + s.count; ++i) {
      on += y[static_cast<std::size_t>(i)] * model_->constituents[static_cast<std::size_t>(i)].atoms_b;
    }
    sum += s.ratio * on;
  }
  return sum;
}

// F = G/N: grad F = (grad G - F grad N)/N, and as N is linear in y,
// hess F = (hess G - grad F grad N^T - grad N grad F^T)/N.
void CefAtTemperature::gibbs_per_atom(const std::vector<double>& y, CefValue& out) const {
  const std::size_t n = y.size();
  gibbs(y, out);
  const double atoms_now = atoms(y);
  const std::vector<double>& grad_n = atoms_gradient_;
  out.v = out.v / atoms_now;
  for (std::size_t i = 0; i < n; ++i) out.d1[i] = (out.d1[i] - out.v * grad_n[i]) / atoms_now;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      out.d2[i * n + j] = (out.d2[i * n + j] - out.d1[i] * grad_n[j] - grad_n[i] * out.d1[j]) / atoms_now;
    }
  }
}

// The potential of an end member e (per formula unit) is
//   mu_e = G + sum_i (delta(i in e) - y_i) dG/dy_i,
// and equals atoms_a(e) mu_A + atoms_b(e) mu_B.  Two end members of
// different compositions, every constituent present, give mu_A and mu_B;
// the pair with the best-conditioned equations is taken.
bool CefAtTemperature::potentials(const std::vector<double>& y, double& mu_a, double& mu_b) const {
  const std::size_t n = y.size();
  CefValue g;
  gibbs(y, g);
  double base = g.v;
  for (std::size_t i = 0; i < n; ++i) {
    if (y[i] > 0) base -= y[i] * g.d1[i];
  }
  struct Known {
    double na, nb, mu;
  };
  std::vector<Known> known;
  for (const std::vector<int>& e : model_->end_members) {
    double mu = base, na = 0, nb = 0;
    bool present = true;
    for (std::size_t s = 0; s < e.size(); ++s) {
      const std::size_t i = static_cast<std::size_t>(e[s]);
      if (!(y[i] > 0)) present = false;
      mu += g.d1[i];
      const double ratio = model_->sublattices[s].ratio;
      na += ratio * model_->constituents[i].atoms_a;
      nb += ratio * model_->constituents[i].atoms_b;
    }
    if (present && na + nb > 0) known.push_back({na, nb, mu});
  }
  double best = 0;
  for (std::size_t i = 0; i < known.size(); ++i) {
    for (std::size_t j = i + 1; j < known.size(); ++j) {
      const Known& p = known[i];
      const Known& q = known[j];
      const double det = p.na * q.nb - p.nb * q.na;
      const double scale = (p.na + p.nb) * (q.na + q.nb);
      if (std::fabs(det) / scale <= best) continue;
      best = std::fabs(det) / scale;
      mu_a = (p.mu * q.nb - q.mu * p.nb) / det;
      mu_b = (p.na * q.mu - q.na * p.mu) / det;
    }
  }
  return best > 0;
}

}  // namespace alloy::calphad::detail
