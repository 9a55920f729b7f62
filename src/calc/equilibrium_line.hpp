#pragma once

namespace alloy {

// The common tangent at one temperature, Y = a*X + b, from the alpha phase at
// its touching point X1: a = G'alpha(X1) (J/mol per mole fraction), b =
// Galpha(X1) - X1*a (J/mol, the chemical potential of A).
struct EquilibriumLine {
  double a = 0.0;
  double b = 0.0;
};

}  // namespace alloy
