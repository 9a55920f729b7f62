// The phase fields of a diagram as areas of the T-X plane.
//
// At each temperature the fields lie side by side from X = 0 to X = 1: a
// single-phase field, a two-phase field (a tie-line's width), the next
// single-phase field, and so on; a compound's field has no width and is
// drawn as a vertical line instead.  A field of one temperature continues
// one of the next temperature when both are of the same phases in the same
// order and their ranges of X overlap.  A run of temperatures where a field
// continues one to one is a piece: a polygon up its left edge and down its
// right edge.  Pieces joined where fields merge or split (the two
// single-phase fields beside a miscibility gap meeting above its critical
// point) are one field, named once.
//
// Between two temperatures the events say where the edges run: an edge
// whose field ends there, or whose neighbouring field changes there, runs
// to the event's point of its phase (the nearest one), so that a two-phase
// field ends exactly on its three-phase line, a gap's two edges meet at the
// critical point and a field opening at a pure element starts from it.
// Nothing closes a field at the first or the last temperature mapped.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "report/picture_data.hpp"

namespace alloy::diagram {

struct PlanePoint {
  double x = 0.0;  // X(B)
  double t = 0.0;  // K
};
using PlaneLine = std::vector<PlanePoint>;

// The kind of a field, for its colour: the same for alpha+beta and
// beta+alpha.  {0, p, p} for the single-phase field of p, {1, p, q} with
// p <= q for a two-phase field (p == q for a miscibility gap), {2, p, p} for
// the field of p's ordered and disordered states.
using FieldKind = std::array<std::size_t, 3>;

// The name of a kind of field: "alpha", "alpha + beta", "alpha' + alpha''",
// "FCC_L12 + FCC_A1" (the ordered state first).
std::string field_kind_name(const report::DiagramData& data, const FieldKind& kind);

struct FieldPiece {
  std::size_t field = 0;  // index into FieldGeometry::fields
  PlaneLine left;         // the left edge from bottom to top
  PlaneLine right;        // the right edge from bottom to top
  // The rows of the piece with the field's range of X at each, for placing
  // its name.
  std::vector<double> t;
  std::vector<double> lo;
  std::vector<double> hi;
};

struct PhaseField {
  bool two_phase = false;
  std::size_t left_phase = 0;
  std::size_t right_phase = 0;  // equal to left_phase for a single-phase field
  FieldKind kind{};
  // "alpha", "alpha + beta", "alpha' + alpha''" for a gap, "FCC_A1 +
  // FCC_L12" for a phase's own field of its disordered and ordered states
  // (in the order of composition).
  std::string name;
  std::vector<std::size_t> pieces;
};

struct InvariantLine {
  std::string name;  // "eutectic", or nothing
  double t = 0.0;
  double left = 0.0;  // the line's ends, X(B)
  double right = 0.0;
};

struct CriticalPoint {
  PlanePoint point;
  std::size_t phase = 0;
};

struct CompoundLine {
  std::size_t phase = 0;
  double x = 0.0;
  double bottom = 0.0;  // K
  double top = 0.0;
};

struct FieldGeometry {
  std::vector<PhaseField> fields;
  std::vector<FieldPiece> pieces;
  // The phase boundaries as lines: the edges of the two-phase pieces, a
  // gap's two edges as one line through its critical point.
  std::vector<PlaneLine> boundaries;
  std::vector<InvariantLine> invariants;
  std::vector<CriticalPoint> critical_points;
  std::vector<CriticalPoint> congruent_points;  // where a field closes at one composition
  std::vector<CompoundLine> compounds;
  double lowest = 0.0;  // the first and last temperatures mapped
  double highest = 0.0;
};

FieldGeometry field_geometry(const report::DiagramData& data);

// The polygon of a piece: up the left edge, down the right edge.
PlaneLine piece_polygon(const FieldPiece& piece);

}  // namespace alloy::diagram
