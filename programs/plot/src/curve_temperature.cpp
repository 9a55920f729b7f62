#include "curve_temperature.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/model.hpp"

namespace alloy::plot {
namespace {

struct Fit {
  bool ok = false;
  double rt = 0.0;    // R*T
  double error = 0.0; // its standard error
};

// Least squares of g on 1, X, X(1-X) and the ideal entropy term, by
// modified Gram-Schmidt on the columns.
Fit fit_curve(const std::vector<double>& x, const std::vector<double>& g) {
  constexpr int M = 4;
  const std::size_t n = x.size();
  Fit fit;
  if (n <= M || g.size() != n) return fit;
  std::vector<std::vector<double>> q(M, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const double xi = x[i], yi = 1.0 - x[i];
    q[0][i] = 1.0;
    q[1][i] = xi;
    q[2][i] = xi * yi;
    q[3][i] = xi * std::log(xi) + yi * std::log(yi);
  }
  const std::vector<std::vector<double>> a = q;
  double r[M][M] = {};
  for (int k = 0; k < M; ++k) {
    for (int j = 0; j < k; ++j) {
      double d = 0.0;
      for (std::size_t i = 0; i < n; ++i) d += q[j][i] * q[k][i];
      r[j][k] = d;
      for (std::size_t i = 0; i < n; ++i) q[k][i] -= d * q[j][i];
    }
    double norm = 0.0;
    for (std::size_t i = 0; i < n; ++i) norm += q[k][i] * q[k][i];
    norm = std::sqrt(norm);
    if (!(norm > 0.0)) return fit;
    r[k][k] = norm;
    for (std::size_t i = 0; i < n; ++i) q[k][i] /= norm;
  }
  double qg[M];
  for (int k = 0; k < M; ++k) {
    double d = 0.0;
    for (std::size_t i = 0; i < n; ++i) d += q[k][i] * g[i];
    qg[k] = d;
  }
  double c[M];
  for (int k = M - 1; k >= 0; --k) {
    double s = qg[k];
    for (int j = k + 1; j < M; ++j) s -= r[k][j] * c[j];
    c[k] = s / r[k][k];
  }
  double rss = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double f = 0.0;
    for (int k = 0; k < M; ++k) f += c[k] * a[k][i];
    rss += (g[i] - f) * (g[i] - f);
  }
  fit.rt = c[3];
  // The last column's coefficient has the variance sigma^2 / R33^2.
  fit.error = std::sqrt(rss / static_cast<double>(n - M)) / r[3][3];
  fit.ok = std::isfinite(fit.rt) && std::isfinite(fit.error);
  return fit;
}

std::string whole_kelvin(double t) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f K (to the whole kelvin)", t);
  return text;
}

}  // namespace

CurveTemperature curve_temperature(const GxCurves& curves) {
  CurveTemperature result;
  result.text = whole_kelvin(curves.temperature);
  const Fit alpha = fit_curve(curves.x, curves.g_alpha);
  const Fit beta = fit_curve(curves.x, curves.g_beta);
  if (!alpha.ok || !beta.ok) return result;
  const double t_alpha = alpha.rt / GAS_CONSTANT, t_beta = beta.rt / GAS_CONSTANT;
  const double e_alpha = alpha.error / GAS_CONSTANT, e_beta = beta.error / GAS_CONSTANT;
  const double t = e_alpha <= e_beta ? t_alpha : t_beta;
  const double tolerance = 4.0 * std::max(std::min(e_alpha, e_beta), 1e-12 * std::fabs(t));
  if (!(t > 0.0) || std::fabs(t_alpha - t_beta) > 4.0 * (e_alpha + e_beta) + 1e-12 * t) return result;
  // The shortest decimal within the tolerance.
  for (int decimals = 0; decimals <= 12; ++decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, t);
    const double value = std::strtod(text, nullptr);
    if (std::fabs(value - t) > tolerance) continue;
    // It must agree with the header's whole kelvin.
    if (std::fabs(value - curves.temperature) > 0.5 + tolerance) return result;
    result.text = std::string(text) + " K";
    result.from_curves = true;
    return result;
  }
  return result;
}

}  // namespace alloy::plot
