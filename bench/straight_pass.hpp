// One Newton pass of the common-tangent solver written out as a single
// straight-line function: the same operations in the same order as the
// program's pass through the model functions and the matrix inversion, so
// that the two give identical bits and their costs can be compared.
#pragma once

#include <cmath>
#include <utility>

#include "model/model.hpp"
#include "solver/common_tangent.hpp"

namespace alloy::bench {

inline bool straight_pass(const ModelParameters& p, double t, double& x1, double& x2) {
  const double R = GAS_CONSTANT;
  const double aA = p.G_alpha_A.g0 + p.G_alpha_A.g1 * t;
  const double aB = p.G_alpha_B.g0 + p.G_alpha_B.g1 * t;
  const double bA = p.G_beta_A.g0 + p.G_beta_A.g1 * t;
  const double bB = p.G_beta_B.g0 + p.G_beta_B.g1 * t;
  const double y1 = 1.0 - x1;
  const double y2 = 1.0 - x2;
  const double rt = R * t;

  const double ga = y1 * aA + x1 * aB + p.L_alpha * y1 * x1 + rt * (x1 * std::log(x1) + y1 * std::log(y1));
  const double dga = aB - aA + p.L_alpha * (1.0 - 2.0 * x1) + rt * std::log(x1 / y1);
  const double d2ga = -2.0 * p.L_alpha + rt / (y1 * x1);
  const double gb = y2 * bA + x2 * bB + p.L_beta * y2 * x2 + rt * (x2 * std::log(x2) + y2 * std::log(y2));
  const double dgb = bB - bA + p.L_beta * (1.0 - 2.0 * x2) + rt * std::log(x2 / y2);
  const double d2gb = -2.0 * p.L_beta + rt / (y2 * x2);

  const double f0 = dga - dgb;
  const double f1 = ((gb - ga) - x2 * dgb) + x1 * dga;
  if (std::fabs(f0) < RESIDUAL_TOLERANCE && std::fabs(f1) < RESIDUAL_TOLERANCE) return true;

  // Gauss-Jordan on [J | I], row by row.
  double m00 = d2ga, m01 = -d2gb, m10 = x1 * d2ga, m11 = -x2 * d2gb;
  double k00 = 1.0, k01 = 0.0, k10 = 0.0, k11 = 1.0;
  double s = std::fabs(m00) > std::fabs(m01) ? m00 : m01;
  m00 = m00 / s, m01 = m01 / s, k00 = k00 / s, k01 = k01 / s;
  s = std::fabs(m10) > std::fabs(m11) ? m10 : m11;
  m10 = m10 / s, m11 = m11 / s, k10 = k10 / s, k11 = k11 / s;
  if (m00 < m10 || std::isnan(m00) || std::isnan(m10)) {
    std::swap(m00, m10), std::swap(m01, m11), std::swap(k00, k10), std::swap(k01, k11);
  }
  if (m00 == 0.0 || std::isnan(m00)) {
    std::swap(m00, m10), std::swap(m01, m11), std::swap(k00, k10), std::swap(k01, k11);
  } else if (!(m10 == 0.0 || std::isnan(m10))) {
    const double f = m00 / m10;
    m10 = m00 - f * m10, m11 = m01 - f * m11, k10 = k00 - f * k10, k11 = k01 - f * k11;
  }
  if (!(m01 == 0.0 || std::isnan(m01))) {
    const double f = m11 / m01;
    m00 = m10 - f * m00, m01 = m11 - f * m01, k00 = k10 - f * k00, k01 = k11 - f * k01;
  }
  s = 1.0 / m00;
  k00 = k00 * s, k01 = k01 * s;
  s = 1.0 / m11;
  k10 = k10 * s, k11 = k11 * s;

  const double n1 = x1 - (k00 * f0 + k01 * f1);
  const double n2 = x2 - (k10 * f0 + k11 * f1);
  x1 = n1;
  x2 = n2;
  return false;
}

}  // namespace alloy::bench
