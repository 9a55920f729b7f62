// The gnuplot scripts of the two pictures.  A script carries its data inline
// as datablocks and writes the picture (SVG, PNG or PDF) to gnuplot's standard output, so
// no file name ever appears in it, and nothing read from a table reaches it
// except as a number that this program formatted itself.
#pragma once

#include <string>
#include <vector>

#include "calc/table_reader.hpp"
#include "picture_format.hpp"
#include "touching.hpp"

namespace alloy::plot {

// What is known about the common tangent at the curves' temperature.
enum class TangentState {
  drawn,    // Line(SingleT).txt holds the line: drawn with its touching points
  unsolved, // Line(SingleT).txt is empty: no two-phase equilibrium was found
  missing,  // there is no Line(SingleT).txt beside G_Curve.txt
};

struct CommonTangent {
  const TangentLine* line = nullptr;
  TouchingPoint alpha;  // X1
  TouchingPoint beta;   // X2
};

// G(alpha) and G(beta) against X(B); with state drawn also the tangent and
// its touching points, labelled with their compositions.
std::string gx_curves_script(const GxCurves& curves, TangentState state, const CommonTangent& tangent,
                             tools::PictureFormat format = tools::PictureFormat::svg);

// The label of a touching point: "X1 = 0.4268" (three decimals where the
// point is known only roughly), or "X1 < 0.002" and "X1 > 0.998" when it
// lies beyond the grid.
std::string touching_label(const char* name, const TouchingPoint& point);

// The phase boundary in the T-X plane from the rows of a sweep, in any order.
std::string sweep_script(std::vector<SweepTableRow> rows,
                         tools::PictureFormat format = tools::PictureFormat::svg);

}  // namespace alloy::plot
