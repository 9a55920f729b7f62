#include "database_picture.hpp"

#include <algorithm>
#include <filesystem>

#include "calc/format.hpp"
#include "calc/tables.hpp"
#include "diagram_records/figure_names.hpp"
#include "report/diagram_text.hpp"
#include "diagram_picture.hpp"
#include "picture_page.hpp"
#include "platform/file_names.hpp"

namespace alloy::diagram {

using namespace report;

namespace {

const char* const CURVE_COLOURS[] = {"#1f5fa8", "#c0392b", "#2e8b57", "#d2691e", "#7b3fa0",
                                     "#008b8b", "#b8860b", "#e75480", "#556b2f", "#4682b4"};

std::string file_name(const std::string& path) { return database_file_name(path); }

}  // namespace

const char* curve_colour(std::size_t i) { return CURVE_COLOURS[i % std::size(CURVE_COLOURS)]; }

std::string database_file_name(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return platform::quote_file_name(name.empty() ? path : name);
}

std::string composition_label(const SystemNames& names, bool weight_percent) {
  const std::string b = element_symbol(names.element_b);
  return weight_percent ? "w(" + b + "), weight percent" : "x(" + b + "), mole fraction";
}

std::string database_title(const SystemNames& names, const std::string& tdb_path) {
  return system_name(names.element_a, names.element_b) + " phase diagram from " + file_name(tdb_path);
}

std::vector<std::string> gx_title(const SystemNames& names, const std::string& tdb_path, double t, bool celsius) {
  std::string first = "Gibbs energies of " + system_name(names.element_a, names.element_b) + " at " +
                      format_shortest(t) + " K";
  if (celsius) {
    first += " (";
    append_fixed(first, t - 273.15, 2);
    first += " \xc2\xb0" "C)";
  }
  return {first + ", from " + file_name(tdb_path), "relative to the line between the stable pure elements"};
}

std::string gx_picture_script(const BinaryModel& model, const PhasesAtTemperature& phases,
                              const TemperatureMap& map, const DiagramData& figure, double mass_a,
                              double mass_b, tools::PictureFormat format, const tools::Page& page) {
  const std::vector<PhaseInfo>& info = model.phases();
  const double g0 = general_mapper::hull_gibbs(model, phases, map, composition_from_log_odds(-40.0));
  const double g1 = general_mapper::hull_gibbs(model, phases, map, composition_from_log_odds(40.0));
  // The composition axis's coordinate of a mole fraction.
  auto axis = [&](double x) { return figure.weight_percent ? weight_fraction(x, mass_a, mass_b) : x; };
  auto name = [&](std::size_t p) { return figure.phases[p].name; };
  auto relative = [&](double x, double g) { return g - ((1.0 - x) * g0 + x * g1); };
  std::string curves;
  double low = 1e300;
  double high = -1e300;
  for_each_grid_composition([&](double x) {
    const Composition c = composition_from_fractions(x, 1.0 - x);
    append_fixed(curves, axis(x), 9);
    for (std::size_t p = 0; p < info.size(); ++p) {
      if (info[p].compound) continue;
      curves += ' ';
      append_fixed(curves, relative(x, phases.at(p, c.x, c.y).g), 6);
    }
    const double hull = relative(x, general_mapper::hull_gibbs(model, phases, map, c));
    low = std::min(low, hull);
    high = std::max(high, hull);
    curves += '\n';
  });
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (!info[p].compound) continue;
    const double g = relative(info[p].compound_x, phases.compound_gibbs(p));
    low = std::min(low, g);
  }
  // The hull and a band above it: phases far above stay out of the frame.
  const double span = std::max(high - low, 100.0);

  const tools::PictureTerminal terminal(format, page);
  std::string s = terminal.setup();
  std::string title;
  for (std::size_t i = 0; i < figure.title.size(); ++i) title += (i ? "\n" : "") + figure.title[i];
  if (!title.empty()) {
    s += "set title " + tools::gnuplot_string(title) + " noenhanced font '" + terminal.font(title_font(figure.title, page)) + "'\n";
  }
  s += "set xlabel " + tools::gnuplot_string(figure.x_label) + " noenhanced\n";
  s += "set ylabel 'G - G(line), J/mol of atoms'\n";
  s += "set xrange [0:1]\n" + composition_axis_script(figure.weight_percent, page.width - 8 * page.font, page.font) + "set yrange [";
  append_fixed(s, low - 0.12 * span, 6);
  s += ':';
  append_fixed(s, high + 1.5 * span, 6);
  s += "]\nset grid xtics ytics lc rgb '#e0e0e0' lw 1 dt 1\n";
  // The legend below the plot, drawn entry by entry in as many rows as it
  // needs across the page, and the plot's bottom margin made room for it.
  struct Entry {
    std::string text;
    std::string sample;  // the script's options of a line or a point
    bool line = true;
  };
  std::vector<Entry> entries;
  std::size_t solutions_seen = 0;
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (info[p].compound) continue;
    entries.push_back({name(p), std::string("lw 2 lc rgb '") + CURVE_COLOURS[solutions_seen++ % std::size(CURVE_COLOURS)] + "'", true});
  }
  if (!map.fields.empty()) {
    entries.push_back({"stable common tangents", "lw 1.6 lc rgb 'black'", true});
    entries.push_back({"touching points", "pt 7 ps 1.3 lc rgb '#555555'", false});
  }
  if (std::any_of(info.begin(), info.end(), [](const PhaseInfo& p) { return p.compound; }))
    entries.push_back({"compounds", "pt 13 ps 1.6 lc rgb 'black'", false});
  const double em = page.font;  // the page's text size
  double widest = 0;
  for (const Entry& e : entries) widest = std::max(widest, text_width(e.text, em));
  const double column_width = widest + 4.2 * em;  // the sample, the gap and the room to the next
  const std::size_t columns =
      std::clamp<std::size_t>(static_cast<std::size_t>((page.width - 2 * em) / column_width), 1, entries.size());
  const std::size_t rows = (entries.size() + columns - 1) / columns;
  const double row_height = 1.35 * em;
  const double legend_top = page.height - static_cast<double>(rows) * row_height - 0.5 * em;
  s += "set bmargin at screen " + format_shortest((page.height - legend_top + 4.0 * em) / page.height) + "\n";
  const double left = (page.width - static_cast<double>(columns) * column_width) / 2 + em;
  auto at = [&](double x, double y) {
    return "screen " + format_shortest(x / page.width) + ", screen " + format_shortest((page.height - y) / page.height);
  };
  int legend_tag = 1000;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double x = left + static_cast<double>(i % columns) * column_width;
    const double y = legend_top + (static_cast<double>(i / columns) + 0.5) * row_height;
    const Entry& e = entries[i];
    if (e.line) {
      s += "set arrow " + std::to_string(legend_tag++) + " from " + at(x, y) + " to " + at(x + 2.2 * em, y) +
           " nohead " + e.sample + " front\n";
    } else {
      s += "set label " + std::to_string(legend_tag++) + " '' at " + at(x + 1.1 * em, y) + " point " + e.sample + " front\n";
    }
    s += "set label " + std::to_string(legend_tag++) + " " + tools::gnuplot_string(e.text) + " at " + at(x + 2.8 * em, y) +
         " left noenhanced front\n";
  }
  s += "set key off\n";
  s += "$curves << EOD\n" + curves + "EOD\n";

  std::string plots;
  auto add_plot = [&](const std::string& item) {
    plots += plots.empty() ? "plot " : ", \\\n     ";
    plots += item;
  };
  std::vector<std::string> colour(info.size(), "#000000");
  int column = 2;
  std::size_t solutions = 0;
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (info[p].compound) continue;
    colour[p] = curve_colour(solutions++);
    add_plot("$curves using 1:" + std::to_string(column++) + " with lines lw 2 lc rgb '" + colour[p] +
             "' title " + tools::gnuplot_string(name(p)) + " noenhanced");
  }
  // The stable common tangents from touching point to touching point, the
  // points in their phase's colour.
  std::string tangents;
  std::string points;
  for (const Field& f : map.fields) {
    if (!tangents.empty()) tangents += '\n';
    for (const auto& [x, g, p] : {std::tuple{f.left.x, f.g_left, f.left_phase},
                                   std::tuple{f.right.x, f.g_right, f.right_phase}}) {
      append_fixed(tangents, axis(x), 9);
      tangents += ' ';
      append_fixed(tangents, relative(x, g), 6);
      tangents += '\n';
      append_fixed(points, axis(x), 9);
      points += ' ';
      append_fixed(points, relative(x, g), 6);
      points += ' ' + std::string(colour[p]).replace(0, 1, "0x") + '\n';
    }
  }
  if (!tangents.empty()) {
    s += "$tangents << EOD\n" + tangents + "EOD\n$touching << EOD\n" + points + "EOD\n";
    add_plot("$tangents using 1:2 with lines lw 1.6 lc rgb 'black' title 'stable common tangents'");
    add_plot("$touching using 1:2:3 with points pt 7 ps 1.3 lc rgb variable title 'touching points'");
  }
  std::string compounds;
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (!info[p].compound) continue;
    append_fixed(compounds, axis(info[p].compound_x), 9);
    compounds += ' ';
    append_fixed(compounds, relative(info[p].compound_x, phases.compound_gibbs(p)), 6);
    compounds += '\n';
  }
  if (!compounds.empty()) {
    s += "$compounds << EOD\n" + compounds + "EOD\n";
    add_plot("$compounds using 1:2 with points pt 13 ps 1.6 lc rgb 'black' title 'compounds'");
    int tag = 1;
    for (std::size_t p = 0; p < info.size(); ++p) {
      if (!info[p].compound) continue;
      s += "set label " + std::to_string(tag++) + " " + tools::gnuplot_string(name(p)) + " at first ";
      append_fixed(s, axis(info[p].compound_x), 9);
      s += ", first ";
      append_fixed(s, relative(info[p].compound_x, phases.compound_gibbs(p)), 6);
      // Clear of the frame at either end.
      const double x = axis(info[p].compound_x);
      s += x > 0.9 ? " right offset -0.5,1.2" : (x < 0.1 ? " left offset 0.5,1.2" : " center offset 0,1.2");
      s += " front noenhanced\n";
    }
  }
  return s + plots + "\n";
}

}  // namespace alloy::diagram
