// The labelled phase diagram: the gnuplot script of a picture a textbook
// would print.  Every field is filled with the colour of its kind (alpha+beta
// and beta+alpha alike) and named inside; the phase boundaries are drawn, a
// gap's two edges as one line through its critical point, which is marked;
// each three-phase line runs across its full width with its temperature
// beside it with its kind; each critical and congruent point is marked with
// its temperature; each compound is a vertical line with its name; what has
// no room for its name is numbered and named in a key below the plot.
// Measured points are markers with a legend below.  Temperatures in K, with
// degrees Celsius on the right when asked: the right margin is kept for
// that axis either way, so that the layout is the same with and without.  Nothing closes the
// fields at the first and last temperatures: the frame does; and where the
// temperatures are far apart the picture marks the computed ones and says
// that the boundaries are straight between them.
#pragma once

#include <string>
#include <vector>

#include "field_geometry.hpp"
#include "label_layout.hpp"
#include "report/picture_data.hpp"
#include "picture_format.hpp"
#include "picture_page.hpp"

namespace alloy::diagram {

struct DiagramPictureOptions {
  tools::PictureFormat format = tools::PictureFormat::svg;
  bool celsius = false;
  tools::Page page;  // the page the picture is laid out on (its size and font)
};

struct DiagramPicture {
  FieldGeometry geometry;
  Frame frame;
  std::vector<PlacedText> texts;
  std::vector<KeyEntry> key;  // below the plot
  std::vector<std::string> colours;  // of each field, "#rrggbb"
  bool coarse = false;               // the temperatures are marked, and the picture says so
  std::string script;                // for gnuplot, writing to its standard output
};

// The script lines of the composition axis from 0 to 1: tics every 0.1, or
// numbered 0 to 100 over weight fractions; fewer numbers on a plot narrower
// than 40 fonts (pixels of the page).
std::string composition_axis_script(bool weight_percent, double plot_width, double font);

// The title's font on the page: a little larger than the page's, and no
// larger than lets its longest line fit in four fifths of the page's width
// (it is centred over the plot, not the page).
double title_font(const std::vector<std::string>& lines, const tools::Page& page);

DiagramPicture draw_diagram(const report::DiagramData& data, const DiagramPictureOptions& options);

// Fewer temperatures than this over the range and the boundaries' computed
// points are marked, with a note that the lines between them are straight.
inline constexpr std::size_t COARSE_BELOW_TEMPERATURES = 100;

}  // namespace alloy::diagram
