// The Gibbs energy of a sublattice phase at given site fractions, with its
// gradient and Hessian, and the chemical potentials from its derivatives.
#include <algorithm>
#include <cmath>
#include <limits>

#include "calphad/binary_system.hpp"
#include "calphad/cef.hpp"
#include "calphad/phase_model.hpp"
#include "calphad/temperatures.hpp"

namespace alloy::calphad::detail {

namespace {

// The terms with their coefficients at t (the stand-ins' energy added) and
// their factors in one array.
CefFlatTerms flatten(const PhaseModel& m, const std::vector<CefTerm>& terms, double t,
                     const std::vector<double>& functions, double stand_in) {
  CefFlatTerms out;
  out.terms.reserve(terms.size());
  for (const CefTerm& term : terms) {
    const tdb::Range* r = range_at(m.terms[static_cast<std::size_t>(term.term)].body, t);
    CefFlatTerm f;
    f.c = r == nullptr ? NOT_A_NUMBER : tdb::evaluate(r->expression, t, functions.data());
    if (term.stand_in_sites > 0 && stand_in > 0) f.c = f.c + term.stand_in_sites * stand_in;
    f.first = static_cast<int>(out.factors.size());
    f.count = static_cast<int>(term.factors.size());
    f.p = term.p;
    f.q = term.q;
    f.order = term.order;
    out.factors.insert(out.factors.end(), term.factors.begin(), term.factors.end());
    out.widest = std::max(out.widest, f.count);
    out.terms.push_back(f);
  }
  return out;
}

CefFlatMap flatten(const std::vector<CefMapEntry>& map, std::size_t n, std::size_t size, double sign) {
  CefFlatMap out;
  out.size = size;
  out.entries = map;
  for (const CefMapEntry& e : map) out.signed_weights.push_back(sign * e.weight);
  for (const CefMapEntry& e : map) {
    const std::size_t i = static_cast<std::size_t>(e.from), a = static_cast<std::size_t>(e.to);
    for (const CefMapEntry& e2 : map) {
      const std::size_t j = static_cast<std::size_t>(e2.from), b = static_cast<std::size_t>(e2.to);
      out.pairs.push_back({i * n + j, a * size + b, sign * e.weight * e2.weight});
    }
  }
  return out;
}

}  // namespace

CefAtTemperature::CefAtTemperature(const PhaseModel& model, double t, const std::vector<double>& functions,
                                   std::shared_ptr<CefSurveyCache> anchors)
    : phase_(&model), model_(model.cef.get()), anchors_(std::move(anchors)), t_(t), rt_(GAS_CONSTANT * t) {
  const double stand_in = stand_in_energy(rt_);
  g_ = flatten(model, model_->g, t, functions, stand_in);
  const std::size_t n = model_->constituents.size();
  for (const CefConstituent& c : model_->constituents) {
    const double ratio = model_->sublattices[static_cast<std::size_t>(c.sublattice)].ratio;
    atoms_gradient_.push_back(ratio * (c.atoms_a + c.atoms_b));
    entropy_weight_.push_back(rt_ * ratio);
  }
  const CefDisorderedPart& part = model_->disordered;
  if (model_->partitioned) {
    part_g_ = flatten(model, part.g, t, functions, 0.0);
    to_disordered_ = flatten(part.to_disordered, n, part.size, part.scale);
    to_average_ = flatten(part.to_average, n, n, -1.0);
  }
  const bool magnetic_terms = !(model_->tc.empty() && model_->beta.empty()) ||
                              (model_->partitioned && !(part.tc.empty() && part.beta.empty()));
  if (model.magnetic && magnetic_terms) {
    magnetic_ = true;
    magnetic_constants_ = model.magnetic_constants;
    tc_ = flatten(model, model_->tc, t, functions, 0.0);
    beta_ = flatten(model, model_->beta, t, functions, 0.0);
    if (model_->partitioned) {
      part_tc_ = flatten(model, part.tc, t, functions, 0.0);
      part_beta_ = flatten(model, part.beta, t, functions, 0.0);
    }
  }
}

namespace {

// z = the map applied to y.
void apply_map(const CefFlatMap& map, const std::vector<double>& y, std::vector<double>& z) {
  z.assign(map.size, 0.0);
  for (const CefMapEntry& e : map.entries) {
    z[static_cast<std::size_t>(e.to)] += e.weight * y[static_cast<std::size_t>(e.from)];
  }
}

// out += sign * f(z(y)) with the chain rule through the linear map z(y) (the
// sign is in the map's weights).
void add_through_map(const CefValue& f, const CefFlatMap& map, double sign, CefValue& out) {
  out.v += sign * f.v;
  for (std::size_t k = 0; k < map.entries.size(); ++k) {
    const CefMapEntry& e = map.entries[k];
    out.d1[static_cast<std::size_t>(e.from)] += map.signed_weights[k] * f.d1[static_cast<std::size_t>(e.to)];
  }
  double* d2 = out.d2.data();
  const double* f2 = f.d2.data();
  for (const CefFlatMap::Pair& p : map.pairs) d2[p.out] += p.weight * f2[p.in];
}

// Scratch of `count` doubles: on the stack for the usual few factors.
class Scratch {
 public:
  explicit Scratch(int count) {
    if (count > SMALL) {
      heap_.resize(static_cast<std::size_t>(count));
      data_ = heap_.data();
    }
  }
  double* data() { return data_; }

 private:
  static constexpr int SMALL = 32;
  double small_[SMALL];
  double* data_ = small_;
  std::vector<double> heap_;
};

}  // namespace

void CefAtTemperature::add_disordered_part_value(const CefFlatTerms& own, const CefFlatTerms& part,
                                                 const std::vector<double>& y, double& v) const {
  const CefDisorderedPart& d = model_->disordered;
  thread_local std::vector<double> z;
  if (!part.empty()) {
    apply_map(to_disordered_, y, z);
    v += d.scale * expand_value(part, z.data());
  }
  if (!d.subtract || own.empty()) return;
  apply_map(to_average_, y, z);
  v += -1.0 * expand_value(own, z.data());
}

void CefAtTemperature::add_disordered_part(const CefFlatTerms& own, const CefFlatTerms& part,
                                           const std::vector<double>& y, CefValue& out) const {
  const CefDisorderedPart& d = model_->disordered;
  thread_local std::vector<double> z;
  thread_local CefValue f;
  if (!part.empty()) {
    apply_map(to_disordered_, y, z);
    f.reset(z.size());
    expand(part, z.data(), f);
    add_through_map(f, to_disordered_, d.scale, out);
  }
  if (!d.subtract || own.empty()) return;
  apply_map(to_average_, y, z);
  f.reset(z.size());
  expand(own, z.data(), f);
  add_through_map(f, to_average_, -1.0, out);
}

// sum_t c_t * prod y_f * (y_p - y_q)^n.
double CefAtTemperature::expand_value(const CefFlatTerms& terms, const double* y) const {
  double v = 0;
  const int* factors = terms.factors.data();
  for (const CefFlatTerm& term : terms.terms) {
    double product = 1;
    for (int k = term.first; k < term.first + term.count; ++k) product *= y[factors[k]];
    double power = 1;
    if (term.order > 0) power = tdb::integer_power(y[term.p] - y[term.q], term.order);
    v += term.c * product * power;
  }
  return v;
}

// The same with its derivatives, added to out (cleared to the size of y).
void CefAtTemperature::expand(const CefFlatTerms& terms, const double* y, CefValue& out) const {
  const std::size_t n = out.d1.size();
  double* d1 = out.d1.data();
  double* d2 = out.d2.data();
  Scratch scratch(terms.widest);
  double* without = scratch.data();
  for (const CefFlatTerm& term : terms.terms) {
    const int* f = terms.factors.data() + term.first;
    const std::size_t m = static_cast<std::size_t>(term.count);
    // The product, and the products leaving out one and two factors.
    double product = 1;
    for (std::size_t a = 0; a < m; ++a) product *= y[f[a]];
    double power = 1, power1 = 0, power2 = 0;  // d^n and its derivatives in d
    if (term.order > 0) {
      const double d = y[term.p] - y[term.q];
      power = tdb::integer_power(d, term.order);
      power1 = term.order * tdb::integer_power(d, term.order - 1);
      power2 = term.order > 1 ? term.order * (term.order - 1) * tdb::integer_power(d, term.order - 2) : 0.0;
    }
    const double c = term.c;
    out.v += c * product * power;
    for (std::size_t a = 0; a < m; ++a) {
      without[a] = 1.0;
      for (std::size_t b = 0; b < m; ++b) {
        if (b != a) without[a] *= y[f[b]];
      }
    }
    for (std::size_t a = 0; a < m; ++a) {
      const std::size_t i = static_cast<std::size_t>(f[a]);
      d1[i] += c * without[a] * power;
      for (std::size_t b = a + 1; b < m; ++b) {
        const std::size_t j = static_cast<std::size_t>(f[b]);
        double both = 1;
        for (std::size_t k = 0; k < m; ++k) {
          if (k != a && k != b) both *= y[f[k]];
        }
        const double add = c * both * power;
        d2[i * n + j] += add;
        d2[j * n + i] += add;
      }
    }
    if (term.order > 0) {
      const std::size_t p = static_cast<std::size_t>(term.p), q = static_cast<std::size_t>(term.q);
      // d(power)/dy = power1 * (e_p - e_q); the cross terms with the product.
      d1[p] += c * product * power1;
      d1[q] -= c * product * power1;
      for (std::size_t a = 0; a < m; ++a) {
        const std::size_t i = static_cast<std::size_t>(f[a]);
        const double cross = c * without[a] * power1;
        d2[i * n + p] += cross;
        d2[p * n + i] += cross;
        d2[i * n + q] -= cross;
        d2[q * n + i] -= cross;
      }
      const double curvature = c * product * power2;
      d2[p * n + p] += curvature;
      d2[q * n + q] += curvature;
      d2[p * n + q] -= curvature;
      d2[q * n + p] -= curvature;
    }
  }
}

void CefAtTemperature::gibbs(const std::vector<double>& y, CefValue& out) const {
  const std::size_t n = y.size();
  out.reset(n);
  expand(g_, y.data(), out);
  if (model_->partitioned) add_disordered_part(g_, part_g_, y, out);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(y[i] > 0)) continue;
    const double w = entropy_weight_[i];
    const double ln_y = std::log(y[i]);
    out.v += w * (y[i] * ln_y);
    out.d1[i] += w * (ln_y + 1.0);
    out.d2[i * n + i] += w / y[i];
  }
  if (!magnetic_) return;
  thread_local CefValue tc, beta;
  tc.reset(n);
  beta.reset(n);
  expand(tc_, y.data(), tc);
  expand(beta_, y.data(), beta);
  if (model_->partitioned) {
    add_disordered_part(tc_, part_tc_, y, tc);
    add_disordered_part(beta_, part_beta_, y, beta);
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

// gibbs()'s value alone, in the same order of operations.
double CefAtTemperature::gibbs_value(const std::vector<double>& y) const {
  const std::size_t n = y.size();
  double v = expand_value(g_, y.data());
  if (model_->partitioned) add_disordered_part_value(g_, part_g_, y, v);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(y[i] > 0)) continue;
    v += entropy_weight_[i] * (y[i] * std::log(y[i]));
  }
  if (!magnetic_) return v;
  double tc = expand_value(tc_, y.data());
  double beta = expand_value(beta_, y.data());
  if (model_->partitioned) {
    add_disordered_part_value(tc_, part_tc_, y, tc);
    add_disordered_part_value(beta_, part_beta_, y, beta);
  }
  return v + ihj_energy(t_, rt_, {tc, 1, 0}, {beta, 0, 0}, magnetic_constants_).v;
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
double CefAtTemperature::gibbs_per_atom_value(const std::vector<double>& y) const {
  return gibbs_value(y) / atoms(y);
}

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
