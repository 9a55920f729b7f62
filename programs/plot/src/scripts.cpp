#include "scripts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calc/format.hpp"
#include "curve_temperature.hpp"
#include "picture_page.hpp"

namespace alloy::plot {
namespace {

// The page, and roughly the width of the plotting area inside it, in
// pixels: texts are placed with these so that they stay clear of each other
// and of the frame.
constexpr int PAGE_WIDTH = 900;
constexpr int PAGE_HEIGHT = 620;
constexpr double AREA_WIDTH = 780;
constexpr double FONT_SIZE = 14;
constexpr double TITLE_FONT_SIZE = 16;
constexpr double CHAR_WIDTH = 8.4;  // of the 14-pixel font
// How far a solved point may lie off the chord of its neighbours, in pixels,
// for straight lines between the points to draw the boundary.
constexpr double COARSE_PIXELS = 3.0;

const char* const ALPHA_COLOUR = "#1f5fa8";
const char* const BETA_COLOUR = "#c0392b";
const char* const FIELD_COLOUR = "#8e8ec8";

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Enhanced text mode makes gnuplot name each plotted series after its title
// in the SVG (a tooltip in a browser).  It also gives ^ _ @ & ~ { } and the
// backslash a meaning in every text, so no text of these pictures holds one.
std::string preamble(const std::string& title, tools::PictureFormat format) {
  const tools::PictureTerminal terminal(format, {PAGE_WIDTH, PAGE_HEIGHT, FONT_SIZE});
  return terminal.setup() +
         "set title \"" + title + "\" font \"" + terminal.font(TITLE_FONT_SIZE) + "\"\n"
         "set xlabel \"X(B), mole fraction of B\"\n"
         "set xrange [0:1]\n"
         "set xtics 0.1\n"
         "set mxtics 2\n"
         "set grid xtics ytics lc rgb \"#e0e0e0\" lw 1 dt 1\n"
         "set key below horizontal reverse Left samplen 2.5 width 1 spacing 1.15\n";
}

void add_datablock(std::string& script, const char* name, const std::vector<std::vector<double>>& columns,
                   const std::vector<std::size_t>& breaks = {}) {
  script += std::string("$") + name + " << EOD\n";
  std::size_t next_break = 0;
  for (std::size_t row = 0; row < columns[0].size(); ++row) {
    if (next_break < breaks.size() && breaks[next_break] == row) {
      script += "\n";  // an empty line: the line is not drawn across it
      ++next_break;
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) script += ' ';
      script += format_shortest(columns[c][row]);
    }
    script += '\n';
  }
  script += "EOD\n";
}

// The composition of a touching point, written at the foot of a dotted line
// dropped from the point to the bottom of the plot: where a reader looks for
// a composition.  Each text stands beside its line, away from the other
// point where there is room; when the two texts would overlap they go on two
// rows, the one whose text lies under the other's line on the lower row.
struct FootLabel {
  std::string text;
  double x = 0;  // the point's composition
  double y = 0;  // its energy
  bool text_on_the_right = true;
  int row = 0;  // 0 the lower, 1 the upper row
};

void place_foot_labels(FootLabel& first, FootLabel& second) {
  FootLabel& left = first.x <= second.x ? first : second;
  FootLabel& right = &left == &first ? second : first;
  auto width_of = [](const FootLabel& label) { return (label.text.size() + 1.0) * CHAR_WIDTH / AREA_WIDTH; };
  left.text_on_the_right = left.x - width_of(left) < 0.01;
  right.text_on_the_right = right.x + width_of(right) <= 0.99;
  if (left.text_on_the_right && right.text_on_the_right && right.x < left.x + width_of(left)) right.row = 1;
  if (!left.text_on_the_right && !right.text_on_the_right && left.x > right.x - width_of(right)) left.row = 1;
}

std::string foot_label_commands(int tag, const FootLabel& label) {
  const double text_y = 0.035 + 0.055 * label.row;  // graph units, the text's middle
  const double line_end = text_y + 0.03;
  return "set arrow " + std::to_string(tag) + " from first " + format_shortest(label.x) + ", first " + format_shortest(label.y) +
         " to first " + format_shortest(label.x) + ", graph " + format_shortest(line_end) +
         " nohead dt 3 lw 1.2 lc rgb \"#555555\" back\n"
         "set label " + std::to_string(tag) + " \"" + label.text + "\" at first " + format_shortest(label.x) + ", graph " +
         format_shortest(text_y) + (label.text_on_the_right ? " left offset 0.4,0" : " right offset -0.4,0") + " front\n";
}

// The runs of a sweep's rows, sorted by temperature.  The sweep's step is
// the smallest rise between two rows; a larger rise (beyond the two
// decimals' rounding) is a run of unsolved temperatures, across which
// nothing is joined.  Where the model has more than one common tangent the
// solver may land on another one from one temperature to the next: the
// boundary then jumps by far more than it moves elsewhere in the sweep, and
// a line across the jump would draw a boundary that does not exist.
struct SweepRuns {
  double step = 0;
  std::vector<std::size_t> breaks;  // rows that start a new run
  int gaps = 0;
  int jumps = 0;
};

bool unsolved_between(const std::vector<SweepTableRow>& rows, std::size_t i, double step) {
  return rows[i].temperature - rows[i - 1].temperature > 1.5 * step + 0.011;
}

SweepRuns sweep_runs(const std::vector<SweepTableRow>& rows) {
  SweepRuns runs;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double rise = rows[i].temperature - rows[i - 1].temperature;
    if (rise > 0 && (runs.step == 0 || rise < runs.step)) runs.step = rise;
  }
  auto shift = [&](std::size_t i) {
    return std::max(std::fabs(rows[i].x1 - rows[i - 1].x1), std::fabs(rows[i].x2 - rows[i - 1].x2));
  };
  std::vector<double> shifts;
  for (std::size_t i = 1; i < rows.size(); ++i) shifts.push_back(shift(i));
  double typical_shift = 0;
  if (!shifts.empty()) {
    std::nth_element(shifts.begin(), shifts.begin() + shifts.size() / 2, shifts.end());
    typical_shift = shifts[shifts.size() / 2];
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (unsolved_between(rows, i, runs.step)) {
      runs.breaks.push_back(i);
      ++runs.gaps;
    } else if (shift(i) > std::max(0.05, 4 * typical_shift)) {
      runs.breaks.push_back(i);
      ++runs.jumps;
    }
  }
  return runs;
}

// Steps too far apart for straight lines between the solved points to be
// the boundary: a point lies off the chord of its neighbours by more than a
// few pixels (or no run has three points to tell).  Then the points and
// their tie-lines are drawn, and nothing between them.
bool too_coarse(const std::vector<SweepTableRow>& rows, const std::vector<std::size_t>& breaks) {
  bool bent = false;
  bool judged = false;  // some run has three points
  std::size_t start = 0;
  for (std::size_t b = 0; b <= breaks.size(); ++b) {
    const std::size_t end = b < breaks.size() ? breaks[b] : rows.size();
    for (std::size_t i = start + 1; i + 1 < end; ++i) {
      judged = true;
      const double t0 = rows[i - 1].temperature, t1 = rows[i].temperature, t2 = rows[i + 1].temperature;
      for (const auto x : {&SweepTableRow::x1, &SweepTableRow::x2}) {
        const double chord = rows[i - 1].*x + (rows[i + 1].*x - rows[i - 1].*x) * (t1 - t0) / (t2 - t0);
        if (std::fabs(rows[i].*x - chord) * AREA_WIDTH > COARSE_PIXELS) bent = true;
      }
    }
    start = end;
  }
  return rows.size() >= 2 && (bent || !judged);
}

std::string sweep_title(const std::vector<SweepTableRow>& rows, const SweepRuns& runs, bool coarse) {
  auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  const double t_low = rows.front().temperature;
  const double t_high = rows.back().temperature;
  std::string title = "Phase boundary of alpha + beta, " + format_shortest(t_low) + " K";
  if (t_high - t_low > 0) title += " to " + format_shortest(t_high) + " K";
  title += "\\n" + count(static_cast<int>(rows.size()), "solved temperature", "solved temperatures");
  if (coarse) title += ", too far apart to draw the boundary: the solved points only";
  if (runs.gaps > 0) title += ", " + count(runs.gaps, "unsolved gap", "unsolved gaps");
  if (runs.jumps > 0) title += ", " + count(runs.jumps, "jump to another solution", "jumps to another solution");
  return title;
}

// Runs of unsolved temperatures: a grey band across the width, named.
std::string unsolved_bands(const std::vector<SweepTableRow>& rows, double step) {
  std::string script;
  int band_tag = 1;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (!unsolved_between(rows, i, step)) continue;
    const double from = rows[i - 1].temperature, to = rows[i].temperature;
    script += "set object " + std::to_string(band_tag) + " rect from graph 0, first " + format_shortest(from) +
              " to graph 1, first " + format_shortest(to) + " fc rgb \"#e4e4e4\" fs solid 1.0 noborder behind\n";
    script += "set label " + std::to_string(100 + band_tag) + " \"not solved from " + format_shortest(from) + " to " +
              format_shortest(to) + " K\" at graph 0.98, first " + format_shortest(0.5 * (from + to)) +
              " right font \",11\" textcolor rgb \"#555555\" front\n";
    ++band_tag;
  }
  return script;
}

// The boundary's columns: temperature, X1 and X2 of each row.
struct SweepColumns {
  std::vector<double> t, x1, x2;
};

// The field: for each run, up one boundary and down the other.  A run of a
// single temperature becomes a band `band` high, so that it shows.
void add_field(std::string& script, const SweepColumns& c, const std::vector<std::size_t>& breaks, double band) {
  std::vector<double> field_x, field_t;
  std::vector<std::size_t> field_breaks;
  std::size_t start = 0;
  for (std::size_t b = 0; b <= breaks.size(); ++b) {
    const std::size_t end = b < breaks.size() ? breaks[b] : c.t.size();
    if (start > 0) field_breaks.push_back(field_x.size());
    if (end - start == 1) {
      field_x.insert(field_x.end(), {c.x1[start], c.x1[start], c.x2[start], c.x2[start]});
      field_t.insert(field_t.end(), {c.t[start] - band, c.t[start] + band, c.t[start] + band, c.t[start] - band});
    } else {
      for (std::size_t i = start; i < end; ++i) {
        field_x.push_back(c.x1[i]);
        field_t.push_back(c.t[i]);
      }
      for (std::size_t i = end; i-- > start;) {
        field_x.push_back(c.x2[i]);
        field_t.push_back(c.t[i]);
      }
    }
    start = end;
  }
  add_datablock(script, "Field", {field_x, field_t}, field_breaks);
}

// "alpha + beta" where the field is nearly at its widest, as near the middle
// of the temperatures as that allows (between two tie-lines when only the
// solved points are drawn), or beside the field with an arrow into it when
// it is too narrow for the words.  Returns the row it is named at.
std::size_t add_field_label(std::string& script, const SweepColumns& c, const std::vector<std::size_t>& breaks,
                            bool coarse) {
  const std::size_t n = c.t.size();
  double widest_width = 0;
  for (std::size_t i = 0; i < n; ++i) widest_width = std::max(widest_width, std::fabs(c.x1[i] - c.x2[i]));
  const double t_middle = 0.5 * (c.t.front() + c.t.back());
  std::size_t widest = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::fabs(c.x1[i] - c.x2[i]) < 0.9 * widest_width) continue;
    if (widest == n || std::fabs(c.t[i] - t_middle) < std::fabs(c.t[widest] - t_middle)) widest = i;
  }
  const double field_width = std::fabs(c.x1[widest] - c.x2[widest]);
  const double field_label_width = 13 * CHAR_WIDTH / AREA_WIDTH;
  const double middle = 0.5 * (c.x1[widest] + c.x2[widest]);
  if (field_width > field_label_width) {
    const bool between = coarse && widest + 1 < n && (breaks.empty() || std::find(breaks.begin(), breaks.end(), widest + 1) == breaks.end());
    const double label_t = between ? 0.5 * (c.t[widest] + c.t[widest + 1]) : c.t[widest];
    const double label_x = between ? 0.25 * (c.x1[widest] + c.x2[widest] + c.x1[widest + 1] + c.x2[widest + 1]) : middle;
    script += "set label 1 \"alpha + beta\" at " + format_shortest(label_x) + "," + format_shortest(label_t) + " center front\n";
  } else {
    const double right = std::max(c.x1[widest], c.x2[widest]);
    const bool room_right = right + 0.06 + field_label_width < 1;
    const double left = std::min(c.x1[widest], c.x2[widest]);
    const double text_x = room_right ? right + 0.06 : left - 0.06;
    script += "set label 1 \"alpha + beta\" at " + format_shortest(text_x) + "," + format_shortest(c.t[widest]) +
              (room_right ? " left" : " right") + " front\n";
    script += "set arrow 1 from " + format_shortest(room_right ? text_x - 0.01 : text_x + 0.01) + "," +
              format_shortest(c.t[widest]) + " to " + format_shortest(middle) + "," + format_shortest(c.t[widest]) +
              " size screen 0.01,20 lw 1 front\n";
  }
  return widest;
}

// Each single-phase field named where it is widest, away from the top and
// bottom of the plot: alpha on the side of X1 (the alpha boundary) at the
// row where the two-phase field is named.
void add_phase_labels(std::string& script, const SweepColumns& c, std::size_t widest) {
  const std::size_t n = c.t.size();
  const double t_low = c.t.front(), t_high = c.t.back(), t_span = t_high - t_low;
  const bool alpha_on_right = c.x1[widest] >= c.x2[widest];
  const double phase_label_width = 6 * CHAR_WIDTH / AREA_WIDTH;
  std::size_t left_row = n, right_row = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (t_span > 0 && (c.t[i] < t_low + 0.2 * t_span || c.t[i] > t_high - 0.2 * t_span)) continue;
    const double left_edge = std::min(c.x1[i], c.x2[i]);
    const double right_edge = std::max(c.x1[i], c.x2[i]);
    if (left_row == n || left_edge > std::min(c.x1[left_row], c.x2[left_row])) left_row = i;
    if (right_row == n || right_edge < std::max(c.x1[right_row], c.x2[right_row])) right_row = i;
  }
  if (left_row < n) {
    const double edge = std::min(c.x1[left_row], c.x2[left_row]);
    if (edge > phase_label_width + 0.04) {
      script += std::string("set label 2 \"") + (alpha_on_right ? "beta" : "alpha") + "\" at " +
                format_shortest(0.5 * edge) + "," + format_shortest(c.t[left_row]) + " center front\n";
    }
  }
  if (right_row < n) {
    const double edge = std::max(c.x1[right_row], c.x2[right_row]);
    if (1 - edge > phase_label_width + 0.04) {
      script += std::string("set label 3 \"") + (alpha_on_right ? "alpha" : "beta") + "\" at " +
                format_shortest(0.5 * (1 + edge)) + "," + format_shortest(c.t[right_row]) + " center front\n";
    }
  }
}

// The plot command (the tie-lines' datablock added to the script when
// coarse): the solved points with their tie-lines and nothing in between
// when coarse, else the field and both boundaries.
std::string sweep_plot(std::string& script, const SweepColumns& c, bool coarse) {
  if (coarse) {
    std::vector<double> tie_x, tie_t;
    std::vector<std::size_t> tie_breaks;
    for (std::size_t i = 0; i < c.t.size(); ++i) {
      if (i > 0) tie_breaks.push_back(tie_x.size());
      tie_x.insert(tie_x.end(), {c.x2[i], c.x1[i]});
      tie_t.insert(tie_t.end(), {c.t[i], c.t[i]});
    }
    add_datablock(script, "Ties", {tie_x, tie_t}, tie_breaks);
    return "plot $Ties using 1:2 with lines lw 1.2 dt 2 lc rgb \"#777777\" title \"tie-lines at the solved temperatures\", \\\n"
           "     $Alpha using 1:2 with points pt 7 ps 0.9 lc rgb \"" + std::string(ALPHA_COLOUR) +
           "\" title \"alpha boundary (X1)\", \\\n"
           "     $Beta using 1:2 with points pt 7 ps 0.9 lc rgb \"" + std::string(BETA_COLOUR) +
           "\" title \"beta boundary (X2)\"\n";
  }
  return "plot $Field with filledcurves closed fs transparent solid 0.35 noborder lc rgb \"" +
         std::string(FIELD_COLOUR) + "\" title \"alpha + beta (two-phase field)\", \\\n"
         "     $Alpha using 1:2 with linespoints lw 2 pt 7 ps 0.6 lc rgb \"" + std::string(ALPHA_COLOUR) +
         "\" title \"alpha boundary (X1)\", \\\n"
         "     $Beta using 1:2 with linespoints lw 2 pt 7 ps 0.6 lc rgb \"" + std::string(BETA_COLOUR) +
         "\" title \"beta boundary (X2)\"\n";
}

}  // namespace

std::string touching_label(const char* name, const TouchingPoint& point) {
  switch (point.where) {
    case TouchingPoint::Where::below_grid:
      return std::string(name) + " < 0.002";
    case TouchingPoint::Where::above_grid:
      return std::string(name) + " > 0.998";
    case TouchingPoint::Where::inside:
      break;
  }
  return std::string(name) + " = " + fixed(point.x, point.rough ? 3 : 4);
}

std::string gx_curves_script(const GxCurves& curves, TangentState state, const CommonTangent& tangent,
                             tools::PictureFormat format) {
  const std::string at = "T = " + curve_temperature(curves).text;
  std::string title = "Gibbs energy of alpha and beta at " + at;
  if (state == TangentState::unsolved) title += ": no two-phase equilibrium found";
  if (state == TangentState::missing) title += " (no tangent: Line(SingleT).txt is missing)";
  std::string script = preamble(title, format);
  script += "set ylabel \"G (J/mol)\"\n";

  const bool drawn = state == TangentState::drawn && tangent.line != nullptr;
  // The range of the curves: the tangent may run out of it far from its
  // touching points, which lie on the curves.
  double low = curves.g_alpha[0];
  double high = low;
  for (const auto* column : {&curves.g_alpha, &curves.g_beta}) {
    for (double g : *column) {
      low = std::min(low, g);
      high = std::max(high, g);
    }
  }
  double span = high - low;
  if (!(span > 0)) span = std::max(1.0, std::fabs(high));
  // Room at the bottom for the compositions of the touching points.
  const double bottom = low - (drawn ? 0.16 : 0.05) * span;
  const double top = high + 0.05 * span;
  script += "set yrange [" + format_shortest(bottom) + ":" + format_shortest(top) + "]\n";
  script += "set format y \"%.0f\"\n";

  add_datablock(script, "Curves", {curves.x, curves.g_alpha, curves.g_beta});
  std::string plot =
      "plot $Curves using 1:2 with lines lw 2.5 lc rgb \"" + std::string(ALPHA_COLOUR) +
      "\" title \"G(alpha)\", \\\n     $Curves using 1:3 with lines lw 2.5 lc rgb \"" + BETA_COLOUR +
      "\" title \"G(beta)\"";
  if (drawn) {
    add_datablock(script, "Tangent", {tangent.line->x, tangent.line->y});
    add_datablock(script, "TouchAlpha", {{tangent.alpha.x}, {tangent.alpha.y}});
    add_datablock(script, "TouchBeta", {{tangent.beta.x}, {tangent.beta.y}});
    FootLabel alpha{touching_label("X1", tangent.alpha), tangent.alpha.x, tangent.alpha.y};
    FootLabel beta{touching_label("X2", tangent.beta), tangent.beta.x, tangent.beta.y};
    place_foot_labels(alpha, beta);
    script += foot_label_commands(1, alpha);
    script += foot_label_commands(2, beta);
    plot += ", \\\n     $Tangent using 1:2 with lines lw 1.5 dt 2 lc rgb \"black\" title \"common tangent\"";
    plot += ", \\\n     $TouchAlpha using 1:2 with points pt 7 ps 1.3 lc rgb \"" + std::string(ALPHA_COLOUR) +
            "\" title \"alpha touching point (X1)\"";
    plot += ", \\\n     $TouchBeta using 1:2 with points pt 7 ps 1.3 lc rgb \"" + std::string(BETA_COLOUR) +
            "\" title \"beta touching point (X2)\"";
  }
  script += plot + "\n";
  return script;
}

std::string sweep_script(std::vector<SweepTableRow> rows, tools::PictureFormat format) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SweepTableRow& a, const SweepTableRow& b) { return a.temperature < b.temperature; });
  if (rows.empty()) {
    std::string script = preamble("Phase boundary: no temperature of the sweep was solved", format);
    script += "set ylabel \"T (K)\"\n"
              "set yrange [0:1]\n"
              "unset ytics\n"
              "set grid xtics\n"
              "set label 1 \"No two-phase equilibrium at any temperature of the sweep\" at graph 0.5,0.5 center\n"
              "plot NaN notitle\n";
    return script;
  }
  const SweepRuns runs = sweep_runs(rows);
  const bool coarse = too_coarse(rows, runs.breaks);
  const double t_low = rows.front().temperature;
  const double t_high = rows.back().temperature;
  const double t_span = t_high - t_low;
  const double pad = t_span > 0 ? 0.06 * t_span : 50;

  std::string script = preamble(sweep_title(rows, runs, coarse), format);
  script += "set ylabel \"T (K)\"\n";
  // The frame ends at the first and last solved temperatures: nothing
  // closes the field there as if it were an invariant.
  if (t_span > 0) {
    script += "set yrange [" + format_shortest(t_low) + ":" + format_shortest(t_high) + "]\n";
  } else {
    script += "set yrange [" + format_shortest(t_low - pad) + ":" + format_shortest(t_high + pad) + "]\n";
  }
  script += unsolved_bands(rows, runs.step);

  SweepColumns columns;
  for (const auto& row : rows) {
    columns.t.push_back(row.temperature);
    columns.x1.push_back(row.x1);
    columns.x2.push_back(row.x2);
  }
  add_field(script, columns, runs.breaks, runs.step > 0 ? 0.25 * runs.step : 0.1 * pad);
  add_datablock(script, "Alpha", {columns.x1, columns.t}, runs.breaks);
  add_datablock(script, "Beta", {columns.x2, columns.t}, runs.breaks);
  const std::size_t widest = add_field_label(script, columns, runs.breaks, coarse);
  // The single-phase fields are named only when the boundary is one curve
  // on each side: after a jump to another solution, which side is which
  // phase is no longer one answer.
  if (runs.jumps == 0) add_phase_labels(script, columns, widest);
  const std::string plot = sweep_plot(script, columns, coarse);
  return script + plot;
}

}  // namespace alloy::plot
