// A phase's Gibbs energy: the temperature-dependent terms evaluated once per
// temperature (BinaryPhase::at_temperature), then G and its derivatives in
// X(B) at that temperature (PhaseAtTemperature::at).
#include <algorithm>
#include <cmath>
#include <limits>

#include "calphad/binary_system.hpp"
#include "calphad/cef.hpp"
#include "calphad/phase_model.hpp"
#include "calphad/temperatures.hpp"

namespace alloy::calphad {

namespace {

using detail::Expansion;
using detail::Interaction;
using detail::PhaseModel;
using detail::Term;
using detail::format_number;
using detail::range_at;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

double evaluate_at(const tdb::Piecewise& body, double t, const double* functions) {
  const tdb::Range* r = range_at(body, t);
  return r == nullptr ? NOT_A_NUMBER : tdb::evaluate(r->expression, t, functions);
}

// The value of an expansion's terms at one temperature.
struct Evaluated {
  double a = 0, b = 0, compound = 0;
  std::vector<double> rk;
};

Evaluated evaluate_expansion(const PhaseModel& m, const Expansion& e, double t, const std::vector<double>& f) {
  Evaluated out;
  auto term = [&](int n) { return evaluate_at(m.terms[static_cast<std::size_t>(n)].body, t, f.data()); };
  if (e.a >= 0) out.a = term(e.a);
  if (e.b >= 0) out.b = term(e.b);
  if (e.compound >= 0) out.compound = term(e.compound);
  for (const Interaction& i : e.interactions) {
    if (out.rk.size() <= static_cast<std::size_t>(i.order)) out.rk.resize(static_cast<std::size_t>(i.order) + 1, 0.0);
    out.rk[static_cast<std::size_t>(i.order)] = i.sign * term(i.term);
  }
  return out;
}

// y*a + x*b + x*y*sum_n rk[n]*(y - x)^n with its derivatives in x.
Value3 expand(double x, double y, double a, double b, const std::vector<double>& rk) {
  const double d = y - x;
  double s0 = 0, s1 = 0, s2 = 0;  // S, S', S''/2 by Horner
  for (std::size_t k = rk.size(); k-- > 0;) {
    s2 = s2 * d + s1;
    s1 = s1 * d + s0;
    s0 = s0 * d + rk[k];
  }
  const double xy = x * y;
  Value3 v;
  v.v = y * a + x * b + xy * s0;
  v.d1 = b - a + (d * s0 - 2.0 * xy * s1);
  v.d2 = -2.0 * s0 - 4.0 * d * s1 + 8.0 * xy * s2;
  return v;
}

// The coefficients, lowest power first, of y*a + x*b + x*y*sum_n rk[n]*(y - x)^n - c
// in powers of x (y = 1 - x).
std::vector<double> power_form(double a, double b, const std::vector<double>& rk, double c) {
  std::vector<double> p{a - c, b - a};
  std::vector<double> d_power{1.0};  // (1 - 2x)^n
  for (double l : rk) {
    // x*y*(1 - 2x)^n = (x - x^2)*(1 - 2x)^n
    if (p.size() < d_power.size() + 2) p.resize(d_power.size() + 2, 0.0);
    for (std::size_t k = 0; k < d_power.size(); ++k) {
      p[k + 1] = p[k + 1] + l * d_power[k];
      p[k + 2] = p[k + 2] - l * d_power[k];
    }
    std::vector<double> next(d_power.size() + 1, 0.0);
    for (std::size_t k = 0; k < d_power.size(); ++k) {
      next[k] = next[k] + d_power[k];
      next[k + 1] = next[k + 1] - 2.0 * d_power[k];
    }
    d_power = std::move(next);
  }
  while (p.size() > 1 && p.back() == 0.0) p.pop_back();
  return p;
}

double horner(const std::vector<double>& p, double x) {
  double v = 0.0;
  for (std::size_t k = p.size(); k-- > 0;) v = v * x + p[k];
  return v;
}

// The roots of the polynomial p in (lo, hi), ascending: the roots of its
// derivative cut the interval into stretches where p is monotone, and each
// stretch whose ends differ in sign holds one root, bisected to adjacent
// doubles (a root exactly at a turning point is taken as it is).
void roots_between(const std::vector<double>& p, double lo, double hi, std::vector<double>& out) {
  if (p.size() <= 1) return;
  std::vector<double> derivative;
  for (std::size_t k = 1; k < p.size(); ++k) derivative.push_back(static_cast<double>(k) * p[k]);
  std::vector<double> ends{lo};
  roots_between(derivative, lo, hi, ends);
  ends.push_back(hi);
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
    double a = ends[i], b = ends[i + 1];
    const double fa = horner(p, a), fb = horner(p, b);
    if (fa == 0.0 && i > 0) out.push_back(a);
    if (!((fa < 0.0 && fb > 0.0) || (fa > 0.0 && fb < 0.0))) continue;
    for (;;) {
      const double m = a + 0.5 * (b - a);
      if (!(m > a && m < b)) break;
      const double fm = horner(p, m);
      if (fm == 0.0) {
        a = b = m;
        break;
      }
      ((fm < 0.0) == (fa < 0.0) ? a : b) = m;
    }
    out.push_back(a);
  }
}

}  // namespace

namespace detail {

std::vector<double> evaluate_functions(const PhaseModel& m, double t) {
  std::vector<double> f(m.functions.size(), 0.0);
  for (std::size_t i = 0; i < m.functions.size(); ++i) f[i] = evaluate_at(m.functions[i].body, t, f.data());
  return f;
}

}  // namespace detail

std::vector<double> PhaseAtTemperature::knots() const {
  std::vector<double> out;
  if (cef_) return detail::cef_branch_crossings(*cef_);
  if (compound_ || !has_magnetic_model_) return out;
  // T_C/afm = T on the antiferromagnetic branch (T_C < 0).
  const double tc_levels[] = {t_, t_ * magnetic_.afm, 0.0};
  for (double level : tc_levels) roots_between(power_form(tc_a_, tc_b_, tc_rk_, level), 0.0, 1.0, out);
  roots_between(power_form(beta_a_, beta_b_, beta_rk_, 0.0), 0.0, 1.0, out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

BinaryPhase::BinaryPhase(std::shared_ptr<const detail::PhaseModel> model) : model_(std::move(model)) {
  if (model_->cef) surveys_ = std::make_shared<detail::CefSurveyCache>();
}

const std::string& BinaryPhase::name() const { return model_->name; }
bool BinaryPhase::is_compound() const { return model_->compound; }
double BinaryPhase::compound_x() const { return model_->compound_x; }
std::pair<double, double> BinaryPhase::composition_range() const {
  if (model_->cef) return {model_->cef->x_low, model_->cef->x_high};
  return {0.0, 1.0};
}

const std::string& BinaryPhase::disordered_name() const {
  static const std::string none;
  const detail::CefModel* cef = model_->cef.get();
  return cef != nullptr && cef->partitioned && cef->disordered.subtract ? cef->disordered.name : none;
}

std::pair<double, double> BinaryPhase::temperature_range() const { return {model_->t_low, model_->t_high}; }

bool BinaryPhase::covers(double t, std::string& error) const {
  const PhaseModel& m = *model_;
  std::vector<char> needed(m.functions.size(), 0);
  auto mark = [&](const tdb::Range& r) {
    for (const tdb::Instruction& in : r.expression.code) {
      if (in.op == tdb::Op::function) needed[static_cast<std::size_t>(in.index)] = 1;
    }
  };
  // Marks the functions the range of `body` at t needs; false with the message
  // when no range holds t.
  auto check = [&](const tdb::Piecewise& body, const char* kind, const std::string& name) {
    const tdb::Range* r = range_at(body, t);
    if (r == nullptr) {
      error = "phase " + m.name + ": " + kind + " " + name + " is defined from " + format_number(body.low) + " K to " +
              format_number(body.ranges.back().high) + " K, not at " + format_number(t) + " K";
      return false;
    }
    mark(*r);
    return true;
  };
  for (const Term& term : m.terms) {
    if (!check(term.body, "parameter", term.designator)) return false;
  }
  for (std::size_t i = m.functions.size(); i-- > 0;) {
    if (needed[i] && !check(m.functions[i].body, "function", m.functions[i].name)) return false;
  }
  return true;
}

PhaseAtTemperature BinaryPhase::at_temperature(double t) const {
  const PhaseModel& m = *model_;
  const std::vector<double> f = detail::evaluate_functions(m, t);

  PhaseAtTemperature p;
  p.t_ = t;
  p.compound_ = m.compound;
  p.atoms_ = m.atoms;
  if (m.cef) {
    p.cef_ = std::make_shared<const detail::CefAtTemperature>(m, t, f, surveys_);
    return p;
  }
  const double rt = GAS_CONSTANT * t;
  const Evaluated g = evaluate_expansion(m, m.g, t, f);
  if (m.magnetic) {
    const Evaluated tc = evaluate_expansion(m, m.tc, t, f);
    const Evaluated beta = evaluate_expansion(m, m.beta, t, f);
    p.has_magnetic_model_ = true;
    p.magnetic_ = m.magnetic_constants;
    if (m.compound) {
      p.tc_a_ = tc.compound;
      p.beta_a_ = beta.compound;
    } else {
      p.tc_a_ = tc.a;
      p.tc_b_ = tc.b;
      p.beta_a_ = beta.a;
      p.beta_b_ = beta.b;
      p.tc_rk_ = tc.rk;
      p.beta_rk_ = beta.rk;
    }
  }
  if (m.compound) {
    p.compound_x_ = m.compound_x;
    double g_total = g.compound;
    if (m.magnetic) {
      const Value3 mag = ihj_energy(t, rt, {p.tc_a_, 0, 0}, {p.beta_a_, 0, 0}, m.magnetic_constants);
      g_total = g_total + mag.v;
    }
    p.compound_g_ = g_total / m.atoms;
    return p;
  }
  SolutionTerms& s = p.terms_;
  s.g_a = g.a / m.atoms;
  s.g_b = g.b / m.atoms;
  s.rt = rt;
  s.rk = g.rk;
  for (double& l : s.rk) l = l / m.atoms;
  s.magnetic = m.magnetic && !(m.tc.empty() && m.beta.empty());
  p.has_magnetic_model_ = s.magnetic;
  return p;
}

GibbsPoint PhaseAtTemperature::at(double x, double y) const {
  if (cef_) {
    const detail::CefMinimum m = detail::cef_minimum(*cef_, x, y);
    return {m.g, m.dg, m.d2g};
  }
  const SolutionTerms& s = terms_;
  const double ln_x = std::log(x), ln_y = std::log(y);
  const double x_ln_x = x > 0 ? x * ln_x : 0.0;
  const double y_ln_y = y > 0 ? y * ln_y : 0.0;
  const Value3 e = expand(x, y, s.g_a, s.g_b, s.rk);
  GibbsPoint p;
  p.g = e.v + s.rt * (x_ln_x + y_ln_y);
  p.dg = e.d1 + s.rt * (ln_x - ln_y);
  p.d2g = e.d2 + s.rt * (1.0 / x + 1.0 / y);
  if (has_magnetic_model_) {
    const Value3 tc = expand(x, y, tc_a_, tc_b_, tc_rk_);
    const Value3 beta = expand(x, y, beta_a_, beta_b_, beta_rk_);
    const Value3 mag = ihj_energy(t_, s.rt, tc, beta, magnetic_);
    p.g = p.g + mag.v / atoms_;
    p.dg = p.dg + mag.d1 / atoms_;
    p.d2g = p.d2g + mag.d2 / atoms_;
  }
  return p;
}

std::vector<double> PhaseAtTemperature::site_fractions(double x, double y) const {
  if (!cef_) return {};
  return detail::cef_minimum(*cef_, x, y).y;
}

bool PhaseAtTemperature::ordered(double x, double y) const {
  if (!cef_ || !cef_->model().partitioned || !cef_->model().disordered.subtract) return false;
  return detail::cef_ordered(cef_->model(), site_fractions(x, y), ORDER_TOLERANCE);
}

// A sublattice phase's potentials come from the partial derivatives of G
// at its internal equilibrium.
ChemicalPotentials PhaseAtTemperature::potentials(double x, double y) const {
  if (cef_) {
    const detail::CefMinimum m = detail::cef_minimum(*cef_, x, y);
    ChemicalPotentials mu{NOT_A_NUMBER, NOT_A_NUMBER};
    if (m.found) cef_->potentials(m.y, mu.mu_a, mu.mu_b);
    return mu;
  }
  const GibbsPoint p = at(x, y);
  return {p.g - x * p.dg, p.g + y * p.dg};
}

}  // namespace alloy::calphad
