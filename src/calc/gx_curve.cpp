#include "calc/gx_curve.hpp"

#include "calc/format.hpp"

namespace alloy {

void write_gx_curve(TableFile& out, const ModelParameters& parameters, double t) {
  std::string text = "X(B)\tG(alpha)\tG(beta)\t(T=";
  append_fixed(text, t, 0);
  text += "K)\n---------------------------------------------------\n";
  for_each_grid_composition([&](double x) {
    append_fixed(text, x, 3);
    text += '\t';
    append_fixed(text, gibbs_energy(parameters, Phase::alpha, x, t), 6);
    text += '\t';
    append_fixed(text, gibbs_energy(parameters, Phase::beta, x, t), 6);
    text += '\n';
  });
  out.write(text);
}

}  // namespace alloy
