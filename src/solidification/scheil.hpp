// The Scheil-Gulliver solidification path of an alloy: on cooling, the
// solid that forms keeps the composition it formed with (no diffusion in
// the solid) and the liquid stays uniform and at equilibrium with the solid
// forming at its surface.  Step by step: the remaining liquid, of
// composition X_L, is brought to equilibrium at the next temperature; the
// lever rule across its tie-line gives the part of it that solidifies, and
// the liquid's end of the tie-line is the new X_L.  The path ends where the
// remaining liquid solidifies at one temperature: a eutectic (or another
// three-phase equilibrium without liquid below it) reached by X_L.
//
// The liquid is every phase the model marks as liquid.
//
// Nothing here prints; the results are plain records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "general_mapper/hull_map.hpp"
#include "binary_model/binary_model.hpp"

namespace alloy::solidification {

struct ScheilRow {
  double temperature = 0.0;
  double solid_fraction = 0.0;  // of the alloy, solidified so far
  double liquid_x = 0.0;        // X(B) of the remaining liquid
  // The solid forming at this step and its composition; phase is the
  // liquid's own number and solid_x NaN before any solid forms.
  std::size_t solid_phase = 0;
  double solid_x = 0.0;
};

struct ScheilPath {
  double x = 0.0;
  double liquidus = 0.0;         // where the first solid appears, to 1e-5 K
  std::vector<ScheilRow> rows;   // the liquidus, then the steps below it
  // How it ends: at a three-phase equilibrium where the remaining liquid
  // solidifies at once (ended true; end_kind names it when the diagram does,
  // end_phases are the phases formed), or at the lowest temperature asked
  // for with liquid left (ended false).
  bool ended = false;
  double end_temperature = 0.0;
  double end_liquid_x = 0.0;
  double end_fraction = 0.0;  // of the alloy, solidified at the end at once
  EventKind end_kind = EventKind::other;
  bool end_named = false;
  std::vector<std::size_t> end_phases;
  std::string error;  // a refusal, or the mapper's
};

// The path of the alloy x from t_start, where it must be all liquid, down by
// `step` K to t_end at the lowest.
ScheilPath scheil_path(const BinaryModel& model, double x, double t_start, double step,
                       double t_end);

}  // namespace alloy::solidification
