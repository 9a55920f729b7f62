#include "calc/gx_curve.hpp"

#include <cmath>

namespace alloy {

bool write_gx_curve(std::string& out, const ModelParameters& parameters, double t) {
  bool finite = true;
  out.reserve(out.size() + GX_CURVE_TABLE_BYTES);
  append_gx_curve_head(out, t);
  for_each_grid_composition([&](double x) {
    const double g_alpha = gibbs_energy(parameters, Phase::alpha, x, t);
    const double g_beta = gibbs_energy(parameters, Phase::beta, x, t);
    finite = finite && std::isfinite(g_alpha) && std::isfinite(g_beta);
    append_gx_curve_row(out, x, g_alpha, g_beta);
  });
  return finite;
}

}  // namespace alloy
