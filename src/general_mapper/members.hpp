// Internal to the mapper: the members of a hull (a solution phase's convex
// pieces, or a compound) and their points of contact with a tangent.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "general_mapper/knot.hpp"

namespace alloy::general_mapper::detail {

// A convex piece of a solution phase: between two concave stretches, or
// between a pure element (its far knot) and a concave stretch.  Its knots are
// its ends and the samples inside, by X; dG/dX increases along them.
struct Piece {
  std::vector<Knot> knots;
  bool pure_a = false;  // the first knot is the far knot next to pure A
  bool pure_b = false;  // the last knot is the far knot next to pure B
};

// A miscibility gap of a phase's own hull: the tie-line from hull piece i to
// hull piece i + 1.
struct Gap {
  Knot left;
  Knot right;
  double slope = 0.0;
  int steps = 0;
  bool refined = false;
};

// One member of the hull: a solution phase with its own convex hull (the
// pieces on it in order and the gaps between them), or a compound.
struct Member {
  std::size_t phase = 0;
  bool compound = false;
  Knot point;                     // a compound's composition and energy (p.g)
  std::vector<Piece> pieces;      // a solution's convex pieces, by X
  std::vector<std::size_t> hull;  // the pieces on the phase's own hull, by X
  std::vector<Gap> gaps;          // gaps[i] joins hull[i] and hull[i + 1]
};

// The point of contact of a convex piece with its tangent of slope mu; beyond
// the slopes of its ends, the end.  `guess`, when inside the bracket, starts
// Newton's method; the point is taken once the step is below `tolerance` in
// log-odds (at 1e-9 the intercept is then wrong by about k 1e-18 / 2).
Knot piece_contact(const PhasesAtTemperature& set, std::size_t phase, const Piece& piece, double mu,
                   double guess, double tolerance);

// The piece of a member's own hull that touches the tangent of slope mu; at
// a gap's slope exactly, the piece left of the gap (side <= 0) or right of it.
const Piece& hull_piece(const Member& m, double mu, int side);

inline constexpr double NO_GUESS = std::numeric_limits<double>::quiet_NaN();

// The point of contact of a member (its own hull's, for a solution).
Knot contact(const PhasesAtTemperature& set, const Member& m, double mu, int side = 0,
             double guess = NO_GUESS, double tolerance = 1e-9);

// Whether one of the member's own gaps has exactly this slope.
bool has_gap_at(const Member& m, double mu);

// Whether a point of contact lies on the piece (by its log-odds).
bool inside_piece(const Piece& piece, const Knot& n);

}  // namespace alloy::general_mapper::detail
