// Compositions carried as log-odds u = ln(X/(1-X)): X and 1 - X then keep
// their full relative precision near 0 and near 1, where the thinnest
// two-phase fields lie.
#pragma once

namespace alloy::diagram {

// A composition held by its log-odds, with X, 1 - X and their logarithms
// derived from u without cancellation.
struct Composition {
  double u = 0.0;
  double x = 0.5;     // X
  double y = 0.5;     // 1 - X
  double ln_x = 0.0;  // ln X
  double ln_y = 0.0;  // ln(1 - X)
};

Composition composition_from_log_odds(double u);

}  // namespace alloy::diagram
