#include "diagram_picture.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <tuple>

#include "diagram_records/figure_names.hpp"
#include "report/diagram_text.hpp"

namespace alloy::diagram {

using namespace report;

namespace {

// Single-phase fields in light tints, one per phase; two-phase fields in
// stronger ones, one per pair of phases in the order they appear.
const char* const SINGLE_COLOURS[] = {"#dbe8f5", "#f8dede", "#e0f0d9", "#fdebd2",
                                      "#e9e0f4", "#d9f0ef", "#f4f0cc", "#ececec"};
const char* const TWO_PHASE_COLOURS[] = {"#c4b5de", "#f4c59a", "#a9d4b5", "#9ec3e6", "#f2a7a7",
                                         "#e3d28a", "#b3d6d2", "#d6a9c2", "#c8c8c8", "#b9d7a4"};
// Markers of measured points: open circle, square, triangle, diamond, then
// the filled ones.
const int MEASURED_POINTS[] = {6, 4, 8, 12, 7, 5, 9, 13};
const char* const MEASURED_COLOURS[] = {"#000000", "#b2182b", "#2166ac", "#1b7837"};

// Sizes relative to the page's font.
constexpr double TITLE_FONT = 15.0 / 14.0;
constexpr double NOTE_FONT = 12.0 / 14.0;
constexpr double KEY_ROW = 1.4;       // fonts
constexpr double BELOW_FRAME = 5.6;   // the tics and the axis label
constexpr double MIN_PLOT_ROWS = 12.0;  // fonts: the least height of the plot
constexpr double NOTE_ROW = 1.3;

std::string num(double v) { return format_shortest(v); }

void append_point(std::string& s, double x, double t) {
  s += num(x);
  s += ' ';
  s += num(t);
  s += '\n';
}

std::string measured_title(const std::string& label) { return label.empty() ? "measured" : label; }

// The measured points' series, one per label in the order they first come.
std::vector<std::string> measured_series(const DiagramData& data) {
  std::vector<std::string> labels;
  for (const DiagramData::MeasuredPoint& p : data.measured) {
    if (std::find(labels.begin(), labels.end(), p.label) == labels.end()) labels.push_back(p.label);
  }
  return labels;
}

// One entry of the key below the plot: its left end and width in pixels.
struct KeySlot {
  double x = 0.0;
  int row = 0;
};

// The key's entries in a table filled row by row, each column as wide as
// its widest entry, with as many columns as fit across the frame: a number
// and a name for what had no room on the plot, then a marker and a name for
// each series of measured points.
std::vector<KeySlot> key_slots(const std::vector<double>& widths, const Frame& frame, double font) {
  std::vector<KeySlot> slots;
  const double gap = 1.6 * font;
  for (std::size_t columns = widths.size(); columns >= 1; --columns) {
    std::vector<double> column(columns, 0.0);
    for (std::size_t i = 0; i < widths.size(); ++i) column[i % columns] = std::max(column[i % columns], widths[i]);
    double total = 0.0;
    for (double w : column) total += w + gap;
    if (total - gap > frame.right - frame.left && columns > 1) continue;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      double x = frame.left;
      for (std::size_t c = 0; c < i % columns; ++c) x += column[c] + gap;
      slots.push_back({x, static_cast<int>(i / columns)});
    }
    break;
  }
  return slots;
}

// A datablock of the script.
void add_block(std::string& s, const std::string& name, const std::string& block) {
  s += name + " << EOD\n" + block + "EOD\n";
}

// A line of a datablock, apart from the one before by an empty line.
void append_line(std::string& block, std::initializer_list<PlanePoint> points) {
  if (!block.empty()) block += '\n';
  for (const PlanePoint& p : points) append_point(block, p.x, p.t);
}

// The key's entries laid out below the frame.
struct KeyLayout {
  std::vector<double> widths;  // of each entry, pixels: the numbered ones, then the measured series
  std::vector<KeySlot> slots;
};

// The frame in pixels, the texts placed on it and the key below: room for
// the title's lines above, the axes' tics and labels around (the right one
// for degrees Celsius whether shown or not), a note and the key's rows
// below.  The key's rows depend on what finds no room on the plot, which
// depends on the frame: laid out again until the rows stay the same.
// A key too long for the page makes the page taller rather than the plot
// smaller than MIN_PLOT_ROWS rows of text.
KeyLayout lay_out(const DiagramData& data, DiagramPictureOptions& options, const std::vector<std::string>& names,
                  const std::vector<std::string>& series, double below, DiagramPicture& picture) {
  const FieldGeometry& g = picture.geometry;
  tools::Page& page = options.page;
  const double f = page.font;
  LabelOptions label_options{f, options.celsius, {}};
  for (const DiagramData::MeasuredPoint& p : data.measured) label_options.obstacles.push_back({p.x, p.temperature});
  Frame& frame = picture.frame;
  frame.left = 7.2 * f;
  frame.right = page.width - 6.6 * f;
  frame.top = data.title.empty() ? 1.2 * f : 0.86 * f + 1.43 * f * static_cast<double>(data.title.size()) + f;
  frame.t_low = g.lowest;
  frame.t_high = g.highest;
  if (!(frame.t_high > frame.t_low)) {
    frame.t_low -= 1.0;
    frame.t_high += 1.0;
  }
  int rows = 0;
  KeyLayout key;
  for (int pass = 0; pass < 4; ++pass) {
    const double key_height = rows > 0 ? rows * KEY_ROW * f + 0.4 * f : 0.0;
    page.height = std::max(page.height, static_cast<int>(std::ceil(frame.top + MIN_PLOT_ROWS * f + below + key_height)));
    frame.bottom = page.height - below - key_height;
    Layout layout = place_texts(g, names, frame, label_options);
    key.widths.clear();
    for (const KeyEntry& k : layout.key) {
      // As wide as with degrees Celsius, so that the rows are the same.
      double extra = 0.0;
      if (!options.celsius && (k.role == PlacedText::Role::invariant || k.role == PlacedText::Role::critical ||
                               k.role == PlacedText::Role::congruent))
        extra = text_width(" (0000.00 \xc2\xb0" "C)", f);
      key.widths.push_back(text_width(k.number, f * 0.8) + 0.5 * f + text_width(k.text, f) + extra);
    }
    for (const std::string& label : series) key.widths.push_back(1.8 * f + text_width(measured_title(label), f));
    key.slots = key_slots(key.widths, frame, f);
    const int needed = key.slots.empty() ? 0 : key.slots.back().row + 1;
    picture.texts = std::move(layout.texts);
    picture.key = std::move(layout.key);
    if (needed == rows) break;
    rows = needed;
  }
  return key;
}

// One colour per kind of field, and each field's in picture.colours.
std::map<FieldKind, std::string> field_colours(DiagramPicture& picture) {
  std::map<FieldKind, std::string> colour_of;
  std::size_t pairs = 0;
  for (const PhaseField& field : picture.geometry.fields) {
    if (colour_of.count(field.kind)) continue;
    colour_of[field.kind] = field.two_phase ? TWO_PHASE_COLOURS[pairs++ % std::size(TWO_PHASE_COLOURS)]
                                            : SINGLE_COLOURS[field.left_phase % std::size(SINGLE_COLOURS)];
  }
  for (const PhaseField& field : picture.geometry.fields) picture.colours.push_back(colour_of[field.kind]);
  return colour_of;
}

// Positions on the page as gnuplot's screen coordinates, from pixels.
struct Screen {
  const tools::Page& page;
  std::string x(double v) const { return num(v / page.width); }
  std::string y(double v) const { return num((page.height - v) / page.height); }
};

// The terminal, the frame's margins, the axes and the title, and the note
// of a coarse picture.  Returns the next free label tag.
int frame_script(const DiagramData& data, const DiagramPictureOptions& options, const tools::PictureTerminal& terminal,
                 const DiagramPicture& picture, std::string& s) {
  const tools::Page& page = options.page;
  const double f = page.font;
  const Frame& frame = picture.frame;
  const Screen screen{page};
  s = terminal.setup();
  s += "set lmargin at screen " + screen.x(frame.left) + "\n";
  s += "set rmargin at screen " + screen.x(frame.right) + "\n";
  s += "set tmargin at screen " + screen.y(frame.top) + "\n";
  s += "set bmargin at screen " + screen.y(frame.bottom) + "\n";
  s += "set xrange [0:1]\nset yrange [" + num(frame.t_low) + ":" + num(frame.t_high) + "]\n";
  s += composition_axis_script(data.weight_percent, frame.right - frame.left, f);
  s += "set ytics out\nset mytics 2\n";
  s += "set border lw 1.2\nset key off\n";
  s += "set xlabel " + tools::gnuplot_string(data.x_label) + " noenhanced\n";
  s += "set ylabel 'Temperature (K)'\n";
  if (options.celsius) {
    s += "set ytics nomirror\nset y2tics out\nset my2tics 2\n";
    s += "set y2range [" + num(frame.t_low - 273.15) + ":" + num(frame.t_high - 273.15) + "]\n";
    s += "set y2label 'Temperature (\xc2\xb0" "C)'\n";
  }
  if (!data.title.empty()) {
    std::string title;
    for (std::size_t i = 0; i < data.title.size(); ++i) title += (i ? "\n" : "") + data.title[i];
    s += "set title " + tools::gnuplot_string(title) + " noenhanced font '" + terminal.font(title_font(data.title, page)) + "'\n";
  }
  int tag = 1;
  if (picture.coarse) {
    s += "set label " + std::to_string(tag++) + " " +
         tools::gnuplot_string("Boundaries computed at the dots, every " + num(data.step) +
                               " K, and drawn straight between them") +
         " at screen 0.5, screen " + screen.y(frame.bottom + BELOW_FRAME * f + 0.65 * f) +
         " center noenhanced font '" + terminal.font(NOTE_FONT * f) + "'\n";
  }
  return tag;
}

// The datablocks of everything drawn, appended to s in the order drawn,
// and the plot command that draws them (returned): the fields, one datablock
// per kind, the lines, the points, the leaders and the measured points.
std::string drawing_script(const DiagramData& data, const DiagramPicture& picture,
                    const std::vector<std::string>& series, std::map<FieldKind, std::string>& colour_of,
                    std::string& s) {
  const FieldGeometry& g = picture.geometry;
  std::string plots;
  auto add_plot = [&](const std::string& item) {
    plots += plots.empty() ? "plot " : ", \\\n     ";
    plots += item;
  };
  std::map<FieldKind, std::string> fills;
  for (const FieldPiece& piece : g.pieces) {
    std::string& block = fills[g.fields[piece.field].kind];
    if (!block.empty()) block += '\n';
    for (const PlanePoint& p : piece_polygon(piece)) append_point(block, p.x, p.t);
  }
  std::size_t k = 0;
  for (const auto& [kind, block] : fills) {
    const std::string name = "$fill" + std::to_string(k++);
    add_block(s, name, block);
    // Titled by its kind, so that the SVG names each kind's polygons.
    const std::string kind_name = field_kind_name(data, kind);
    // Each polygon edged in its own colour, so that no seam shows where two
    // pieces of one field meet.
    add_plot(name + " with filledcurves closed fs solid 1.0 border lc rgb '" + colour_of[kind] +
             "' lw 1 lc rgb '" + colour_of[kind] + "' title " + tools::gnuplot_string("field " + kind_name) +
             " noenhanced");
  }

  std::string lines;
  for (const PlaneLine& line : g.boundaries) {
    if (!lines.empty()) lines += '\n';
    for (const PlanePoint& p : line) append_point(lines, p.x, p.t);
  }
  if (!lines.empty()) {
    add_block(s, "$boundaries", lines);
    add_plot("$boundaries with lines lw 1.6 lc rgb 'black' title 'phase boundaries'");
  }
  if (picture.coarse) {
    std::string dots;
    for (const FieldPiece& piece : g.pieces) {
      if (!g.fields[piece.field].two_phase) continue;
      for (std::size_t r = 0; r < piece.t.size(); ++r) {
        append_point(dots, piece.lo[r], piece.t[r]);
        append_point(dots, piece.hi[r], piece.t[r]);
      }
    }
    if (!dots.empty()) {
      add_block(s, "$computed", dots);
      add_plot("$computed with points pt 7 ps 0.45 lc rgb 'black' title 'computed boundary points'");
    }
  }
  if (!data.order_lines.empty()) {
    std::string block;
    for (const DiagramData::OrderLine& line : data.order_lines) {
      if (!block.empty()) block += '\n';
      for (std::size_t i = 0; i < line.x.size(); ++i) append_point(block, line.x[i], line.t[i]);
    }
    add_block(s, "$order_lines", block);
    add_plot("$order_lines with lines lw 1.4 dt 2 lc rgb 'black' title 'second-order lines'");
  }
  if (!g.invariants.empty()) {
    std::string block;
    for (const InvariantLine& l : g.invariants) append_line(block, {{l.left, l.t}, {l.right, l.t}});
    add_block(s, "$invariants", block);
    add_plot("$invariants with lines lw 2 lc rgb 'black' title 'three-phase lines'");
  }
  if (!g.compounds.empty()) {
    std::string block;
    for (const CompoundLine& c : g.compounds) append_line(block, {{c.x, c.bottom}, {c.x, c.top}});
    add_block(s, "$compounds", block);
    add_plot("$compounds with lines lw 2.5 lc rgb '#222222' title 'compounds'");
  }
  for (const auto& [points, name, style] :
       {std::tuple{&g.critical_points, "critical", "pt 7 ps 1.1"}, std::tuple{&g.congruent_points, "congruent", "pt 6 ps 1.1 lw 1.5"}}) {
    if (points->empty()) continue;
    std::string block;
    for (const CriticalPoint& c : *points) append_point(block, c.point.x, c.point.t);
    add_block(s, std::string("$") + name, block);
    add_plot(std::string("$") + name + " with points " + style + " lc rgb 'black' title '" + name + " points'");
  }
  std::string leaders;
  for (const PlacedText& text : picture.texts) {
    if (text.leader) append_line(leaders, {{text.leader_x, text.leader_t}, {text.target_x, text.target_t}});
  }
  if (!leaders.empty()) {
    add_block(s, "$leaders", leaders);
    add_plot("$leaders with lines lw 0.9 lc rgb '#333333' title 'leader lines'");
  }
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::string block;
    for (const DiagramData::MeasuredPoint& p : data.measured) {
      if (p.label == series[i]) append_point(block, p.x, p.temperature);
    }
    const std::string name = "$measured" + std::to_string(i);
    add_block(s, name, block);
    add_plot(name + " with points pt " + std::to_string(MEASURED_POINTS[i % std::size(MEASURED_POINTS)]) +
             " ps 1.2 lw 1.5 lc rgb '" + MEASURED_COLOURS[i / std::size(MEASURED_POINTS) % std::size(MEASURED_COLOURS)] +
             "' title " + tools::gnuplot_string(measured_title(series[i])) + " noenhanced");
  }
  if (plots.empty()) add_plot("NaN notitle");
  return plots + "\n";
}

// The texts placed on the plot, then the key below it: numbers with names,
// then the markers of measured points; label tags from `tag` on.
std::string labels_script(const DiagramPicture& picture, const std::vector<std::string>& series, const KeyLayout& key,
                          double key_top, const tools::PictureTerminal& terminal, const tools::Page& page, int tag) {
  const double f = page.font;
  const Screen screen{page};
  std::string s;
  for (const PlacedText& text : picture.texts) {
    const char* align = text.align < 0 ? " left" : (text.align > 0 ? " right" : " center");
    s += "set label " + std::to_string(tag++) + " " + tools::gnuplot_string(text.text) + " at first " +
         num(text.x) + ", first " + num(text.t) + (text.vertical ? " center rotate by 90" : align) +
         (text.font != f ? " font '" + terminal.font(text.font) + "'" : "") + " front noenhanced\n";
  }
  for (std::size_t i = 0; i < key.widths.size(); ++i) {
    const double x = key.slots[i].x;
    const std::string y = screen.y(key_top + (key.slots[i].row + 0.5) * KEY_ROW * f);
    if (i < picture.key.size()) {
      const KeyEntry& e = picture.key[i];
      s += "set label " + std::to_string(tag++) + " " + tools::gnuplot_string(e.number) + " at screen " + screen.x(x) +
           ", screen " + y + " left font '" + terminal.font(0.8 * f) + "' noenhanced\n";
      s += "set label " + std::to_string(tag++) + " " + tools::gnuplot_string(e.text) + " at screen " +
           screen.x(x + text_width(e.number, 0.8 * f) + 0.5 * f) + ", screen " + y + " left noenhanced\n";
    } else {
      const std::size_t m = i - picture.key.size();
      s += "set label " + std::to_string(tag++) + " " + tools::gnuplot_string(measured_title(series[m])) +
           " at screen " + screen.x(x + 1.8 * f) + ", screen " + y + " left noenhanced\n";
      s += "set label " + std::to_string(tag++) + " '' at screen " + screen.x(x + 0.6 * f) + ", screen " + y +
           " point pt " + std::to_string(MEASURED_POINTS[m % std::size(MEASURED_POINTS)]) + " ps 1.2 lw 1.5 lc rgb '" +
           MEASURED_COLOURS[m / std::size(MEASURED_POINTS) % std::size(MEASURED_COLOURS)] + "'\n";
    }
  }
  return s;
}

}  // namespace

std::string composition_axis_script(bool weight_percent, double plot_width, double font) {
  // Tics every 0.1 where their numbers have room, every 0.2 on a narrow plot.
  const bool narrow = plot_width < 40 * font;
  if (!weight_percent) return narrow ? "set xtics 0.2 out nomirror\nset mxtics 2\n" : "set xtics 0.1 out nomirror\nset mxtics 2\n";
  std::string tics;
  const int every = narrow ? 4 : 2;  // numbered tics among the minor ones every 5 %
  for (int i = 0; i <= 20; ++i) {
    tics += i ? ", " : "";
    tics += i % every ? "'' " + format_shortest(i * 0.05) + " 1" : "'" + std::to_string(i * 5) + "' " + format_shortest(i * 0.05);
  }
  return "set xtics (" + tics + ") out nomirror\n";
}

double title_font(const std::vector<std::string>& lines, const tools::Page& page) {
  double font = TITLE_FONT * page.font;
  for (const std::string& line : lines) {
    const double width = text_width(line, 1.0);
    if (width > 0) font = std::min(font, 0.8 * page.width / width);
  }
  return font;
}

DiagramPicture draw_diagram(const DiagramData& data, const DiagramPictureOptions& asked) {
  DiagramPicture picture;
  picture.geometry = field_geometry(data);
  const FieldGeometry& g = picture.geometry;
  DiagramPictureOptions options = asked;  // its page taller where the key needs it
  const double f = options.page.font;
  picture.coarse = data.rows.size() >= 2 &&
                   (g.highest - g.lowest) / data.step < static_cast<double>(COARSE_BELOW_TEMPERATURES);

  std::vector<std::string> names;
  for (const auto& p : data.phases) names.push_back(p.name);
  const std::vector<std::string> series = measured_series(data);
  const double below = BELOW_FRAME * f + (picture.coarse ? NOTE_ROW * f : 0.0);
  const KeyLayout key = lay_out(data, options, names, series, below, picture);
  const tools::Page& page = options.page;
  const tools::PictureTerminal terminal(options.format, page);
  std::map<FieldKind, std::string> colour_of = field_colours(picture);

  // The labels take the tags from 10 on, after the picture's own.
  const int tag = std::max(frame_script(data, options, terminal, picture, picture.script), 10);
  const std::string plot = drawing_script(data, picture, series, colour_of, picture.script);
  picture.script += labels_script(picture, series, key, picture.frame.bottom + below + 0.4 * f, terminal, page, tag);
  // The plot command ends the script, after every label.
  picture.script += plot;
  return picture;
}

}  // namespace alloy::diagram
